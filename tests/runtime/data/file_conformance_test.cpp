// Every file verb and the codes the framework tests after it, on each backend.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "backend_fixture.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/transaction.h"

namespace rt::test {
namespace {

class FileConformance : public BackendTest {
 protected:
  // The names of all parents, in number order.
  std::vector<std::string> parentNames() {
    std::vector<std::string> names;
    parents.set();
    for (parents.next(); errorCode() == 0; parents.next()) names.push_back(text(parent, 0));
    EXPECT_EQ(errorCode(), RecordNotAvailable);
    return names;
  }
  // Children read with the current sequence, as "parent/name".
  std::vector<std::string> readChildren(bool forward, int limit = 100) {
    std::vector<std::string> out;
    for (int i = 0; i < limit; ++i) {
      forward ? children.next() : children.previous();
      if (errorCode() != 0) break;
      out.push_back(std::to_string(number(child, 1)) + "/" + text(child, 0));
    }
    return out;
  }
};

TEST_P(FileConformance, OpenCloseAndDriverCommandsLeaveTheirCodes) {
  TableDescription missingTable = parentTable();
  missingTable.name = "dbo.NoSuchTable";
  File missing(missingTable, parent);
  missing.open();
  EXPECT_EQ(errorCode(), FileNotFound);

  parents.next();
  EXPECT_EQ(errorCode(), FileNotOpen);
  openFile(parents);
  parents.open();
  EXPECT_EQ(errorCode(), FileAlreadyOpen);

  parents.send("Recover=10");
  EXPECT_EQ(errorCode(), 0);
  parents.send("QUICKSCAN=on");
  EXPECT_EQ(errorCode(), 0);
  parents.send("QUICKSCAN=off");
  EXPECT_EQ(errorCode(), 0);
  parents.send("NoSuchCommand=1");
  EXPECT_EQ(errorCode(), NotSupported);
  parents.create();
  EXPECT_EQ(errorCode(), NotSupported);
  parents.build();
  EXPECT_EQ(errorCode(), 0) << fileErrorText();

  parents.close();
  EXPECT_EQ(errorCode(), 0);
  parents.put();
  EXPECT_EQ(errorCode(), FileNotOpen);
}

TEST_P(FileConformance, UnreachableDatabaseGivesTheDriversText) {
  overrideDatabase(unreachableTarget());
  parents.open();
  EXPECT_EQ(errorCode(), FileDriverError);
  EXPECT_FALSE(fileErrorText().empty());
  EXPECT_FALSE(parents.isOpen());
}

TEST_P(FileConformance, AddGetPutDeleteRoundTrip) {
  openFile(parents);
  const std::int32_t id = addParent("Alice");
  EXPECT_GT(id, 0);
  EXPECT_NE(addParent("Bob"), id);

  parent.clear();
  setNumber(parent, 1, id);
  parents.get(0);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(text(parent, 0), "Alice");

  setText(parent, 0, "Alicia");
  parents.put();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  parent.clear();
  setNumber(parent, 1, id);
  parents.get(0);
  EXPECT_EQ(text(parent, 0), "Alicia");

  parents.remove();
  EXPECT_EQ(errorCode(), 0);
  parents.get(0);
  EXPECT_EQ(errorCode(), RecordNotFound);
  parents.put();
  EXPECT_EQ(errorCode(), RecordNotAvailable);
  EXPECT_EQ(parentNames(), std::vector<std::string>{"Bob"});
}

TEST_P(FileConformance, ReadOnlyOpenRefusesWrites) {
  parents.open(0x40);
  ASSERT_EQ(errorCode(), 0);
  parent.clear();
  setText(parent, 0, "x");
  parents.add();
  EXPECT_EQ(errorCode(), AccessDenied);
}

TEST_P(FileConformance, SelectIdentityReadsTheNumberOfThisThreadsLastAdd) {
  openFile(parents);
  openFile(identity);
  const std::int32_t mine = addParent("mine");

  Station other(2);
  std::int32_t theirs = 0, theirIdentity = 0;
  other.run([&] {
    openFile(parents);
    openFile(identity);
    theirs = addParent("theirs");
    identity.sendSql("SELECT @@identity");
    identity.next();
    theirIdentity = number(dummy, 0);
  });
  EXPECT_NE(theirs, mine);
  EXPECT_EQ(theirIdentity, theirs);

  identity.sendSql("  select @@IDENTITY ");
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  identity.next();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(number(dummy, 0), mine);
  identity.next();
  EXPECT_EQ(errorCode(), RecordNotAvailable);

  identity.sendSql("SELECT no_such_column FROM dummy");
  EXPECT_EQ(errorCode(), FileDriverError);
  EXPECT_FALSE(fileErrorText().empty());
}

// A pass-through text of several statements runs them all or, when one
// fails, none; never only the first.
TEST_P(FileConformance, PassThroughTextRunsEveryStatementOrNone) {
  openFile(parents);
  addParent("a");
  struct Case {
    const char* sql;
    int code;
    const char* namesAfter;
    const char* rowRead;  // the first row NEXT reads afterwards, if any
  };
  const Case cases[] = {
      {R"(UPDATE "Parent" SET "ParName" = 'b'; UPDATE "Parent" SET "ParName" = "ParName" || 'c';)", 0, "bc", nullptr},
      {R"(UPDATE "Parent" SET "ParName" = 'x'; UPDATE "Parent" SET "NoSuchColumn" = 1)", FileDriverError, "bc", nullptr},
      {R"(UPDATE "Parent" SET "ParName" = 'd'; SELECT "ParName" FROM "Parent";  )", 0, "d", "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    parents.sendSql(c.sql);
    EXPECT_EQ(errorCode(), c.code) << fileErrorText();
    if (c.rowRead) {
      parents.next();
      EXPECT_EQ(errorCode(), 0);
      EXPECT_EQ(text(parent, 0), c.rowRead);
    }
    std::vector<std::string> names = parentNames();
    EXPECT_EQ(names, std::vector<std::string>{c.namesAfter});
  }
}

TEST_P(FileConformance, DuplicateKeysGive40AndDuplicateTellsBeforehand) {
  openFile(children);
  const std::int32_t first = addChild(1, "x");
  // Same parent and name differ by number, so the unique K_child takes both.
  const std::int32_t second = addChild(1, "x");
  EXPECT_NE(first, second);

  child.clear();
  setText(child, 0, "y");
  setNumber(child, 1, 1);
  setNumber(child, 2, first);  // a number the table already has
  children.add();
  EXPECT_EQ(errorCode(), DuplicateKey);
  EXPECT_FALSE(fileErrorText().empty());

  child.clear();
  setNumber(child, 2, first);
  children.get(0);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_FALSE(children.duplicate(0)) << "the current record is not its own duplicate";
  children.getAt("");  // no current record
  EXPECT_TRUE(children.duplicate(0));
  EXPECT_TRUE(children.duplicate());
  EXPECT_FALSE(children.duplicate(2)) << "a key with duplicates allowed never reports one";
  setNumber(child, 2, 999999);
  EXPECT_FALSE(children.duplicate());
}

TEST_P(FileConformance, PutAfterAnotherStationChangedTheRowGives89) {
  openFile(parents);
  const std::int32_t id = addParent("original");

  parent.clear();
  setNumber(parent, 1, id);
  parents.watch();
  parents.get(0);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_TRUE(parents.watched());

  Station other(2);
  other.run([&] {
    openFile(parents);
    setNumber(parent, 1, id);
    parents.get(0);
    setText(parent, 0, "theirs");
    parents.put();
    EXPECT_EQ(errorCode(), 0);
  });

  setText(parent, 0, "mine");
  parents.put();
  EXPECT_EQ(errorCode(), RecordChangedElsewhere) << fileErrorText();

  // As the framework recovers: watch, read again, and the buffer shows theirs.
  const std::string where = parents.position();
  parents.watch();
  parents.reget(where);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(text(parent, 0), "theirs");
  setText(parent, 0, "mine");
  parents.put();
  EXPECT_EQ(errorCode(), 0) << fileErrorText();
  parents.put();  // still watched, against what this station stored
  EXPECT_EQ(errorCode(), 0);

  other.run([&] {
    parents.get(0);
    EXPECT_EQ(text(parent, 0), "mine");
    setText(parent, 0, "last");
    parents.put();  // not watched: the last writer wins
    EXPECT_EQ(errorCode(), 0);
  });
}

TEST_P(FileConformance, HeldRecordGives43ToTheOtherStation) {
  openFile(parents);
  const std::int32_t id = addParent("held");
  parent.clear();
  setNumber(parent, 1, id);
  parents.hold();
  parents.get(0);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_TRUE(parents.held());

  Station other(2);
  other.run([&] {
    openFile(parents);
    setNumber(parent, 1, id);
    parents.get(0);
    EXPECT_EQ(errorCode(), 0) << "reading without HOLD is never blocked";
    parents.hold();
    parents.get(0);
    EXPECT_EQ(errorCode(), RecordHeld);
  });

  parents.release();
  EXPECT_FALSE(parents.held());
  other.run([&] {
    parents.hold();
    parents.get(0);
    EXPECT_EQ(errorCode(), 0);
    parents.release();
  });
}

TEST_P(FileConformance, RolledBackTransactionLeavesNothing) {
  openFile(parents);
  parents.enlist();
  logout(2);
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_TRUE(inTransaction());
  addParent("gone1");
  addParent("gone2");
  rollback();
  EXPECT_FALSE(inTransaction());
  EXPECT_TRUE(parentNames().empty());

  parents.enlist();
  logout(2);
  addParent("kept");
  commit();
  EXPECT_EQ(errorCode(), 0);
  EXPECT_EQ(parentNames(), std::vector<std::string>{"kept"});
}

TEST_P(FileConformance, SequentialReadingInKeyOrderBothWays) {
  openFile(children);
  addChild(2, "b");
  addChild(1, "c");
  addChild(2, "a");
  addChild(1, "a");
  const std::vector<std::string> order{"1/a", "1/c", "2/a", "2/b"};

  children.set(1);
  EXPECT_EQ(readChildren(true), order);
  children.set(1);
  EXPECT_EQ(readChildren(false), (std::vector<std::string>{"2/b", "2/a", "1/c", "1/a"}));

  // PREVIOUS at the first record ends the file.
  children.set(1);
  children.next();
  children.previous();
  EXPECT_EQ(errorCode(), RecordNotAvailable);

  // From the key values in the buffer: the first at or after them forwards,
  // the last at or before them backwards.
  child.clear();
  setNumber(child, 1, 2);
  children.setFromBuffer(1);
  EXPECT_EQ(readChildren(true), (std::vector<std::string>{"2/a", "2/b"}));
  child.clear();
  setNumber(child, 1, 2);
  children.setFromBuffer(1);
  EXPECT_EQ(readChildren(false, 1), std::vector<std::string>{"1/c"});
}

TEST_P(FileConformance, PositionsResetAndRegetByKeyAndByFile) {
  openFile(children);
  for (const char* name : {"a", "b", "c", "d"}) addChild(1, name);
  children.set(1);
  children.next();
  children.next();  // 1/b
  const std::string byKey = children.position(1);
  const std::string byFile = children.position();
  EXPECT_LT(byKey.size(), 100u);

  children.reset(1, byKey);
  EXPECT_EQ(readChildren(true), (std::vector<std::string>{"1/b", "1/c", "1/d"}));
  children.reset(1, byKey);
  EXPECT_EQ(readChildren(false), (std::vector<std::string>{"1/b", "1/a"}));
  // A position by the primary key finds its place in another key's order too.
  children.reset(1, byFile);
  EXPECT_EQ(readChildren(true, 1), std::vector<std::string>{"1/b"});

  child.clear();
  children.reget(byFile + "      ");  // kept in a blank-padded field
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(text(child, 0), "b");

  // The record at the position is gone: reading resumes at the nearest one.
  children.remove();
  ASSERT_EQ(errorCode(), 0);
  children.reset(1, byKey);
  EXPECT_EQ(readChildren(true, 1), std::vector<std::string>{"1/c"});
  children.reset(1, byKey);
  EXPECT_EQ(readChildren(false, 1), std::vector<std::string>{"1/a"});
  children.reget(byFile);
  EXPECT_EQ(errorCode(), RecordNotFound);
  children.reget("garbage%%");
  EXPECT_EQ(errorCode(), RecordNotFound);
}

TEST_P(FileConformance, TextsSurviveByteForByte) {
  openFile(parents);
  const std::vector<std::string> names{"café", "ÄÖÜÿ", "Dvořák", "東京", "Zoë €5", "😀", "a'b;c\"d", "tab\tx", "  lead"};
  for (const auto& n : names) addParent(n);
  EXPECT_EQ(parentNames(), names);
  // A fixed text of ten characters keeps all ten.
  openFile(children);
  addChild(1, "0123456789");
  children.set(0);
  children.next();
  EXPECT_EQ(text(child, 0), "0123456789");
}

// A record whose name is in another script is saved under its watch: the
// image the watch keeps is the stored text itself, so the save is not taken
// for another station's change.
TEST_P(FileConformance, ARecordWithANameInAnyScriptSavesUnderItsWatch) {
  openFile(parents);
  for (const std::string name : {"東京", "Łódź€", "Zoë €5 😀"}) {
    SCOPED_TRACE(name);
    const std::int32_t id = addParent(name);
    parent.clear();
    setNumber(parent, 1, id);
    parents.watch();
    parents.get(0);
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    EXPECT_EQ(text(parent, 0), name);
    setText(parent, 0, "Tokyo");
    parents.put();
    EXPECT_EQ(errorCode(), 0) << fileErrorText();
  }
  EXPECT_EQ(parentNames(), (std::vector<std::string>{"Tokyo", "Tokyo", "Tokyo"}));
}

// Bytes that are not UTF-8, written by another program, come back as they
// are, and a save that changes another field leaves them as they were. Only
// SQLite stores such text: the servers refuse it.
class ForeignBytes : public FileConformance {};

TEST_P(ForeignBytes, TextThatIsNotUtf8IsKeptAsItCame) {
  openFile(parents);
  openFile(children);
  const std::int32_t first = addParent("one"), second = addParent("two");
  sql("INSERT INTO \"child\" (\"ChiName\", \"ParSysid\") VALUES (CAST(X'E974E9FF' AS TEXT), " +
      std::to_string(first) + ")");
  children.watch();
  children.set(0);
  children.next();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_EQ(text(child, 0), "\xE9t\xE9\xFF");
  setNumber(child, 1, second);
  children.put();
  EXPECT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_EQ(column("SELECT hex(\"ChiName\") || ':' || \"ParSysid\" FROM \"child\""),
            std::vector<std::string>{"E974E9FF:" + std::to_string(second)});
}

// Indexes behind the declared keys: OPEN answers 46 while one is missing,
// and BUILD makes it from the key's description so that OPEN works again.
class KeyIndexes : public FileConformance {
 protected:
  std::shared_ptr<Connection> connection() { return threadConnection(resolveDatabase("")); }
  void sql(const std::string& text) {
    auto c = connection();
    ASSERT_TRUE(c && c->runText(text, nullptr)) << text << ": " << fileErrorText();
  }
  std::string table(const char* name) { return connection()->dialect().tableName(name); }
  std::string index(const char* name) { return connection()->dialect().quote(name); }
  std::string dropIndex(const char* name) {
    return std::string("DROP INDEX IF EXISTS ") + (postgres() ? "dbo." : "") + index(name);
  }
  // The database's index of that name, if any.
  std::optional<IndexInfo> find(const char* tableName, const std::string& name) {
    std::vector<IndexInfo> all;
    EXPECT_TRUE(connection()->indexes(tableName, all)) << fileErrorText();
    for (auto& i : all)
      if (i.name == name) return i;
    return std::nullopt;
  }
};

TEST_P(KeyIndexes, MissingIndexGives46UntilBuildMakesIt) {
  sql(dropIndex("K_child"));
  sql(dropIndex("FK_child_Parent"));
  children.open();
  EXPECT_EQ(errorCode(), KeyFileInvalid);
  EXPECT_NE(fileErrorText().find("K_child"), std::string::npos) << fileErrorText();
  EXPECT_NE(fileErrorText().find("FK_child_Parent"), std::string::npos) << fileErrorText();
  EXPECT_FALSE(children.isOpen());

  children.build();  // on the closed file, as after the refused OPEN
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  openFile(children);
  auto unique = find("dbo.child", "K_child");
  ASSERT_TRUE(unique);
  EXPECT_TRUE(unique->unique);
  EXPECT_EQ(unique->columns, (std::vector<std::string>{"ParSysid", "ChiName", "Sysid"}));
  auto plain = find("dbo.child", "FK_child_Parent");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->unique);

  // The files of a database whose indexes are all there open as before.
  openFile(parents);
}

TEST_P(KeyIndexes, AnIndexOfAnotherNameOnTheKeysColumnsStandsForIt) {
  struct Case {
    const char* create;  // instead of K_child, with FK_child_Parent missing too
    bool standsForKChild;
  };
  const Case cases[] = {
      {"CREATE UNIQUE INDEX \"by_hand\" ON %s (\"ParSysid\", \"ChiName\", \"Sysid\")", true},
      {"CREATE INDEX \"by_hand\" ON %s (\"ParSysid\", \"ChiName\", \"Sysid\")", false},  // not unique
      {"CREATE UNIQUE INDEX \"by_hand\" ON %s (\"ChiName\", \"ParSysid\", \"Sysid\")", false},  // other order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.create);
    sql(dropIndex("K_child"));
    sql(dropIndex("FK_child_Parent"));
    char text[300];
    std::snprintf(text, sizeof text, c.create, table("dbo.child").c_str());
    sql(text);
    children.open();
    EXPECT_EQ(errorCode(), KeyFileInvalid);
    const std::string& message = fileErrorText();
    const bool namesKChild = message.find("K_child,") != std::string::npos || message.ends_with(" K_child");
    EXPECT_EQ(namesKChild, !c.standsForKChild) << message;
    children.build();
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    EXPECT_EQ(find("dbo.child", "K_child").has_value(), !c.standsForKChild);
    children.open();
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    children.close();
    sql(dropIndex("by_hand"));
  }
  // Both keys covered by indexes named otherwise: OPEN takes them as they are.
  sql(dropIndex("K_child"));
  sql(dropIndex("FK_child_Parent"));
  sql("CREATE UNIQUE INDEX \"hand_unique\" ON " + table("dbo.child") + " (\"ParSysid\", \"ChiName\", \"Sysid\")");
  sql("CREATE INDEX \"hand_parent\" ON " + table("dbo.child") + " (\"ParSysid\")");
  openFile(children);
  EXPECT_FALSE(find("dbo.child", "K_child"));
}

TEST_P(KeyIndexes, CaseFreeAndDescendingKeysAndARepairThatFails) {
  TableDescription described = parentTable();
  KeyDescription byName;
  byName.label = "FIL:K_NAME";
  byName.name = "K_ParName";
  byName.components = {{0, false}};
  byName.noCase = true;
  byName.unique = true;
  described.keys.push_back(byName);
  File named(described, parent);

  // Two names equal but for case: the unique case-free index cannot be made.
  sql("INSERT INTO " + table("dbo.Parent") + " (\"ParName\") VALUES ('ann'), ('ANN')");
  named.open();
  EXPECT_EQ(errorCode(), KeyFileInvalid);
  named.build();
  EXPECT_NE(errorCode(), 0);
  EXPECT_FALSE(find("dbo.Parent", "K_ParName"));
  named.open();
  EXPECT_EQ(errorCode(), KeyFileInvalid);

  sql("DELETE FROM " + table("dbo.Parent") + " WHERE \"ParName\" = 'ANN'");
  named.build();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  auto made = find("dbo.Parent", "K_ParName");
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->unique);
  EXPECT_EQ(made->columns, std::vector<std::string>{""}) << "an index on upper(ParName)";
  named.open();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  parent.clear();
  setText(parent, 0, "Ann");
  named.add();
  EXPECT_EQ(errorCode(), DuplicateKey) << "the index compares without case";
  named.close();
}

INSTANTIATE_TEST_SUITE_P(Backends, KeyIndexes, ::testing::ValuesIn(allBackends()), backendName);

INSTANTIATE_TEST_SUITE_P(Backends, FileConformance, ::testing::ValuesIn(allBackends()), backendName);
INSTANTIATE_TEST_SUITE_P(Backends, ForeignBytes, ::testing::Values("sqlite", "odbc-sqlite"), backendName);

}  // namespace
}  // namespace rt::test
