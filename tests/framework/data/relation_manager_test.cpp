// Referential integrity on both backends, on a family of three tables:
// restrict, clear and cascade for update and for delete, each inside one
// transaction, so that a failure part-way through leaves nothing changed.
#include <gtest/gtest.h>

#include "family_fixture.h"
#include "framework/errors/error_constants.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/transaction.h"

namespace fwtest {
namespace {

// The modes that Family and AddRelation take. In the update cases, Mode5 leaves the children
// alone, just as NoAction does.
constexpr std::uint8_t NoAction = 0, Clear = 1, Restrict = 2, Cascade = 3, Mode5 = 5;

class RelationManagerTest : public DataTest {
 protected:
  // Parent 10 "dad" with children 1 "anne" and 2 "bob"; bob has a
  // grandchild. Another parent 20 "other" has a child "carl".
  void seed() {
    // A child's first argument is its parent's code, as the "10","10","20" rows of childParents
    // show. The ids are kept so that tests can load dad and hang bob's grandchild on bob.
    dad = addFamilyParent(10, "dad");
    addFamilyParent(20, "other");
    anne = addFamilyChild(10, 1, "anne");
    bob = addFamilyChild(10, 2, "bob");
    addFamilyChild(20, 1, "carl");
    addFamilyGrand(bob, "bobby");
  }
  void clearTables() {
    // Empties all three tables so that each loop case starts from the seed alone. Triggers created
    // by a test stay in place.
    for (const char* t : {"dbo.TParent", "dbo.TChild", "dbo.TGrand"}) sql("DELETE FROM " + tableName(t));
  }
  // Loads the parent as a form would: read it, remember its linking values.
  void loadParent(Family& f, std::int32_t id) {
    // An ASSERT failure here ends only this helper, not the calling test. SaveLinkingFields
    // captures the fetched code, so that a later Update can compare the old and new linking
    // values.
    ASSERT_EQ(f.parentRelations.Open(), LevelSilent);
    field(f.parentRecord, "PAR:ID").set(id);
    ASSERT_EQ(f.parent.TryFetch(0), LevelSilent);
    f.parentRelations.SaveLinkingFields();
  }
  std::vector<std::string> childParents() {
    // Ordered by child id, so the rows follow the insertion order: anne, bob, carl, then any child
    // added later.
    return column("SELECT \"CParent\" FROM " + tableName("dbo.TChild") + " ORDER BY \"CId\"");
  }
  std::vector<std::string> parentCodes() {
    return column("SELECT \"PCode\" FROM " + tableName("dbo.TParent") + " ORDER BY \"PId\"");
  }
  std::vector<std::string> grandNames() {
    return column("SELECT \"GName\" FROM " + tableName("dbo.TGrand") + " ORDER BY \"GId\"");
  }
  std::vector<std::string> newTitles(std::size_t from) {
    // Only the titles shown from index from onward, so a loop case sees just its own messages.
    std::vector<std::string> out;
    auto all = titles();
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i]);
    return out;
  }

  // The database refuses to delete a parent named "locked".
  void refuseDeletingLocked() {
    // PostgreSQL needs a trigger function; SQLite raises the abort in a WHEN clause. Returning OLD
    // lets every other row's delete go through.
    if (postgres()) {
      sql("CREATE FUNCTION dbo.tp_locked() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "IF OLD.\"PName\" = 'locked' THEN RAISE EXCEPTION 'locked'; END IF; RETURN OLD; END $$");
      sql("CREATE TRIGGER \"TP_locked\" BEFORE DELETE ON dbo.\"TParent\" FOR EACH ROW EXECUTE FUNCTION "
          "dbo.tp_locked()");
    } else {
      sql("CREATE TRIGGER \"TP_locked\" BEFORE DELETE ON \"TParent\" WHEN OLD.\"PName\" = 'locked' "
          "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    }
  }

  std::int32_t dad = 0, anne = 0, bob = 0;
};

struct UpdateCase {
  const char* name;
  std::uint8_t mode;
  ErrorLevel result;
  std::vector<std::string> titles;
  std::vector<std::string> parentCodes;  // in the database afterwards
  std::vector<std::string> childParents;
  // The code left in the record buffer after Update; restrict puts the old 10 back.
  std::int32_t codeInBuffer;
};

// Trace with dad's code changed from 10 to 11: cascade moves anne and bob to 11; clear sets them
// to 0; restrict shows a message and leaves both the database and the buffer at 10; no action
// moves the parent only. carl, under 20, is never touched.
TEST_P(RelationManagerTest, ChangingALinkingFieldActsOnTheChildrenAsTheModeSays) {
  const UpdateCase cases[] = {
      {"cascade", Cascade, LevelSilent, {}, {"11", "20"}, {"11", "11", "20"}, 11},
      {"clear", Clear, LevelSilent, {}, {"11", "20"}, {"0", "0", "20"}, 11},
      {"restrict", Restrict, LevelInform, {"Referential Integrity Update Error"}, {"10", "20"}, {"10", "10", "20"}, 10},
      {"no action", NoAction, LevelSilent, {}, {"11", "20"}, {"10", "10", "20"}, 11},
      {"mode 5", Mode5, LevelSilent, {}, {"11", "20"}, {"10", "10", "20"}, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearTables();
    seed();
    Family f(errors, c.mode, NoAction, NoAction, NoAction);
    loadParent(f, dad);
    field(f.parentRecord, "PAR:CODE").set(11);
    // Messages already shown, so that newTitles checks only this case's messages.
    const std::size_t shown = screen.messages().size();
    // An OK answer is queued only when the case expects a message.
    if (!c.titles.empty()) screen.answerNextMessage(rt::ButtonOk);
    EXPECT_EQ(f.parentRelations.Update(), c.result);
    EXPECT_EQ(newTitles(shown), c.titles);
    EXPECT_EQ(parentCodes(), c.parentCodes);
    EXPECT_EQ(childParents(), c.childParents);
    EXPECT_EQ(field(f.parentRecord, "PAR:CODE").get(), rt::Value(c.codeInBuffer));
    // Every outcome, including restrict, ends with no transaction left open.
    EXPECT_FALSE(rt::inTransaction());
    f.parentRelations.Close();
  }
}

TEST_P(RelationManagerTest, AFailureInTheMiddleOfAnUpdateCascadeChangesNothing) {
  seed();
  // A second "bob" already under code 11 makes moving bob clash partway through the cascade, after
  // anne has moved.
  addFamilyChild(11, 5, "bob");  // bob cannot move to 11: the name is taken there
  Family f(errors, Cascade, NoAction, NoAction, NoAction);
  loadParent(f, dad);
  field(f.parentRecord, "PAR:CODE").set(11);
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_NE(f.parentRelations.Update(), LevelSilent);
  EXPECT_EQ(titles(), std::vector<std::string>{"Record was not updated"});
  // anne had moved already; the rollback takes her and the parent back.
  EXPECT_EQ(parentCodes(), (std::vector<std::string>{"10", "20"}));
  // The fourth row is the child added above. It sorts last by id and already sits under 11.
  EXPECT_EQ(childParents(), (std::vector<std::string>{"10", "10", "20", "11"}));
  // The failed update also puts the old code back into the buffer.
  EXPECT_EQ(field(f.parentRecord, "PAR:CODE").get(), rt::Value(10));
  EXPECT_FALSE(rt::inTransaction());
  f.parentRelations.Close();
}

struct DeleteCase {
  const char* name;
  std::uint8_t childMode;
  std::uint8_t grandMode;
  ErrorLevel result;
  std::vector<std::string> titles;
  std::vector<std::string> parentCodes;
  std::vector<std::string> childParents;
  std::vector<std::string> grandNames;
};

// Trace for restrict in the middle of a cascade: anne is deleted, then bob's grandchild restricts,
// and the rollback brings back anne, the parent and everything else. With no action, the parent
// goes but its children keep the code 10.
TEST_P(RelationManagerTest, DeletingAParentActsOnChildrenAndGrandchildrenAsTheModesSay) {
  const DeleteCase cases[] = {
      {"cascade to the grandchildren", Cascade, Cascade, LevelSilent, {}, {"20"}, {"20"}, {}},
      {"cascade, grandchildren kept", Cascade, NoAction, LevelSilent, {}, {"20"}, {"20"}, {"bobby"}},
      {"clear", Clear, Cascade, LevelSilent, {}, {"20"}, {"0", "0", "20"}, {"bobby"}},
      {"restrict", Restrict, Cascade, LevelInform, {"Referential Integrity Delete Error"}, {"10", "20"},
       {"10", "10", "20"}, {"bobby"}},
      // anne goes first, then bob's grandchild refuses: all of it is undone.
      {"restrict in the middle of a cascade", Cascade, Restrict, LevelInform,
       {"Referential Integrity Delete Error"}, {"10", "20"}, {"10", "10", "20"}, {"bobby"}},
      {"no action", NoAction, Cascade, LevelSilent, {}, {"20"}, {"10", "10", "20"}, {"bobby"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearTables();
    seed();
    Family f(errors, NoAction, c.childMode, NoAction, c.grandMode);
    loadParent(f, dad);
    const std::size_t shown = screen.messages().size();
    // One OK for each expected message.
    for (std::size_t i = 0; i < c.titles.size(); ++i) screen.answerNextMessage(rt::ButtonOk);
    EXPECT_EQ(f.parentRelations.Delete(false), c.result);
    EXPECT_EQ(newTitles(shown), c.titles);
    EXPECT_EQ(parentCodes(), c.parentCodes);
    EXPECT_EQ(childParents(), c.childParents);
    EXPECT_EQ(grandNames(), c.grandNames);
    EXPECT_FALSE(rt::inTransaction());
    f.parentRelations.Close();
  }
}

// DeleteWithDependants removes the children whatever the child mode says and shows no message.
// Below them, the child-to-grandchild mode decides: Cascade removes bobby, while NoAction keeps
// him.
TEST_P(RelationManagerTest, AnAbandonedRecordTakesItsChildrenAlongWhateverTheDeleteModeSays) {
  struct Case {
    const char* name;
    std::uint8_t childMode;
    std::uint8_t grandMode;  // below the children, the relation's own mode holds
    std::vector<std::string> grandNames;
  };
  const Case cases[] = {
      {"no action", NoAction, NoAction, {"bobby"}},  {"mode 5", Mode5, Cascade, {}},
      {"clear", Clear, NoAction, {"bobby"}},         {"restrict", Restrict, Cascade, {}},
      {"cascade", Cascade, NoAction, {"bobby"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearTables();
    seed();
    Family f(errors, NoAction, c.childMode, NoAction, c.grandMode);
    loadParent(f, dad);
    EXPECT_EQ(f.parentRelations.DeleteWithDependants(), LevelSilent);
    EXPECT_EQ(parentCodes(), std::vector<std::string>{"20"});
    EXPECT_EQ(childParents(), std::vector<std::string>{"20"});
    EXPECT_EQ(grandNames(), c.grandNames);
    EXPECT_TRUE(screen.messages().empty());
    EXPECT_FALSE(rt::inTransaction());
    f.parentRelations.Close();
  }
}

TEST_P(RelationManagerTest, AnAbandonedRecordThatCannotBeDeletedKeepsItsChildren) {
  refuseDeletingLocked();
  const std::int32_t locked = addFamilyParent(10, "locked");
  addFamilyChild(10, 1, "anne");
  Family f(errors, NoAction, NoAction, NoAction, NoAction);
  loadParent(f, locked);
  screen.answerNextMessage(rt::ButtonOk);
  // OK answers "Record was not deleted", and No answers "Record Delete Error" so that the delete
  // is not tried again.
  screen.answerNextMessage(rt::ButtonNo);
  EXPECT_EQ(f.parentRelations.DeleteWithDependants(), LevelInform);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Record was not deleted", "Record Delete Error"}));
  // anne went first; the rollback brings her back with the parent.
  EXPECT_EQ(parentCodes(), std::vector<std::string>{"10"});
  EXPECT_EQ(childParents(), std::vector<std::string>{"10"});
  EXPECT_FALSE(rt::inTransaction());
  f.parentRelations.Close();
}

TEST_P(RelationManagerTest, TheRestrictMessageNamesTheReferencingFile) {
  seed();
  Family f(errors, NoAction, Restrict, NoAction, NoAction);
  loadParent(f, dad);
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(f.parentRelations.Delete(false), LevelInform);
  ASSERT_EQ(screen.messages().size(), 1u);
  // The restrict message names the referencing table.
  EXPECT_EQ(screen.messages()[0].text,
            "This record is referenced from the file dbo.TChild. This record cannot be deleted while these "
            "references exist.");
  f.parentRelations.Close();
}

TEST_P(RelationManagerTest, DeleteAsksFirstAndDecliningTouchesNothing) {
  seed();
  Family f(errors, NoAction, Cascade, NoAction, Cascade);
  loadParent(f, dad);
  screen.answerNextMessage(rt::ButtonNo);
  // Delete(true) asks "Confirm Delete" first. No returns LevelInform and writes nothing, while Yes
  // deletes the parent and cascades to its children.
  EXPECT_EQ(f.parentRelations.Delete(true), LevelInform);
  EXPECT_EQ(titles(), std::vector<std::string>{"Confirm Delete"});
  EXPECT_EQ(parentCodes(), (std::vector<std::string>{"10", "20"}));

  screen.answerNextMessage(rt::ButtonYes);
  EXPECT_EQ(f.parentRelations.Delete(true), LevelSilent);
  EXPECT_EQ(parentCodes(), std::vector<std::string>{"20"});
  f.parentRelations.Close();
}

TEST_P(RelationManagerTest, AParentWithoutChildrenIsDeletedAtOnce) {
  const std::int32_t lonely = addFamilyParent(30, "lonely");
  Family f(errors, NoAction, Restrict, NoAction, NoAction);
  loadParent(f, lonely);
  // Restrict has nothing to refuse when no child refers to code 30, so the delete needs no
  // message.
  EXPECT_EQ(f.parentRelations.Delete(false), LevelSilent);
  EXPECT_TRUE(parentCodes().empty());
  EXPECT_TRUE(screen.messages().empty());
  f.parentRelations.Close();
}

TEST_P(RelationManagerTest, ARecordChangedElsewhereIsReportedAsShownWhenTheUpdateComesFromAForm) {
  struct Case {
    bool fromForm;
    const char* text;
  };
  const Case cases[] = {
      {false, "This record was changed by another station."},
      {true,
       "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
       "Ctrl+' to recall your changes."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fromForm);
    clearTables();
    seed();
    Family f(errors, Cascade, NoAction, NoAction, NoAction);
    ASSERT_EQ(f.parentRelations.Open(), LevelSilent);
    field(f.parentRecord, "PAR:ID").set(dad);
    // Watching is set up before the fetch, so that the other station's change is detected when
    // Update runs.
    f.parentFile.watch();
    ASSERT_EQ(f.parent.TryFetch(0), LevelSilent);
    f.parentRelations.SaveLinkingFields();
    rt::test::Station other(7);
    other.run([&] {
      sql("UPDATE " + tableName("dbo.TParent") + " SET \"PName\" = 'theirs' WHERE \"PId\" = " +
          std::to_string(dad));
    });

    field(f.parentRecord, "PAR:NAME").set("mine");
    field(f.parentRecord, "PAR:CODE").set(11);
    const std::size_t shown = screen.messages().size();
    screen.answerNextMessage(rt::ButtonOk);
    EXPECT_EQ(f.parentRelations.Update(c.fromForm), LevelInform);
    ASSERT_EQ(newTitles(shown), std::vector<std::string>{"Record Was Not Updated"});
    EXPECT_EQ(screen.messages().back().text, c.text);
    // The other station's version is shown, and nothing of ours was written.
    EXPECT_EQ(field(f.parentRecord, "PAR:NAME").get(), rt::Value("theirs    "));
    EXPECT_EQ(parentCodes(), (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(childParents(), (std::vector<std::string>{"10", "10", "20"}));
    EXPECT_FALSE(rt::inTransaction());
    f.parentRelations.Close();
  }
}

// Stands for a driver that refuses to enlist the parent file in a
// transaction with the code it is given (0: the real driver enlists it).
class RefusingRelationManager : public RelationManager {
 public:
  // 0 passes through to the real enlist; any other code is set as a runtime error instead.
  int code = rt::NotSupported;
  int enlists = 0;

 protected:
  // Counts every call, so that tests can see whether the manager asked the driver again.
  void EnlistRuntimeFile() override {
    ++enlists;
    if (code == 0) RelationManager::EnlistRuntimeFile();
    else rt::setError(code);
  }
};

TEST_P(RelationManagerTest, ADriverThatCannotFrameTheFileTurnsTransactionsOffSilently) {
  seed();
  Family f(errors, NoAction, NoAction, NoAction, NoAction);
  RefusingRelationManager parent;
  // Built by hand rather than from Family, so that the overridden EnlistRuntimeFile is the one
  // called. The link pairs the parent's CODE with the child's PARENT.
  parent.Init(f.parent, true);
  parent.AddRelation(f.childRelations, Cascade, Cascade, ChildByParent);
  parent.AddRelationLink(field(f.parentRecord, "PAR:CODE"), field(f.childRecord, "CHD:PARENT"));
  ASSERT_EQ(parent.Open(), LevelSilent);
  field(f.parentRecord, "PAR:ID").set(dad);
  ASSERT_EQ(f.parent.TryFetch(0), LevelSilent);
  parent.SaveLinkingFields();

  field(f.parentRecord, "PAR:CODE").set(11);
  EXPECT_EQ(parent.Update(), LevelSilent);
  // After NotSupported, Update goes ahead without a transaction and sets USELOGOUT to 0.
  EXPECT_EQ(parent.USELOGOUT, 0);
  EXPECT_EQ(parentCodes(), (std::vector<std::string>{"11", "20"}));
  EXPECT_EQ(childParents(), (std::vector<std::string>{"11", "11", "20"}));
  // Later updates and deletes no longer ask the driver.
  parent.SaveLinkingFields();
  field(f.parentRecord, "PAR:CODE").set(12);
  EXPECT_EQ(parent.Update(), LevelSilent);
  EXPECT_EQ(parent.Delete(false), LevelSilent);
  // One enlist over an update, a second update and a delete shows that transactions stayed off
  // after the first refusal.
  EXPECT_EQ(parent.enlists, 1);
  EXPECT_EQ(parentCodes(), std::vector<std::string>{"20"});
  EXPECT_EQ(childParents(), std::vector<std::string>{"20"});
  EXPECT_TRUE(screen.messages().empty());
  EXPECT_FALSE(rt::inTransaction());
  parent.Close();
  parent.Kill();
}

TEST_P(RelationManagerTest, ATransactionThatCannotBeginCancelsTheUpdateOrDeleteWithItsMessage) {
  struct Case {
    const char* name;
    bool refuseEnlist;  // else: a transaction is running on this thread already
    bool remove;
  };
  const Case cases[] = {{"enlisting refused, update", true, false},
                        {"enlisting refused, delete", true, true},
                        {"already in a transaction, update", false, false},
                        {"already in a transaction, delete", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearTables();
    seed();
    Family f(errors, NoAction, NoAction, NoAction, NoAction);
    RefusingRelationManager parent;
    parent.Init(f.parent, true);
    parent.AddRelation(f.childRelations, Cascade, Cascade, ChildByParent);
    parent.AddRelationLink(field(f.parentRecord, "PAR:CODE"), field(f.childRecord, "CHD:PARENT"));
    // A FileDriverError refusal, or 0 so that the real enlist runs and meets the transaction
    // started below.
    parent.code = c.refuseEnlist ? rt::FileDriverError : 0;
    ASSERT_EQ(parent.Open(), LevelSilent);
    field(f.parentRecord, "PAR:ID").set(dad);
    ASSERT_EQ(f.parent.TryFetch(0), LevelSilent);
    parent.SaveLinkingFields();
    if (!c.refuseEnlist) {
      f.parentFile.enlist();
      // Starts a transaction on this thread, so that the manager's own transaction cannot begin.
      rt::logout(2);
      ASSERT_TRUE(rt::inTransaction());
    }
    const std::size_t shown = screen.messages().size();
    screen.answerNextMessage(rt::ButtonOk);
    field(f.parentRecord, "PAR:CODE").set(11);
    EXPECT_EQ(c.remove ? parent.Delete(false) : parent.Update(), LevelInform);
    // No retry is offered: the delete never began.
    EXPECT_EQ(newTitles(shown), std::vector<std::string>{"Transaction cancelled"});
    // USELOGOUT stays 1: unlike NotSupported, these failures do not turn transactions off.
    EXPECT_EQ(parent.USELOGOUT, 1);
    // Ends the transaction this test started, before the rows are read.
    rt::rollback();
    EXPECT_EQ(parentCodes(), (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(childParents(), (std::vector<std::string>{"10", "10", "20"}));
    parent.Close();
    parent.Kill();
  }
}

TEST_P(RelationManagerTest, AFailedDeleteIsOfferedAgainUntilTheUserDeclines) {
  refuseDeletingLocked();
  struct Case {
    std::vector<unsigned> answers;  // to "Record Delete Error"
  };
  // A single No gives one attempt; Yes then No gives two, each showing a pair of messages.
  for (const Case& c : {Case{{rt::ButtonNo}}, Case{{rt::ButtonYes, rt::ButtonNo}}}) {
    SCOPED_TRACE(c.answers.size());
    // Renames a "locked" parent left by the previous case, so that clearTables is not refused by
    // the trigger.
    sql("UPDATE " + tableName("dbo.TParent") + " SET \"PName\" = 'free'");  // deletable again
    clearTables();
    const std::int32_t locked = addFamilyParent(10, "locked");
    addFamilyChild(10, 1, "anne");
    Family f(errors, NoAction, Cascade, NoAction, NoAction);
    loadParent(f, locked);
    const std::size_t shown = screen.messages().size();
    std::vector<std::string> expected;
    for (unsigned answer : c.answers) {
      screen.answerNextMessage(rt::ButtonOk);
      screen.answerNextMessage(answer);
      expected.insert(expected.end(), {"Record was not deleted", "Record Delete Error"});
    }
    EXPECT_EQ(f.parentRelations.Delete(false), LevelInform);
    EXPECT_EQ(newTitles(shown), expected);
    // Each attempt's cascade was rolled back with it.
    EXPECT_EQ(parentCodes(), std::vector<std::string>{"10"});
    EXPECT_EQ(childParents(), std::vector<std::string>{"10"});
    EXPECT_FALSE(rt::inTransaction());
    f.parentRelations.Close();
  }
}

TEST_P(RelationManagerTest, ARecordDeletedElsewhereEndsTheDeleteWithoutTouchingItsChildren) {
  seed();
  Family f(errors, NoAction, Clear, NoAction, NoAction);
  loadParent(f, dad);
  rt::test::Station other(7);
  other.run([&] {
    // Another station removes dad, so the delete finds its record gone.
    sql("DELETE FROM " + tableName("dbo.TParent") + " WHERE \"PId\" = " + std::to_string(dad));
  });
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(f.parentRelations.Delete(false), LevelInform);
  EXPECT_EQ(titles(), std::vector<std::string>{"Record was not deleted"});  // and no retry question
  // The Clear mode would have zeroed these codes, so unchanged rows show the children were never
  // touched.
  EXPECT_EQ(childParents(), (std::vector<std::string>{"10", "10", "20"}));
  EXPECT_FALSE(rt::inTransaction());
  f.parentRelations.Close();
}

TEST_P(RelationManagerTest, OpenAndCloseVisitEachRelatedFileOnceAndBalance) {
  Family f(errors, NoAction, NoAction, NoAction, NoAction);
  ASSERT_EQ(f.childRelations.Open(), LevelSilent);
  // Opening the child's relations marks the child, parent and grandchild managers opened once
  // each.
  EXPECT_EQ(f.child.SelectThread().OPENED, 1);
  EXPECT_EQ(f.parent.SelectThread().OPENED, 1);
  EXPECT_EQ(f.grand.SelectThread().OPENED, 1);
  EXPECT_TRUE(f.childFile.isOpen());    // its own file is opened at once
  EXPECT_FALSE(f.parentFile.isOpen());  // related files only when used
  f.childRelations.Close();
  // Close brings every count back to 0, so each related file was visited exactly once.
  EXPECT_EQ(f.child.SelectThread().OPENED, 0);
  EXPECT_EQ(f.parent.SelectThread().OPENED, 0);
  EXPECT_EQ(f.grand.SelectThread().OPENED, 0);
  EXPECT_FALSE(f.childFile.isOpen());
}

TEST_P(RelationManagerTest, LinkingFieldsAreListedFromEitherSide) {
  Family f(errors, NoAction, NoAction, NoAction, NoAction);
  BufferedPairs fromParent, fromChild;
  fromParent.Init();
  fromChild.Init();
  f.parentRelations.ListLinkingFields(f.childRelations, fromParent);
  f.childRelations.ListLinkingFields(f.parentRelations, fromChild);
  // Distinct values, 4 and 9, tell the two sides of each pair apart.
  field(f.parentRecord, "PAR:CODE").set(4);
  field(f.childRecord, "CHD:PARENT").set(9);
  ASSERT_EQ(fromParent.Count(), 1u);
  ASSERT_EQ(fromChild.Count(), 1u);
  // Left is the other file's field, right this file's.
  EXPECT_EQ((*fromParent.LIST)[0].LEFT.get(), rt::Value(9));
  EXPECT_EQ((*fromParent.LIST)[0].RIGHT.get(), rt::Value(4));
  EXPECT_EQ((*fromChild.LIST)[0].LEFT.get(), rt::Value(4));
  EXPECT_EQ((*fromChild.LIST)[0].RIGHT.get(), rt::Value(9));
}

// Each test runs once per backend, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, RelationManagerTest, ::testing::ValuesIn(rt::test::allBackends()),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
