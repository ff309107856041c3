/*
 * Keeps two lists for the global registry: a directory sorted by runtime file address, searched by
 * binary search for a file's manager, and a list of use scopes per thread and file. NoteUse opens
 * a scope when a procedure first uses a file, and NoteOpen and NoteClose count that procedure's
 * repeated opens. The close that ends a nested scope hands the outer procedure's saved file state
 * back to the manager, then drops the scope. Every scope lookup re-sorts the use list, so an index
 * holds only until the next lookup or callback.
 */
#include "framework/data/file_registry.h"

#include <algorithm>

#include "framework/errors/error_manager.h"
#include "runtime/core/thread_number.h"

FileRegistry GlobalFileRegistry;

namespace {

std::intptr_t identity(const rt::File* file) { return reinterpret_cast<std::intptr_t>(file); }

}  // namespace

// Empties both lists but keeps their storage; Kill below also releases it.
void FileRegistry::Init() {
  directory_.clear();
  uses_.clear();
  ERRORS = nullptr;
}

void FileRegistry::Kill() {
  directory_.clear();
  directory_.shrink_to_fit();
  uses_.clear();
  uses_.shrink_to_fit();
  ERRORS = nullptr;
}

// The binary search keeps directory_ in address order; registering a file already listed replaces
// its manager instead of adding a second entry.
void FileRegistry::registerFile(const rt::File* file, void* manager) {
  const std::intptr_t id = identity(file);
  auto it = std::lower_bound(directory_.begin(), directory_.end(), id,
                             [](const FileDirectoryEntry& e, std::intptr_t v) { return e.FILELABEL < v; });
  if (it != directory_.end() && it->FILELABEL == id) it->FILEMANAGER = manager;
  else directory_.insert(it, FileDirectoryEntry{id, manager});
}

void FileRegistry::unregisterFile(const rt::File* file) {
  const std::intptr_t id = identity(file);
  std::erase_if(directory_, [id](const FileDirectoryEntry& e) { return e.FILELABEL == id; });
}

// Same search as registerFile; a file never registered, or unregistered since, gives null.
void* FileRegistry::findManager(const rt::File* file) const {
  const std::intptr_t id = identity(file);
  auto it = std::lower_bound(directory_.begin(), directory_.end(), id,
                             [](const FileDirectoryEntry& e, std::intptr_t v) { return e.FILELABEL < v; });
  return it != directory_.end() && it->FILELABEL == id ? it->FILEMANAGER : nullptr;
}

std::string FileRegistry::currentProcedure() const { return ERRORS ? ERRORS->CurrentProcedureName() : std::string(); }

// After the sort, one thread's scopes of one file lie together in rising SCOPELEVEL, so the last
// of that run is the innermost: with levels 1, 2 and 3 the index of level 3 comes back.
int FileRegistry::findScope(std::intptr_t id) {
  std::stable_sort(uses_.begin(), uses_.end(), [](const FileUseEntry& a, const FileUseEntry& b) {
    if (a.THREAD != b.THREAD) return a.THREAD < b.THREAD;
    if (a.ID != b.ID) return a.ID < b.ID;
    return a.SCOPELEVEL < b.SCOPELEVEL;
  });
  const std::int32_t thread = rt::currentThreadNumber();
  int found = -1;
  for (std::size_t i = 0; i < uses_.size(); ++i) {
    const FileUseEntry& e = uses_[i];
    if (e.THREAD == thread && e.ID == id) {
      if (found < 0 && e.SCOPELEVEL != 1) return -1;  // no first scope: the file has none here
      found = static_cast<int>(i);
    } else if (found >= 0) {
      break;
    }
  }
  return found;
}

// A first use on this thread opens scope 1; a further use from the same procedure only raises
// USTAT, so a read followed by an update leaves 3.
void FileRegistry::noteUse(const rt::File* file, std::uint8_t level,
                           const std::function<std::uint16_t()>& save) {
  const std::intptr_t id = identity(file);
  const std::string procedure = currentProcedure();
  const int scope = findScope(id);
  if (scope < 0) {
    uses_.push_back(FileUseEntry{rt::currentThreadNumber(), procedure, id, level, 0, 1, 0});
    return;
  }
  FileUseEntry& inner = uses_[static_cast<std::size_t>(scope)];
  if (inner.PROC == procedure) {
    inner.USTAT = std::max(inner.USTAT, level);
    return;
  }
  // A procedure nested in the one that used the file so far: keep the outer
  // one's state of the file for its return, unless this one is about to
  // change the file.
  FileUseEntry entry{rt::currentThreadNumber(), procedure, id, level, 0,
                     static_cast<std::uint16_t>(inner.SCOPELEVEL + 1), 0};
  uses_.push_back(entry);  // first, so that a use noted while saving finds this scope
  if (level == 2) {
    const std::uint16_t saved = save();
    // save() may have noted uses and re-sorted the list, so the new scope is looked up again
    // rather than kept by index; an update (level 3) saves nothing and leaves HOLD 0.
    const int mine = findScope(id);
    if (mine >= 0) uses_[static_cast<std::size_t>(mine)].HOLD = saved;
  }
}

void FileRegistry::noteOpen(const rt::File* file) {
  const int scope = findScope(identity(file));
  if (scope < 0) return;
  FileUseEntry& inner = uses_[static_cast<std::size_t>(scope)];
  if (inner.PROC == currentProcedure()) ++inner.NESTEDOPEN;
}

void FileRegistry::noteClose(const rt::File* file,
                             const std::function<void(std::uint16_t&, bool)>& restore) {
  const std::intptr_t id = identity(file);
  const int scope = findScope(id);
  if (scope < 0) return;
  FileUseEntry& inner = uses_[static_cast<std::size_t>(scope)];
  if (inner.PROC != currentProcedure()) return;
  // Each extra open added one to the count, so only the close that balances the procedure's first
  // open ends the scope.
  if (inner.NESTEDOPEN > 0) {
    --inner.NESTEDOPEN;
    return;
  }
  const std::uint16_t level = inner.SCOPELEVEL;
  std::uint16_t hold = inner.HOLD;
  const bool keep = inner.USTAT < 3;  // a procedure that changed the file leaves it as it is
  // Restoring uses the file again, which may touch this list: look the
  // entry up afresh afterwards.
  if (hold) restore(hold, keep);
  const std::int32_t thread = rt::currentThreadNumber();
  auto it = std::find_if(uses_.begin(), uses_.end(), [&](const FileUseEntry& e) {
    return e.THREAD == thread && e.ID == id && e.SCOPELEVEL == level;
  });
  if (it != uses_.end()) uses_.erase(it);
}
