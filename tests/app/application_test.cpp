// The whole program on the headless screen over both backends: the frame
// opens with a parent browse; parents are inserted, changed and deleted
// through the parent form, whose "child" tab maintains the parent's
// children through the child form; the database numbers every new record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "framework/services/toolbar_buttons.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"
#include "tests/app/program_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ApplicationTest : public ProgramTest {
 protected:
  std::vector<std::string> parentRows() {
    return column("SELECT \"ParName\" || ':' || CAST(\"SysId\" AS TEXT) FROM " + tableName("dbo.Parent") +
                  " ORDER BY \"SysId\"");
  }
  std::vector<std::string> childRows() {
    return column("SELECT \"ChiName\" || ':' || CAST(\"ParSysid\" AS TEXT) FROM " + tableName("dbo.child") +
                  " ORDER BY \"Sysid\"");
  }
  // Runs another station, a process of its own, that renames the parent on
  // its browse's first row; its exit code (0: saved without a message).
  static int runStation(const std::string& newName) { return runOtherStation(TARSK_TEST_STATION, {newName}); }
};

TEST_P(ApplicationTest, TheFrameOpensWithAnEmptyParentBrowse) {
  start();
  ASSERT_TRUE(screen.findWindow("Application"));
  const int b = browse();
  EXPECT_EQ(screen.windowState(b)->kind, rt::WindowKind::MdiChild);
  EXPECT_THAT(screen.listRows(b, parent_browse::List), IsEmpty());
  EXPECT_TRUE(screen.disabled(b, parent_browse::Change));
  EXPECT_TRUE(screen.disabled(b, parent_browse::Delete));
  EXPECT_FALSE(screen.disabled(b, parent_browse::Insert));
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(ApplicationTest, AParentAndItsChildrenAreInsertedChangedAndDeleted) {
  start();
  const int b = browse();
  namespace pf = parent_form;
  namespace cf = child_form;

  // Insert a parent: the database numbers it before the form opens.
  screen.press(b, parent_browse::Insert);
  int form = screen.window("Adding a FILE_Parent Record");
  const std::string number = screen.text(form, pf::IdEntry);
  EXPECT_THAT(parentRows(), ElementsAre(":" + number));
  EXPECT_NE(number, "0");
  EXPECT_EQ(screen.focus(form), pf::NameEntry);
  screen.chooseTab(form, pf::Sheet, 2);
  EXPECT_THAT(screen.listRows(form, pf::ChildList), IsEmpty());
  screen.chooseTab(form, pf::Sheet, 1);
  screen.type(form, pf::NameEntry, "Ann");
  screen.press(form, pf::Ok);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Ann:" + number));
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Ann"));
  EXPECT_THAT(listColumn(b, parent_browse::List, 1), ElementsAre(number));

  // Change it, adding two children with the same name on its child tab.
  screen.press(b, parent_browse::Change);
  form = screen.window("Changing a FILE_Parent Record");
  screen.chooseTab(form, pf::Sheet, 2);
  for (int i = 0; i < 2; ++i) {
    screen.press(form, pf::Insert);
    int childForm = screen.window("Record Will Be Added");
    EXPECT_EQ(screen.text(childForm, cf::ParentEntry), number);
    EXPECT_NE(screen.text(childForm, cf::IdEntry), "0");
    screen.type(childForm, cf::NameEntry, "kid");
    screen.press(childForm, cf::Ok);
    EXPECT_FALSE(screen.findWindow("Record Will Be Added"));
  }
  EXPECT_THAT(childRows(), ElementsAre("kid:" + number, "kid:" + number));
  EXPECT_THAT(listColumn(form, pf::ChildList), ElementsAre("kid", "kid"));

  // Change the second child, then delete the first.
  screen.chooseRow(form, pf::ChildList, 2);
  screen.press(form, pf::Change);
  int childForm = screen.window("Record Will Be Changed");
  screen.type(childForm, cf::NameEntry, "kate");
  screen.press(childForm, cf::Ok);
  EXPECT_THAT(childRows(), ElementsAre("kid:" + number, "kate:" + number));
  EXPECT_THAT(listColumn(form, pf::ChildList), ElementsAre("kate", "kid"));
  screen.chooseRow(form, pf::ChildList, 2);
  screen.answerNextMessage(rt::ButtonYes);
  screen.press(form, pf::Delete);
  EXPECT_THAT(childRows(), ElementsAre("kate:" + number));
  EXPECT_THAT(listColumn(form, pf::ChildList), ElementsAre("kate"));

  // The parent's new name is saved with OK.
  screen.chooseTab(form, pf::Sheet, 1);
  screen.type(form, pf::NameEntry, "Anna");
  screen.press(form, pf::Ok);
  EXPECT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Anna:" + number));
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Anna"));

  // Deleting the parent asks first and opens no form; its relation leaves
  // the children alone.
  screen.answerNextMessage(rt::ButtonYes);
  screen.press(b, parent_browse::Delete);
  EXPECT_THAT(parentRows(), IsEmpty());
  EXPECT_THAT(childRows(), ElementsAre("kate:" + number));
  EXPECT_THAT(screen.listRows(b, parent_browse::List), IsEmpty());
}

TEST_P(ApplicationTest, CancellingAnInsertRemovesTheNumberedRowAgain) {
  start();
  screen.press(browse(), parent_browse::Insert);
  int form = screen.window("Adding a FILE_Parent Record");
  EXPECT_EQ(parentRows().size(), 1u);
  screen.press(form, parent_form::Cancel);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), IsEmpty());
  EXPECT_THAT(screen.listRows(browse(), parent_browse::List), IsEmpty());
}

TEST_P(ApplicationTest, ThePreviousValueKeyRecallsTheLastCompletedRecord) {
  start();
  const int b = browse();
  screen.press(b, parent_browse::Insert);
  int form = screen.window("Adding a FILE_Parent Record");
  screen.type(form, parent_form::NameEntry, "Ann");
  screen.press(form, parent_form::Ok);
  screen.press(b, parent_browse::Insert);
  form = screen.window("Adding a FILE_Parent Record");
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "");
  screen.key(form, parent_form::NameEntry, rt::key::CtrlQuote);
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "Ann");
  screen.press(form, parent_form::Ok);
  EXPECT_EQ(parentRows().size(), 2u);
  EXPECT_EQ(parentRows()[1].substr(0, 4), "Ann:");
}

TEST_P(ApplicationTest, TheChildFormsPreviousValueKeyRecallsTheChildCompletedLast) {
  openFile(parents);
  addParent("Ann");
  parents.close();
  start();
  screen.press(browse(), parent_browse::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  screen.chooseTab(form, parent_form::Sheet, 2);
  screen.press(form, parent_form::Insert);
  int childForm = screen.window("Record Will Be Added");
  screen.type(childForm, child_form::NameEntry, "kid");
  screen.press(childForm, child_form::Ok);
  screen.press(form, parent_form::Insert);
  childForm = screen.window("Record Will Be Added");
  EXPECT_EQ(screen.text(childForm, child_form::NameEntry), "");
  screen.key(childForm, child_form::NameEntry, rt::key::CtrlQuote);
  EXPECT_EQ(screen.text(childForm, child_form::NameEntry), "kid");
  screen.press(childForm, child_form::Ok);
  EXPECT_THAT(listColumn(form, parent_form::ChildList), ElementsAre("kid", "kid"));
  screen.press(form, parent_form::Cancel);
}

TEST_P(ApplicationTest, TwoBrowsesScrollIndependentlyAndTheToolbarMovesTheActiveOne) {
  openFile(parents);
  for (int i = 1; i <= 30; ++i) addParent("p" + std::to_string(i));
  parents.close();
  start();
  const int first = browse();
  screen.chooseMenu(screen.window("Application"), ItemBrowseParents);
  std::vector<int> browses;
  for (int w : screen.openWindows())
    if (screen.title(w) == BrowseTitle) browses.push_back(w);
  ASSERT_EQ(browses.size(), 2u);
  const int second = browses[0] == first ? browses[1] : browses[0];
  const std::size_t rows = screen.listRows(first, parent_browse::List).size();
  ASSERT_GT(rows, 0u);

  screen.activate(second);
  screen.press(screen.window("Application"), TbBottom);  // the frame relays it to the active browse
  EXPECT_EQ(listColumn(second, parent_browse::List).back(), "p30");
  EXPECT_EQ(listColumn(first, parent_browse::List).front(), "p1");
  screen.activate(first);
  screen.key(first, parent_browse::List, rt::key::PgDn);
  EXPECT_EQ(listColumn(first, parent_browse::List).front(), "p" + std::to_string(rows + 1));
  EXPECT_EQ(listColumn(second, parent_browse::List).back(), "p30");
}

TEST_P(ApplicationTest, AChangeAnotherStationSavedMeanwhileIsReportedAndNothingIsLost) {
  openFile(parents);
  const std::string id = std::to_string(addParent("Ann"));
  parents.close();
  start();
  screen.press(browse(), parent_browse::Change);
  const int form = screen.window("Changing a FILE_Parent Record");

  ASSERT_EQ(runStation("Bea"), 0);
  EXPECT_THAT(parentRows(), ElementsAre("Bea:" + id));

  screen.type(form, parent_form::NameEntry, "Amy");
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(form, parent_form::Ok);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Record Was Not Updated");
  // The form stays open and shows what the other station stored.
  ASSERT_TRUE(screen.findWindow("Changing a FILE_Parent Record"));
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "Bea");
  EXPECT_THAT(parentRows(), ElementsAre("Bea:" + id));

  // Saved again, with the other station's version seen, the change lands.
  screen.type(form, parent_form::NameEntry, "Amy");
  screen.press(form, parent_form::Ok);
  EXPECT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Amy:" + id));
  EXPECT_THAT(listColumn(browse(), parent_browse::List), ElementsAre("Amy"));
}

// The parent form's child list lies on its "child" tab: the frame's toolbar
// acts for the form while the "General" tab is shown, and for the list
// while the list is.
TEST_P(ApplicationTest, TheToolbarActsForTheChildListOnlyWhileItIsShown) {
  openFile(parents);
  const std::string ann = std::to_string(addParent("Ann"));
  const std::string bob = std::to_string(addParent("Bob"));
  parents.close();
  start();
  const int frame = screen.window("Application");
  screen.press(browse(), parent_browse::Change);
  int form = screen.window("Changing a FILE_Parent Record");
  screen.type(form, parent_form::NameEntry, "Amy");
  // Down saves the form and goes on to the next parent.
  screen.press(frame, TbDown);
  EXPECT_THAT(parentRows(), ElementsAre("Amy:" + ann, "Bob:" + bob));
  form = screen.window("Changing a FILE_Parent Record");
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "Bob");

  screen.chooseTab(form, parent_form::Sheet, 2);
  screen.press(frame, TbInsert);
  ASSERT_TRUE(screen.findWindow("Record Will Be Added"));
  screen.press(screen.window("Record Will Be Added"), child_form::Cancel);
  EXPECT_FALSE(screen.findWindow("Record Will Be Added"));

  screen.chooseTab(form, parent_form::Sheet, 1);
  screen.press(frame, TbInsert);
  EXPECT_FALSE(screen.findWindow("Record Will Be Added"));
  ASSERT_TRUE(screen.findWindow("Adding a FILE_Parent Record"));
  screen.press(screen.window("Adding a FILE_Parent Record"), parent_form::Cancel);
  EXPECT_THAT(childRows(), IsEmpty());
  EXPECT_THAT(parentRows(), ElementsAre("Amy:" + ann, "Bob:" + bob));
  EXPECT_THAT(screen.messages(), IsEmpty());
}

// A popup menu dismissed without a choice leaves nothing behind: the
// frame's toolbar moving the browse afterwards opens no menu by itself.
TEST_P(ApplicationTest, ADismissedPopupMenuDoesNotOpenAgainByItself) {
  openFile(parents);
  for (const char* name : {"Ann", "Bob", "Cid"}) addParent(name);
  parents.close();
  start();
  const int b = browse();
  screen.answerNextPopup(0);
  screen.rightClick(b, parent_browse::List, 1);
  ASSERT_EQ(screen.popups().size(), 1u);
  screen.press(screen.window("Application"), TbDown);
  EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 2);
  screen.press(screen.window("Application"), TbBottom);
  EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 3);
  EXPECT_EQ(screen.popups().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApplicationTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
