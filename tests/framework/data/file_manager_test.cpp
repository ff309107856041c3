// The file manager on both backends: counted and lazy opening, the open
// failures a driver can report, sequential reads, auto-numbering, inserts
// with duplicate keys, updates after another station's change, and saved
// copies of the record and of the file state.
#include <gtest/gtest.h>

#include "family_fixture.h"
#include "framework/errors/error_constants.h"
#include "runtime/core/runtime_error.h"

namespace fwtest {
namespace {

using rt::test::Station;

// Fixture run once for each backend by the instantiation at the end.
class FileManagerTest : public DataTest {
 protected:
  // A manager over the program's parent table, as the dictionary sets it up.
  void initParents(FileManager& m) {
    m.Init(parents, errors);
    m.CREATE = 0;
    m.AddKey(0, "FIL:PK_Parent");
  }
  // Field 0 of the parent record holds the name, read as text.
  std::string name(rt::Record& r) { return rt::test::text(r, 0); }
};

// Stands for a driver that refuses the first opens with a code of its own.
class RefusingFileManager : public FileManager {
 public:
  // Each refused open counts `refusals` down and sets `code` as the error. `opens` and `modes`
  // record every attempt, so a test can count the retries and see the modes requested.
  int refusals = 0;
  int code = rt::AccessDenied;
  int opens = 0;
  std::vector<int> modes;

 protected:
  void OpenRuntimeFile(int mode) override {
    ++opens;
    modes.push_back(mode);
    // A refusal sets the error and returns without opening, as a failed driver open would; once
    // refusals are used up, the real open runs.
    if (refusals > 0) {
      --refusals;
      rt::setError(code);
      return;
    }
    FileManager::OpenRuntimeFile(mode);
  }
};

// LAZYOPEN = 0 makes Open open the table at once. A Close at count zero is silent and leaves
// OPENED at 0; two Opens need two Closes before the table closes.
TEST_P(FileManagerTest, OnlyTheLastCloseClosesAndACloseAtZeroDoesNothing) {
  FileManager m;
  initParents(m);
  m.LAZYOPEN = 0;
  EXPECT_EQ(m.Close(), LevelSilent);
  EXPECT_EQ(m.SelectThread().OPENED, 0);
  ASSERT_EQ(m.Open(), LevelSilent);
  ASSERT_EQ(m.Open(), LevelSilent);
  EXPECT_TRUE(parents.isOpen());
  m.Close();
  EXPECT_TRUE(parents.isOpen());
  m.Close();
  EXPECT_FALSE(parents.isOpen());
  m.Kill();
}

// With lazy opening, Open only counts. The table opens on its first use through UseFile, and the
// record buffer set before then survives that open.
TEST_P(FileManagerTest, LazyOpenOpensOnFirstUseAndKeepsTheBuffer) {
  FileManager m;
  initParents(m);
  ASSERT_EQ(m.Open(), LevelSilent);
  EXPECT_FALSE(parents.isOpen());
  rt::test::setText(parent, 0, "kept");
  EXPECT_EQ(m.UseFile(2), LevelSilent);
  EXPECT_TRUE(parents.isOpen());
  EXPECT_EQ(name(parent), "kept");
  m.Close();
  m.Kill();
}

// TryNext without any Open shows a fatal message, which is answered OK, and halts once on the
// headless screen.
TEST_P(FileManagerTest, UsingAFileNeverOpenedIsAFatalUsageError) {
  FileManager m;
  initParents(m);
  // The answer is queued before the call because the message box is shown during it.
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(m.TryNext(), LevelFatal);
  ASSERT_EQ(titles(), std::vector<std::string>{"File Usage Error"});
  EXPECT_EQ(screen.messages()[0].text,
            "Attempt to use file (dbo.Parent) before it was opened  Press OK to end this application");
  EXPECT_EQ(screen.halts().size(), 1u);
  m.Kill();
}

// Each case: how many opens the driver refuses and with which code, the
// messages the user sees, the result, the open mode afterwards and how
// many OPENs were tried.
struct OpenFailureCase {
  const char* name;
  int refusals;
  int code;
  std::vector<std::string> titles;
  ErrorLevel result;
  std::uint8_t modeAfter;
  int opens;
};

// For "read-only fallback", the driver refuses two opens: the first one and the "Recover=" retry.
// The third open succeeds, so the user sees one Access Denied message, three opens are made and
// the mode ends at 64 rather than 66. In "refused read only too", the fourth open is refused as
// well and the result is fatal.
TEST_P(FileManagerTest, OpenFailuresAreRecoveredOrReportedAsTheDriverAnswers) {
  const OpenFailureCase cases[] = {
      // Refused, "Recover=" sent and refused again: read only is tried next.
      {"read-only fallback", 2, rt::AccessDenied, {"Access Denied"}, LevelSilent, 64, 3},
      {"refused read only too", 4, rt::AccessDenied, {"Access Denied", "File Access Error"}, LevelFatal, 64, 4},
      {"recovered after Recover=", 1, rt::AccessDenied, {}, LevelSilent, 66, 2},
      {"key file rebuilt", 1, rt::KeyFileInvalid, {"Invalid Key"}, LevelSilent, 66, 2},
      {"other error", 1, rt::FileDriverError, {"File Access Error"}, LevelFatal, 66, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefusingFileManager m;
    initParents(m);
    m.LAZYOPEN = 0;
    m.refusals = c.refusals;
    m.code = c.code;
    // Messages from earlier cases stay on the screen, so only those after `shown` are compared.
    std::size_t shown = screen.messages().size();
    // One OK answer is queued for each message expected.
    for (std::size_t i = 0; i < c.titles.size(); ++i) screen.answerNextMessage(rt::ButtonOk);
    EXPECT_EQ(m.Open(), c.result);
    std::vector<std::string> seen;
    for (std::size_t i = shown; i < screen.messages().size(); ++i) seen.push_back(screen.messages()[i].title);
    EXPECT_EQ(seen, c.titles);
    EXPECT_EQ(m.OPENMODE, c.modeAfter);
    EXPECT_EQ(m.opens, c.opens);
    // A successful open leaves a count of one; a fatal one leaves none.
    EXPECT_EQ(m.SelectThread().OPENED, c.result == LevelSilent ? 1 : 0);
    while (m.SelectThread().OPENED) m.Close();
    m.Kill();
  }
}

// The row is added directly through the file, which is then closed, so the manager opens it
// afresh. Previous before the first record returns Inform and sets EOF without a message.
TEST_P(FileManagerTest, PreviousAtTheFirstRecordIsTheEndWithoutAMessage) {
  openFile(parents);
  addParent("only");
  parents.close();
  FileManager m;
  initParents(m);
  ASSERT_EQ(m.Open(), LevelSilent);
  ASSERT_EQ(m.UseFile(2), LevelSilent);
  parents.set();
  ASSERT_EQ(m.Next(), LevelSilent);
  EXPECT_EQ(name(parent), "only");
  EXPECT_FALSE(m.GetEOF());
  EXPECT_EQ(m.Previous(), LevelInform);
  EXPECT_TRUE(m.GetEOF());
  EXPECT_TRUE(screen.messages().empty());
  m.Close();
  m.Kill();
}

// Children exist in group 5 (codes 7 and 3) and group 9 (code 40). Numbering takes the group's
// highest number plus one: group 5 gives 8, then 9, group 9 gives 41, and the empty groups 6 and 1
// give 1. This holds in either direction. Numbered on its own, the parents 5, 5 and 9 give 10,
// then 11.
TEST_P(FileManagerTest, ClientAutoNumberingTakesTheNextNumberInTheGroupInEitherDirection) {
  addFamilyChild(5, 7, "seven");
  addFamilyChild(5, 3, "three");
  addFamilyChild(9, 40, "forty");
  struct Numbered {
    std::int32_t group;
    std::int32_t expected;
  };
  struct Case {
    const char* name;
    FileKey key;
    bool ascending;  // the numbered component's direction
    std::vector<Numbered> numbers;
  };
  // CHD:CODE numbered within the group of CHD:PARENT; CHD:PARENT numbered on its own.
  const Case cases[] = {
      {"in a group, ascending", ChildGroup, true, {{5, 8}, {9, 41}, {6, 1}, {1, 1}, {5, 9}}},
      {"in a group, descending", ChildGroup, false, {{5, 8}, {9, 41}, {6, 1}, {1, 1}, {5, 9}}},
      {"on its own, ascending", ChildByParent, true, {{0, 10}, {0, 11}}},
      {"on its own, descending", ChildByParent, false, {{0, 10}, {0, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's rows are all named "new N" and are deleted here, so each case starts
    // from the three rows above.
    sql("DELETE FROM " + tableName("dbo.TChild") + " WHERE \"CName\" LIKE 'new%'");
    rt::TableDescription table = familyChildTable();
    // Sets the direction of the key's last component, which is the numbered one.
    table.keys[static_cast<std::size_t>(c.key)].components.back().ascending = c.ascending;
    rt::Record record{familyChildRecord()};
    rt::File file{table, record};
    FileManager m;
    m.Init(file, errors);
    m.CREATE = 0;
    // The last AddKey argument is the numbered component's position: 2 for CODE in (PARENT, CODE),
    // 1 for PARENT alone.
    const int numbered = c.key == ChildGroup ? 2 : 1;
    m.AddKey(c.key, "numbered", static_cast<std::uint8_t>(numbered));
    ASSERT_EQ(m.Open(), LevelSilent);
    const char* numberedField = c.key == ChildGroup ? "CHD:CODE" : "CHD:PARENT";
    int n = 0;
    for (const Numbered& number : c.numbers) {
      SCOPED_TRACE(number.group);
      record.clear();
      if (c.key == ChildGroup) field(record, "CHD:PARENT").set(number.group);
      field(record, "CHD:NAME").set("new " + std::to_string(++n));
      // Should numbering fail, its question is declined, so that priming ends.
      screen.answerNextMessage(rt::ButtonNo);
      ASSERT_EQ(m.PrimeRecord(true), LevelSilent);
      EXPECT_EQ(field(record, numberedField).get(), rt::Value(number.expected));
      // The flag stays set between priming and Insert; Insert clears it.
      EXPECT_TRUE(m.GetAutoIncDone());
      EXPECT_EQ(m.Insert(), LevelSilent);  // completes the added record
      EXPECT_FALSE(m.GetAutoIncDone());
    }
    // Three rows plus one per number means each priming added exactly one row, and Insert did not
    // add another.
    EXPECT_EQ(column("SELECT count(*) FROM " + tableName("dbo.TChild")),
              std::vector<std::string>{std::to_string(3 + c.numbers.size())});
    m.Close();
    m.Kill();
  }
  EXPECT_TRUE(screen.messages().empty());
}

// Only the group key remains, numbering component 2. With no rows at all, the first code is 1.
TEST_P(FileManagerTest, ClientAutoNumberingOnAnEmptyFileGivesOne) {
  Family f(errors, 0, 0, 0, 0);
  f.child.KEYS->clear();
  f.child.AddKey(ChildGroup, "group", 2);
  ASSERT_EQ(f.child.Open(), LevelSilent);
  f.childRecord.clear();
  ASSERT_EQ(f.child.PrimeRecord(), LevelSilent);
  EXPECT_EQ(field(f.childRecord, "CHD:CODE").get(), rt::Value(1));
}

// The name "taken" under parent 5 duplicates on the unique name key at every add. Three failures
// ask once; Yes tries three more, which fail and ask again; No ends priming with Inform after two
// messages.
TEST_P(FileManagerTest, ThreeFailedAddsAskOnceAndYesTriesThreeMore) {
  Family f(errors, 0, 0, 0, 0);
  f.child.KEYS->clear();
  f.child.AddKey(ChildGroup, "group", 2);
  f.child.AddKey(ChildName, "name");
  ASSERT_EQ(f.child.Open(), LevelSilent);
  addFamilyChild(5, 1, "taken");
  f.childRecord.clear();
  field(f.childRecord, "CHD:PARENT").set(5);
  field(f.childRecord, "CHD:NAME").set("taken");  // every ADD is a duplicate name
  screen.answerNextMessage(rt::ButtonYes);
  screen.answerNextMessage(rt::ButtonNo);
  EXPECT_EQ(f.child.PrimeRecord(true), LevelInform);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Auto Increment Error", "Auto Increment Error"}));
  EXPECT_FALSE(f.child.GetAutoIncDone());

  // Silent priming asks nothing and leaves the error for the caller.
  EXPECT_EQ(f.child.TryPrimeAutoInc(), LevelInform);
  // The silent variant leaves ErrAutoIncFailed in LASTERROR and shows nothing, so the count stays
  // at two.
  EXPECT_EQ(f.child.SelectThread().LASTERROR, ErrAutoIncFailed);
  EXPECT_EQ(screen.messages().size(), 2u);
}

// Parent 5 with code 2 is new in the group key, but the name "first" repeats under parent 5, so
// the message names CHD:K_NAME.
TEST_P(FileManagerTest, ADuplicateInsertNamesTheFirstKeyItDuplicates) {
  Family f(errors, 0, 0, 0, 0);
  ASSERT_EQ(f.child.Open(), LevelSilent);
  addFamilyChild(5, 1, "first");
  f.childRecord.clear();
  field(f.childRecord, "CHD:PARENT").set(5);
  field(f.childRecord, "CHD:CODE").set(2);
  field(f.childRecord, "CHD:NAME").set("first");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(f.child.Insert(), LevelInform);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Duplicate Key Error");
  EXPECT_EQ(screen.messages()[0].text,
            "Adding this record creates a duplicate entry for the key: TChild CHD:K_NAME");

  // TryInsert reports the same duplicate without a message. Once the name changes, the insert
  // succeeds, and one message is still all that was shown.
  EXPECT_EQ(f.child.TryInsert(), LevelInform);
  EXPECT_EQ(f.child.SelectThread().LASTERROR, ErrDuplicateKey);
  field(f.childRecord, "CHD:NAME").set("second");
  EXPECT_EQ(f.child.TryInsert(), LevelSilent);
  EXPECT_EQ(screen.messages().size(), 1u);
}

// The record is fetched by its id. Another station then changes the name before this one updates.
// The first Update fails with Inform and loads their version into the buffer, so the second
// Update, made over that version, saves.
TEST_P(FileManagerTest, UpdateAfterAnotherStationsChangeShowsTheirVersionThenSaves) {
  openFile(parents);
  const std::int32_t id = addParent("original");
  parents.close();
  FileManager m;
  initParents(m);
  ASSERT_EQ(m.Open(), LevelSilent);
  rt::test::setNumber(parent, 1, id);
  ASSERT_EQ(m.UseFile(2), LevelSilent);
  parents.watch();
  ASSERT_EQ(m.TryFetch(0), LevelSilent);

  // The lambda runs as station 7, and its change is complete before Update below.
  Station other(7);
  other.run([&] {
    openFile(parents);
    rt::test::setNumber(parent, 1, id);
    parents.get(0);
    rt::test::setText(parent, 0, "theirs");
    parents.put();
    EXPECT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
    parents.close();
  });

  rt::test::setText(parent, 0, "mine");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(m.Update(), LevelInform);
  ASSERT_EQ(titles(), std::vector<std::string>{"Record Was Not Updated"});
  EXPECT_EQ(screen.messages()[0].text, "This record was changed by another station.");
  EXPECT_EQ(name(parent), "theirs");

  rt::test::setText(parent, 0, "mine again");
  EXPECT_EQ(m.Update(), LevelSilent);
  EXPECT_EQ(column("SELECT \"ParName\" FROM " + tableName("dbo.Parent")),
            std::vector<std::string>{"mine again"});
  m.Close();
  m.Kill();
}

// SaveBuffer hands out consecutive ids. RestoreBuffer sets the id it is given to 0. With false the
// record is left as it is ("after"); with true the saved record comes back ("before").
TEST_P(FileManagerTest, SavedBuffersCompareAndRestoreTheRecord) {
  FileManager m;
  initParents(m);
  rt::test::setText(parent, 0, "before");
  // Buffers saved before Open still compare after it.
  std::int32_t id = m.SaveBuffer();
  std::int32_t second = m.SaveBuffer();
  EXPECT_EQ(second, id + 1);
  ASSERT_EQ(m.Open(), LevelSilent);
  EXPECT_TRUE(m.EqualBuffer(id));
  rt::test::setText(parent, 0, "after");
  EXPECT_FALSE(m.EqualBuffer(id));
  m.RestoreBuffer(second, false);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(name(parent), "after");
  m.RestoreBuffer(id, true);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(name(parent), "before");
  m.Close();
  m.Kill();
}

// From the start, Next reads "a", then "b", and the state is saved at "b". Starting over reads "a"
// again. RestoreFile brings back both the record "b" and the position, so the next Next gives "c".
TEST_P(FileManagerTest, ASavedFileStateBringsBackRecordAndPosition) {
  openFile(parents);
  addParent("a");
  addParent("b");
  addParent("c");
  parents.close();
  FileManager m;
  initParents(m);
  ASSERT_EQ(m.Open(), LevelSilent);
  ASSERT_EQ(m.UseFile(2), LevelSilent);
  parents.set();
  ASSERT_EQ(m.Next(), LevelSilent);
  ASSERT_EQ(m.Next(), LevelSilent);
  ASSERT_EQ(name(parent), "b");
  std::uint16_t state = m.SaveFile();
  parents.set();
  ASSERT_EQ(m.Next(), LevelSilent);
  ASSERT_EQ(name(parent), "a");
  m.RestoreFile(state, true);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(name(parent), "b");
  ASSERT_EQ(m.Next(), LevelSilent);
  EXPECT_EQ(name(parent), "c");
  m.Close();
  m.Kill();
}

// The group key has two components, the second being CHD:CODE. KeyOrderText from component 0 lists
// every field, and from component 2 only that one. Asking for component 3 of a two-component key
// gives an unbound field. DUPS is 1 for the key by parent, which may repeat, and 0 for the unique
// group key.
TEST_P(FileManagerTest, KeysDescribeTheirComponentsForViews) {
  Family f(errors, 0, 0, 0, 0);
  EXPECT_EQ(f.child.GetComponents(ChildGroup), 2);
  EXPECT_EQ(f.child.GetFieldName(ChildGroup, 2), "CHD:CODE");
  EXPECT_EQ(f.child.KeyOrderText(ChildName, 0), "CHD:PARENT,CHD:NAME");
  EXPECT_EQ(f.child.KeyOrderText(ChildName, 2), "CHD:NAME");
  EXPECT_EQ(f.child.PRIMARYKEY, 1);
  EXPECT_TRUE(f.child.GetField(ChildGroup, 3).bound() == false);
  EXPECT_EQ(f.child.FindKey(ChildByParent)->DUPS, 1);
  EXPECT_EQ(f.child.FindKey(ChildGroup)->DUPS, 0);

  field(f.childRecord, "CHD:PARENT").set(4);
  // Clearing the group key from component 2 with true sets CODE to the largest int32 and leaves
  // PARENT at 4. Clearing from component 1 with false sets PARENT to the smallest int32, written
  // as -2147483647 - 1 because 2147483648 does not fit in an int literal.
  f.child.ClearKey(ChildGroup, 2, 22, true);
  EXPECT_EQ(field(f.childRecord, "CHD:CODE").get(), rt::Value(2147483647));
  EXPECT_EQ(field(f.childRecord, "CHD:PARENT").get(), rt::Value(4));
  f.child.ClearKey(ChildGroup, 1, 22, false);
  EXPECT_EQ(field(f.childRecord, "CHD:PARENT").get(), rt::Value(-2147483647 - 1));
}

// Runs each test once for every backend in allBackends, naming each run with backendName.
INSTANTIATE_TEST_SUITE_P(Backends, FileManagerTest, ::testing::ValuesIn(rt::test::allBackends()),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
