#pragma once
// The program's outermost routines: the entry that brings the runtime up,
// checks its version and brings it down again, and the application routine
// that sets up and tears down the global objects around Main, in an order
// that later procedures rely on.

// The procedures and the data dictionary that the sequence calls. A part
// that is null is not in this build and its step is left out.
struct ProgramParts {
  void (*DictionaryInit)() = nullptr;
  void (*DictionaryKill)() = nullptr;
  void (*Main)() = nullptr;
  // The browse Main starts on a thread of its own; null leaves Main's slot as it is.
  void (*ParentBrowse)() = nullptr;
};

// The parts this build of the program has.
const ProgramParts& BuiltProgramParts();

// Runs on the program's first thread; its result is the process's exit code,
// 0 in every case, including a runtime of the wrong version.
int ProgramEntry(const ProgramParts& parts);

// Global objects up, Main, global objects down.
void ApplicationRoutine(const ProgramParts& parts);

// The name the settings manager is opened on.
inline constexpr const char* SettingsFileName = "tarsk.INI";
