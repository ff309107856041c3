// The data dictionary on both backends: the references it sets and clears,
// server numbering through the identity file (priming stores the row,
// cancelling removes it, completing updates it), and the application's own
// relation, which leaves children alone.
#include <gtest/gtest.h>

#include "tests/framework/data/dictionary_fixture.h"
#include "app/dictionary.h"
#include "app/globals.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/headless/gtest_failures.h"

namespace {

// The shared dictionary fixture, with the parent's two fields at hand.
class DictionaryTest : public fwtest::DictionaryTest {
 protected:
  // The parent's numbering field on the record buffer; tests read it with get() and write it with
  // set().
  rt::AnyRef sysid() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"); }
  rt::AnyRef parname() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME"); }
};

// The fixture has already run the dictionary's init, so all four references are set;
// DictionaryKill must then null every one of them.
TEST_P(DictionaryTest, InitSetsTheFourReferencesAndKillClearsThem) {
  EXPECT_NE(FileParentManager, nullptr);
  EXPECT_NE(ChildManager, nullptr);
  ASSERT_NE(FileParentRelations, nullptr);
  ASSERT_NE(ChildRelations, nullptr);
  EXPECT_EQ(FileParentRelations->ME, FileParentManager);
  EXPECT_EQ(ChildManager->FindKey(CHI_K_CHILD)->DESCRIPTION, "chi:K_child");
  EXPECT_EQ(ChildManager->KeyOrderText(CHI_K_CHILD), "CHI:PARSYSID,CHI:CHINAME,CHI:SYSID");
  // The parent's manager is expected to report CREATE as 0 and HASAUTOINC as 1; the numbering
  // tests below depend on this manager.
  EXPECT_EQ(FileParentManager->CREATE, 0);
  EXPECT_EQ(FileParentManager->HASAUTOINC, 1);
  DictionaryKill();
  EXPECT_EQ(FileParentManager, nullptr);
  EXPECT_EQ(ChildManager, nullptr);
  EXPECT_EQ(FileParentRelations, nullptr);
  EXPECT_EQ(ChildRelations, nullptr);
}

TEST_P(DictionaryTest, PrimingStoresTheRowAndShowsTheServersNumber) {
  ASSERT_EQ(FileParentRelations->Open(), LevelSilent);
  ASSERT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
  // Priming fills SYSID with a nonzero number before the user types anything.
  const auto first = sysid().get();
  EXPECT_NE(first, rt::Value(0));
  // The primed row is already stored, with an empty name, so it shows as ":" followed by its
  // number.
  EXPECT_EQ(parentRows(), std::vector<std::string>{":" + first.toText()});

  // Completing the form updates the stored row instead of adding another.
  parname().set("Smith");
  // Insert after priming must leave one row, now named, under the same number.
  EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
  EXPECT_EQ(parentRows(), std::vector<std::string>{"Smith:" + first.toText()});

  // The next record gets the next number; cancelling removes its row.
  ASSERT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
  // The second priming's number sorts above the first one.
  EXPECT_GT(rt::compare(sysid().get(), first), 0);
  EXPECT_EQ(parentRows().size(), 2u);
  // Cancelling deletes the second primed row and clears the manager's auto-increment flag, leaving
  // only the completed row.
  EXPECT_EQ(FileParentRelations->CancelAutoInc(), LevelSilent);
  EXPECT_FALSE(FileParentManager->GetAutoIncDone());
  EXPECT_EQ(parentRows(), std::vector<std::string>{"Smith:" + first.toText()});
  // None of these steps may show the user a message.
  EXPECT_TRUE(screen.messages().empty());
  FileParentRelations->Close();
}

TEST_P(DictionaryTest, EachThreadNumbersOnItsOwnConnectionAndBuffer) {
  ASSERT_EQ(FileParentRelations->Open(), LevelSilent);
  ASSERT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
  const auto mine = sysid().get();
  rt::Value theirs;
  // The station runs the lambda on another thread, which opens, primes and inserts through its own
  // connection and buffer.
  rt::test::Station browse(2);
  browse.run([&] {
    ASSERT_EQ(FileParentRelations->Open(), LevelSilent);
    ASSERT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
    theirs = sysid().get();
    parname().set("Browse");
    EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
    FileParentRelations->Close();
  });
  // Priming and inserting on the other thread did not change this thread's SYSID.
  EXPECT_EQ(sysid().get(), mine);  // this thread's buffer is untouched
  EXPECT_NE(theirs, mine);
  parname().set("Main");
  EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
  // Both rows are stored, each under the number its own thread primed.
  EXPECT_EQ(parentRows(), (std::vector<std::string>{"Main:" + mine.toText(), "Browse:" + theirs.toText()}));
  FileParentRelations->Close();
}

TEST_P(DictionaryTest, ChildrenWithTheSameNameDifferByNumberAndOutliveTheirParent) {
  ASSERT_EQ(FileParentRelations->Open(), LevelSilent);
  ASSERT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
  parname().set("Parent");
  ASSERT_EQ(FileParentManager->Insert(), LevelSilent);
  const auto parentId = sysid().get();
  ASSERT_EQ(ChildRelations->Open(), LevelSilent);
  for (int i = 0; i < 2; ++i) {
    // Each pass primes a fresh child and gives it the same name and the same parent.
    ASSERT_EQ(ChildManager->PrimeRecord(), LevelSilent);
    rt::AnyRef::field(child_Record, "CHI:CHINAME").set("Twin");
    rt::AnyRef::field(child_Record, "CHI:PARSYSID").set(parentId);
    EXPECT_EQ(ChildManager->Insert(), LevelSilent);
  }
  // Two distinct numbers for the two "Twin" rows show that the name alone does not key a child.
  EXPECT_EQ(column("SELECT count(DISTINCT \"Sysid\") FROM " + tableName("dbo.child") + " WHERE \"ChiName\" = 'Twin'"),
            std::vector<std::string>{"2"});
  ChildRelations->Close();

  // The relation's modes (5 on update, 0 on delete) take no action.
  sysid().set(parentId);
  // Fetching by the primary key after setting SYSID loads the parent to delete.
  ASSERT_EQ(FileParentManager->TryFetch(FIL_PK_PARENT), LevelSilent);
  EXPECT_EQ(FileParentRelations->Delete(false), LevelSilent);
  EXPECT_TRUE(parentRows().empty());
  // Deleting the parent removed its row but left both children in place.
  EXPECT_EQ(column("SELECT count(*) FROM " + tableName("dbo.child")), std::vector<std::string>{"2"});
  FileParentRelations->Close();
}

// Each test runs once per backend, its name taken from rt::test::backendName.
INSTANTIATE_TEST_SUITE_P(Backends, DictionaryTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
