#pragma once
// The directory of files and their use. One global registry maps each
// runtime file to its FileManager, so that a view, which knows only its
// files, can reach their managers; and it records per thread which
// procedure uses each file at which nesting depth, so that a procedure
// opened inside another on the same thread gets the outer one's record,
// position and hold state of a shared file back when it closes the file.
//
// The registry reaches a manager only through its FILE, ERRORS, SaveFile
// and RestoreFile, so the calls are templates over the manager's class
// (the tests use a small manager of their own).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ErrorManager;
class FileManager;
namespace rt {
class File;
}

struct FileDirectoryEntry {
  std::intptr_t FILELABEL = 0;  // the runtime file's identity (its address)
  void* FILEMANAGER = nullptr;
};

struct FileUseEntry {
  std::int32_t THREAD = 0;
  std::string PROC;
  std::intptr_t ID = 0;
  std::uint8_t USTAT = 0;        // strongest use in this scope: 2 read, 3 update
  std::uint16_t HOLD = 0;        // the outer procedure's saved file state; 0 none
  std::uint16_t SCOPELEVEL = 0;  // 1 for the thread's first user of the file
  std::uint16_t NESTEDOPEN = 0;  // extra opens by the same procedure
};

class FileRegistry {
 public:
  // Set-up at program start and release at its end: both lists emptied.
  void Init();
  void Kill();

  template <class Manager>
  void Register(Manager& manager) {
    ERRORS = manager.ERRORS;
    registerFile(manager.FILE, &manager);
  }
  template <class Manager>
  void Unregister(Manager& manager) {
    unregisterFile(manager.FILE);
  }
  // The manager of a file, or null when it has none.
  template <class Manager = FileManager>
  Manager* FindManager(const rt::File* file) const {
    return static_cast<Manager*>(findManager(file));
  }

  template <class Manager>
  void NoteUse(Manager& manager, std::uint8_t level) {
    noteUse(manager.FILE, level, [&manager] { return manager.SaveFile(); });
  }
  template <class Manager>
  void NoteOpen(Manager& manager) {
    noteOpen(manager.FILE);
  }
  template <class Manager>
  void NoteClose(Manager& manager) {
    noteClose(manager.FILE, [&manager](std::uint16_t& id, bool restore) { manager.RestoreFile(id, restore); });
  }

  // Taken from the last manager registered; names the current procedure.
  ErrorManager* ERRORS = nullptr;

  const std::vector<FileDirectoryEntry>& directory() const { return directory_; }
  const std::vector<FileUseEntry>& uses() const { return uses_; }

 private:
  void registerFile(const rt::File* file, void* manager);
  void unregisterFile(const rt::File* file);
  void* findManager(const rt::File* file) const;

  void noteUse(const rt::File* file, std::uint8_t level, const std::function<std::uint16_t()>& save);
  void noteClose(const rt::File* file, const std::function<void(std::uint16_t&, bool)>& restore);
  void noteOpen(const rt::File* file);

  // Index of the innermost scope of the file on this thread, or -1.
  int findScope(std::intptr_t id);
  std::string currentProcedure() const;

  std::vector<FileDirectoryEntry> directory_;  // in FILELABEL order
  std::vector<FileUseEntry> uses_;
};

// The program's one registry.
extern FileRegistry GlobalFileRegistry;
