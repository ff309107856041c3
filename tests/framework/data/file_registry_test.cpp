// The file directory and the per-thread use scopes that give an outer
// procedure its file state back after a nested procedure used the file.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "framework/data/file_registry.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/record.h"
#include "runtime/core/thread_number.h"
#include "runtime/data/file.h"

namespace {

// Stands in for a FileManager: its "file state" is the record it stands on.
struct FakeManager {
  // FindManager matches on this pointer. SetUp points it at the fixture's file, so
  // FindManager(&file) returns this manager and any other file gets nullptr.
  rt::File* FILE = nullptr;
  ErrorManager* ERRORS = nullptr;
  std::string record;  // what the procedure reads now
  // Saved states, keyed by the id SaveFile returned. RestoreFile erases the entry whether it
  // restores or discards, so an empty map means no saved state is still outstanding.
  std::map<std::uint16_t, std::string> saved;
  // Ids start at 1, and RestoreFile sets the caller's id back to 0 once its entry is erased.
  std::uint16_t nextId = 1;
  int restores = 0, discards = 0;

  std::uint16_t SaveFile() {
    saved[nextId] = record;
    return nextId++;
  }
  // With restore set, the saved record is copied back and counted as a restore; otherwise the call
  // only counts a discard. Either way the entry is removed and the id is zeroed.
  void RestoreFile(std::uint16_t& id, bool restore) {
    if (restore) {
      record = saved[id];
      ++restores;
    } else {
      ++discards;
    }
    saved.erase(id);
    id = 0;
  }
};

class FileRegistryTest : public ::testing::Test {
 protected:
  // The manager is wired to the file and the error manager before Register, so that the registry
  // can find it by file from the first test step.
  void SetUp() override {
    errors.Initialise();
    registry.Init();
    manager.FILE = &file;
    manager.ERRORS = &errors;
    registry.Register(manager);
  }
  void TearDown() override {
    registry.Kill();
    errors.Release();
  }
  // Scopes are recorded under the procedure name that the error manager holds, as uses()[0].PROC
  // shows, so each simulated procedure switches that name first.
  void enter(const char* procedure) { errors.SetProcedureName(procedure, false); }
  void leave() { errors.SetProcedureName("", true); }

  ErrorManager errors;
  FileRegistry registry;
  // The record is declared before the file because the file is built from it, and members are
  // initialised in declaration order.
  rt::Record record{rt::RecordDescription{}};
  rt::File file{rt::TableDescription{}, record};
  FakeManager manager;
};

TEST_F(FileRegistryTest, DirectoryFindsTheManagerOfAFileAndNoneForOthers) {
  rt::Record otherRecord{rt::RecordDescription{}};
  rt::File other{rt::TableDescription{}, otherRecord};
  EXPECT_EQ(registry.FindManager<FakeManager>(&file), &manager);
  EXPECT_EQ(registry.FindManager<FakeManager>(&other), nullptr);
  EXPECT_EQ(registry.ERRORS, &errors);
  registry.Unregister(manager);
  EXPECT_EQ(registry.FindManager<FakeManager>(&file), nullptr);
}

// Trace: Browse opens the file and reads "row 7". The form's first read saves "row 7" as id 1, and
// its later read saves nothing more. The form's close copies "row 7" back, and Browse's own close
// then removes the last scope without a restore.
TEST_F(FileRegistryTest, NestedReaderGivesTheOuterProcedureItsRecordBack) {
  enter("BrowseFILE_Parent");
  registry.NoteOpen(manager);
  registry.NoteUse(manager, 2);
  manager.record = "row 7";

  enter("UpdateFILE_Parent");  // a form on the same thread
  registry.NoteOpen(manager);
  registry.NoteUse(manager, 2);
  EXPECT_EQ(manager.saved.size(), 1u) << "the list's state is saved at the form's first use";
  manager.record = "row 9";
  registry.NoteUse(manager, 2);
  EXPECT_EQ(manager.saved.size(), 1u) << "saved once per scope";
  registry.NoteClose(manager);
  EXPECT_EQ(manager.record, "row 7");
  EXPECT_EQ(manager.restores, 1);
  leave();

  ASSERT_EQ(registry.uses().size(), 1u);
  EXPECT_EQ(registry.uses()[0].PROC, "BrowseFILE_Parent");
  registry.NoteClose(manager);
  EXPECT_TRUE(registry.uses().empty());
  EXPECT_EQ(manager.restores, 1) << "the outermost scope has nothing to restore";
}

// A scope whose first use is 3 never saves anything, so its close has nothing to restore or
// discard. A scope that reads (2) and then writes (3) saves at the read, and the write makes its
// close discard that state.
TEST_F(FileRegistryTest, NestedWriterRestoresNothing) {
  enter("Browse");
  registry.NoteUse(manager, 2);
  manager.record = "row 7";
  enter("Form");
  registry.NoteUse(manager, 3);  // used for update before its first read
  manager.record = "row 9";
  registry.NoteClose(manager);
  EXPECT_EQ(manager.record, "row 9");
  EXPECT_EQ(manager.restores + manager.discards, 0);

  // Read first, then changed: the saved state is discarded, not restored.
  registry.NoteUse(manager, 2);
  registry.NoteUse(manager, 3);
  EXPECT_EQ(registry.uses().back().USTAT, 3);
  manager.record = "row 11";
  registry.NoteClose(manager);
  EXPECT_EQ(manager.record, "row 11");
  EXPECT_EQ(manager.discards, 1);
  EXPECT_TRUE(manager.saved.empty());
}

// The form's first read saves "outer". Two more opens then stack on the same scope, and each needs
// its own close before the scope can be removed.
TEST_F(FileRegistryTest, TwoOpensNeedTwoCloses) {
  enter("Browse");
  registry.NoteUse(manager, 2);
  manager.record = "outer";
  enter("Form");
  registry.NoteUse(manager, 2);
  registry.NoteOpen(manager);
  registry.NoteOpen(manager);
  manager.record = "inner";
  registry.NoteClose(manager);
  EXPECT_EQ(manager.record, "inner") << "one open is still outstanding";
  EXPECT_EQ(registry.uses().size(), 2u);
  // The record is checked only after the last of these closes, by which point the Form scope is
  // gone and "outer" is back.
  registry.NoteClose(manager);
  registry.NoteClose(manager);
  EXPECT_EQ(manager.record, "outer");
  EXPECT_EQ(registry.uses().size(), 1u);
}

// A close with no scope at all changes nothing. A close from a procedure other than the innermost
// scope's leaves that scope alone, and the NESTEDOPEN of 0 shows that Other's open was not counted
// against Browse's scope either.
TEST_F(FileRegistryTest, CloseByAnotherProcedureOrWithoutScopeChangesNothing) {
  registry.NoteClose(manager);  // never used
  EXPECT_TRUE(registry.uses().empty());
  enter("Browse");
  registry.NoteUse(manager, 2);
  enter("Other");
  registry.NoteOpen(manager);
  registry.NoteClose(manager);  // not the innermost scope's procedure
  EXPECT_EQ(registry.uses().size(), 1u);
  EXPECT_EQ(registry.uses()[0].NESTEDOPEN, 0);
}

// Thread numbers are set explicitly so that the two threads get separate scope lists. Each first
// use sits at scope level 1 and saves nothing, even though Browse still holds a scope on thread 2.
TEST_F(FileRegistryTest, EachThreadHasItsOwnScopes) {
  rt::detail::setCurrentThreadNumber(2);
  enter("Browse");
  registry.NoteUse(manager, 2);
  std::thread other([&] {
    rt::detail::setCurrentThreadNumber(3);
    errors.SetProcedureName("Form", false);
    registry.NoteUse(manager, 2);  // the first use on this thread: nothing saved
    errors.SetProcedureName("", true);
  });
  other.join();
  EXPECT_TRUE(manager.saved.empty());
  ASSERT_EQ(registry.uses().size(), 2u);
  for (const auto& u : registry.uses()) EXPECT_EQ(u.SCOPELEVEL, 1);
  // Sets the current thread number back to 0 before the test ends.
  rt::detail::setCurrentThreadNumber(0);
}

}  // namespace
