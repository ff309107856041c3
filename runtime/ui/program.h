#pragma once
// The program runner: what the program's entry point uses. The screen runs
// on the calling (main) thread; the program's first routine runs on 4GL
// thread 1; the runner returns the exit code that routine gave once every
// 4GL thread has ended. The routine itself brings the runtime up and down
// with startUp, versionCheck and closeDown.
#include <functional>
#include <memory>
#include <span>

namespace rt {

class ScreenBackend;

// A module initialiser: 0 at start-up, non-zero at close-down.
using ModuleInitialiser = void (*)(int);

// The runtime's start-up step: calls every initialiser of the table with 0,
// in table order, and keeps the table for closeDown.
void startUp(std::span<const ModuleInitialiser> modules);
// The runtime's close-down: calls the initialisers again, in table order,
// with 1.
void closeDown();

// Non-zero when this runtime suits a program built for the given version:
// the same build number and a release no newer than this runtime's.
int versionCheck(int build, int release, int revision);

namespace detail {
// Lets tests pretend to be another runtime version.
void setRuntimeVersion(int build, int release, int revision);
}

// True: every event loop and dialog of the program gives up at once, so
// that its procedures unwind; false lets them run again.
void setProgramEnding(bool ending);

// One run of a program on 4GL threads, for screens that drive it from the
// main thread themselves (the headless test screen).
class Program {
 public:
  explicit Program(std::function<int()> entry);
  // Ends the program (as end() does) if it is still running.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the entry routine on a new 4GL thread and returns its number.
  int start();
  // Waits until the entry routine and every thread it started have ended,
  // and returns the exit code the routine gave.
  int wait();
  // Makes every event loop and dialog of the program give up, so that its
  // procedures unwind, and waits as wait() does.
  int end();
  bool finished() const;

  struct State;

 private:
  std::function<int()> entry_;
  std::shared_ptr<State> state_;
  int thread_ = 0;
};

// Installs the screen, runs the entry routine on 4GL thread 1, runs the
// screen until the program has ended, and returns the routine's exit code.
int runProgram(ScreenBackend& screen, std::function<int()> entry);

}  // namespace rt
