// The whole program on the headless screen over both backends: the frame
// opens with a parent browse; parents are inserted, changed and deleted
// through the parent form, whose "child" tab maintains the parent's
// children through the child form; the database numbers every new record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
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

// Makes a database file one the program may only read, for as long as it
// lives: taken away the right to write it, or, for root, who may write any
// file, made immutable.
class ReadOnlyFile {
 public:
  // For a non-root effective user the owner's write bit is removed and done_ is set at once,
  // because std::filesystem::permissions without an error_code throws on failure instead of
  // returning. Root can write a file whatever its mode bits say, so it gets the immutable inode
  // flag instead, and done_ records whether setting that flag worked.
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
      done_ = true;
      return;
    }
    done_ = setImmutable(true);
  }
  // Reverses only what the constructor achieved, so an immutable flag that could not be set is not
  // cleared. The same geteuid test picks the matching reversal: the write bit is given back, or
  // the immutable flag is cleared.
  ~ReadOnlyFile() {
    if (!done_) return;
    if (::geteuid() != 0)
      std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    else
      setImmutable(false);
  }
  // Copying is deleted so that one object alone owns the change; a copy would undo it a second
  // time, or undo it while the other still relies on the file being read-only.
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  // Tells the caller whether the file really became read-only. Only the root path can report
  // false, when the file cannot be opened or the flag ioctls fail.
  bool done() const { return done_; }

 private:
  // Reads the inode flags, sets or clears only the immutable bit, and writes the whole set back,
  // so every other flag on the file keeps its value. Returns false when the file cannot be opened.
  bool setImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    // When reading the flags fails, ok is false and the && below skips the write, so a made-up
    // flag word is never stored on the file.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    // The descriptor is closed on every path after a successful open, before the result is
    // reported.
    return ok;
  }

  std::string path_;
  // While false, the destructor leaves the file as it found it.
  bool done_ = false;
};

// Each test runs once per backend, as the instantiation at the end of the file sets up. The
// helpers below read the tables directly, apart from the program, so the tests can check what was
// really stored.
class ApplicationTest : public ProgramTest {
 protected:
  void TearDown() override {
    // An immutable file cannot be removed even by root, so the flag or the write bit has to be
    // restored before the fixture's own teardown runs.
    readOnly_.reset();  // before the fixture removes the file
    ProgramTest::TearDown();
  }
  // The test database becomes one the program may only read: the SQLite
  // file read-only, on PostgreSQL a role that may only read the tables.
  void makeDatabaseReadOnly() {
    // The empty name asks for the current test database; on SQLite its location is the file path,
    // and on PostgreSQL it is a connection string that gets the reader role added.
    rt::DatabaseTarget target = rt::resolveDatabase("");
    if (postgres()) {
      // The DO block ignores duplicate_object, so creating the role does not fail when it already
      // exists on the server.
      sql("DO $$ BEGIN CREATE ROLE tarsk_reader LOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
      sql("GRANT USAGE ON SCHEMA dbo TO tarsk_reader");
      sql("GRANT SELECT ON ALL TABLES IN SCHEMA dbo TO tarsk_reader");
      // The user goes in as one more query parameter, joined with '?' when the location has none
      // yet and with '&' otherwise: for example "db" becomes "db?user=tarsk_reader", while
      // "db?a=1" becomes "db?a=1&user=tarsk_reader".
      target.location += (target.location.find('?') == std::string::npos ? "?" : "&") + std::string("user=tarsk_reader");
      // This thread's open connections were made as the full user, so they are closed before the
      // override; the next ones then connect as the reader.
      rt::closeThreadConnections();
      rt::overrideDatabase(target);
    } else {
      // Connections are closed before the file's mode changes, so none of them keeps a handle it
      // opened while the file could still be written.
      rt::closeThreadConnections();
      readOnly_ = std::make_unique<ReadOnlyFile>(target.location);
      // Stops here, naming the file, when root's immutable flag could not be set on this
      // filesystem.
      ASSERT_TRUE(readOnly_->done()) << "cannot make " << target.location << " read-only here";
    }
  }

  // One "name:SysId" string per parent in SysId order, which is also the order they were numbered
  // in. A row the database numbered but the user has not named yet reads ":" followed by its
  // number.
  std::vector<std::string> parentRows() {
    return column("SELECT \"ParName\" || ':' || CAST(\"SysId\" AS TEXT) FROM " + tableName("dbo.Parent") +
                  " ORDER BY \"SysId\"");
  }
  // One "name:parent id" string per child, in the child's own id order. This differs from the
  // form's child list, which sorts by name.
  std::vector<std::string> childRows() {
    return column("SELECT \"ChiName\" || ':' || CAST(\"ParSysid\" AS TEXT) FROM " + tableName("dbo.child") +
                  " ORDER BY \"Sysid\"");
  }
  // Runs another station, a process of its own, that renames the parent on
  // its browse's first row; its exit code (0: saved without a message).
  static int runStation(const std::string& newName) { return runOtherStation(TARSK_TEST_STATION, {newName}); }
  // The titles of every message box shown so far, in the order they appeared, so a test can check
  // which refusals came and how often.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& m : screen.messages()) out.push_back(m.title);
    return out;
  }

 private:
  // Set only on the SQLite backend; it stays null on PostgreSQL, so resetting it in TearDown does
  // nothing there.
  std::unique_ptr<ReadOnlyFile> readOnly_;
};

// With no records, the browse opens inside the frame as an MDI child. Change and Delete start
// disabled because there is no row to act on, and Insert starts enabled.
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
  // The form shows the new number in its id entry, and the table already holds that row with an
  // empty name before anything is typed.
  int form = screen.window("Adding a FILE_Parent Record");
  const std::string number = screen.text(form, pf::IdEntry);
  EXPECT_THAT(parentRows(), ElementsAre(":" + number));
  EXPECT_NE(number, "0");
  EXPECT_EQ(screen.focus(form), pf::NameEntry);
  // Tab 2 is the child tab, and a parent that was only just numbered has no children. The name is
  // typed after going back to tab 1.
  screen.chooseTab(form, pf::Sheet, 2);
  EXPECT_THAT(screen.listRows(form, pf::ChildList), IsEmpty());
  screen.chooseTab(form, pf::Sheet, 1);
  screen.type(form, pf::NameEntry, "Ann");
  screen.press(form, pf::Ok);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Ann:" + number));
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Ann"));
  // The browse's column 1 shows the number the database gave.
  EXPECT_THAT(listColumn(b, parent_browse::List, 1), ElementsAre(number));

  // Change it, adding two children with the same name on its child tab.
  screen.press(b, parent_browse::Change);
  form = screen.window("Changing a FILE_Parent Record");
  screen.chooseTab(form, pf::Sheet, 2);
  // The same child name is inserted twice, and both rows are stored, so names need not be unique.
  for (int i = 0; i < 2; ++i) {
    screen.press(form, pf::Insert);
    int childForm = screen.window("Record Will Be Added");
    // The child form comes with the parent's number already filled in, and with a number of its
    // own from the database.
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
  // The form's list sorts by name, so "kate" comes first while childRows keeps id order. Choosing
  // row 2 next therefore picks the first child, "kid", for deletion.
  EXPECT_THAT(listColumn(form, pf::ChildList), ElementsAre("kate", "kid"));
  screen.chooseRow(form, pf::ChildList, 2);
  // The answer is queued before the press, because the confirmation box appears while the press is
  // still being handled.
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
  // The parent's row is gone, but the child keeps the deleted parent's number.
  EXPECT_THAT(childRows(), ElementsAre("kate:" + number));
  EXPECT_THAT(screen.listRows(b, parent_browse::List), IsEmpty());
}

TEST_P(ApplicationTest, CancellingAnInsertRemovesTheNumberedRowAgain) {
  start();
  screen.press(browse(), parent_browse::Insert);
  int form = screen.window("Adding a FILE_Parent Record");
  // Pressing Insert has already stored a numbered row before any name is typed; pressing Cancel
  // has to take that row back out.
  EXPECT_EQ(parentRows().size(), 1u);
  screen.press(form, parent_form::Cancel);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), IsEmpty());
  EXPECT_THAT(screen.listRows(browse(), parent_browse::List), IsEmpty());
}

TEST_P(ApplicationTest, CancellingAnInsertTakesTheChildrenAddedUnderItAlong) {
  openFile(parents);
  const std::string kept = std::to_string(addParent("Ann"));
  openFile(children);
  // Ann and her child exist before the program starts. They show that cancelling an insert removes
  // only the new parent's rows.
  addChild(std::stoi(kept), "kid");
  parents.close();
  children.close();
  start();
  namespace pf = parent_form;
  screen.press(browse(), parent_browse::Insert);
  const int form = screen.window("Adding a FILE_Parent Record");
  const std::string number = screen.text(form, pf::IdEntry);
  screen.type(form, pf::NameEntry, "Bea");
  screen.chooseTab(form, pf::Sheet, 2);
  screen.press(form, pf::Insert);
  const int childForm = screen.window("Record Will Be Added");
  screen.type(childForm, child_form::NameEntry, "bea's");
  screen.press(childForm, child_form::Ok);
  EXPECT_THAT(childRows(), ElementsAre("kid:" + kept, "bea's:" + number));

  // Answering No to the single "Save Record" question throws away the new parent and the child
  // added under it, and leaves the rows that were there before untouched.
  screen.answerNextMessage(rt::ButtonNo);  // to "Save Record"
  screen.press(form, pf::Cancel);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Ann:" + kept));
  EXPECT_THAT(childRows(), ElementsAre("kid:" + kept));
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Save Record");
}

TEST_P(ApplicationTest, TheNumbersTheDatabaseGaveAreShownButNeitherTypedNorRecalledOver) {
  openFile(parents);
  const std::string ann = std::to_string(addParent("Ann"));
  const std::string bob = std::to_string(addParent("Bob"));
  openFile(children);
  const std::string kid = std::to_string(addChild(std::stoi(bob), "kid"));
  parents.close();
  children.close();
  start();
  namespace pf = parent_form;
  const int b = browse();
  // Ann's form completed unchanged: hers are the values the key recalls.
  screen.press(b, parent_browse::Change);
  screen.press(screen.window("Changing a FILE_Parent Record"), pf::Ok);

  screen.chooseRow(b, parent_browse::List, 2);
  screen.press(b, parent_browse::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  // The id entry is read-only: typed text and the CtrlQuote recall both leave Bob's number in
  // place. The child form's id entry behaves the same way.
  EXPECT_TRUE(screen.control(form, pf::IdEntry)->readOnly);
  screen.type(form, pf::IdEntry, "999");
  EXPECT_EQ(screen.text(form, pf::IdEntry), bob);
  screen.key(form, pf::IdEntry, rt::key::CtrlQuote);
  EXPECT_EQ(screen.text(form, pf::IdEntry), bob);
  screen.chooseTab(form, pf::Sheet, 2);
  screen.press(form, pf::Change);
  const int childForm = screen.window("Record Will Be Changed");
  screen.type(childForm, child_form::IdEntry, "999");
  EXPECT_EQ(screen.text(childForm, child_form::IdEntry), kid);
  screen.type(childForm, child_form::NameEntry, "kim");
  screen.press(childForm, child_form::Ok);
  screen.chooseTab(form, pf::Sheet, 1);
  screen.type(form, pf::NameEntry, "Bea");
  screen.press(form, pf::Ok);

  EXPECT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
  EXPECT_THAT(parentRows(), ElementsAre("Ann:" + ann, "Bea:" + bob));
  EXPECT_THAT(childRows(), ElementsAre("kim:" + bob));
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Ann", "Bea"));
  // After the save, the browse's selection stays on row 2, Bea's row.
  EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 2);
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(ApplicationTest, AfterAFormClosesTheListThatAskedForItHasTheKeyboardOnItsRow) {
  openFile(parents);
  for (const char* name : {"Ann", "Bob", "Cid"}) addParent(name);
  parents.close();
  start();
  const int b = browse();
  namespace pf = parent_form;
  // Each case opens the form on row 2 in a different way and closes it with a different button.
  // Both must leave the keyboard on the list's row 2.
  struct Case {
    const char* name;
    std::function<void()> ask;  // opens the form on the second row
    int button;                 // that closes it
  };
  const Case cases[] = {
      {"Change key, OK", [&] { screen.key(b, parent_browse::List, rt::key::CtrlEnter); }, pf::Ok},
      {"Change button, Cancel", [&] { screen.press(b, parent_browse::Change); }, pf::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen.chooseRow(b, parent_browse::List, 2);
    c.ask();
    const int form = screen.window("Changing a FILE_Parent Record");
    // A focus of 0 means no control of the browse has the keyboard while the form is open.
    EXPECT_EQ(screen.focus(b), 0) << "the form has the keyboard";
    screen.press(form, c.button);
    EXPECT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
    EXPECT_EQ(screen.focus(b), parent_browse::List);
    EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 2);
    // The keys go where the screen shows the focus.
    screen.key(b, screen.focus(b), rt::key::Down);
    EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 3);
    screen.key(b, screen.focus(b), rt::key::Up);
  }
}

TEST_P(ApplicationTest, ADatabaseTheUserMayOnlyReadIsBrowsedAndEachRefusalIsToldOnce) {
  openFile(parents);
  const std::string id = std::to_string(addParent("Ann"));
  parents.close();
  makeDatabaseReadOnly();
  // One word at the start for each table, as it is opened.
  screen.answerNextMessage(rt::ButtonOk);
  screen.answerNextMessage(rt::ButtonOk);
  start();
  EXPECT_THAT(titles(), ElementsAre("Access Denied", "Access Denied"));
  const int b = browse();
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Ann"));

  // Insert: the record cannot be numbered, so no form opens.
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(b, parent_browse::Insert);
  EXPECT_FALSE(screen.findWindow("Adding a FILE_Parent Record"));
  EXPECT_THAT(titles(), ElementsAre("Access Denied", "Access Denied", "Record Insert Error"));

  // Change: the save is refused once, and the form stays with the change.
  screen.press(b, parent_browse::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  screen.type(form, parent_form::NameEntry, "Bea");
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(form, parent_form::Ok);
  // The failed save adds one "Record was not updated" message, and the typed "Bea" stays in the
  // form.
  EXPECT_THAT(titles(), ElementsAre("Access Denied", "Access Denied", "Record Insert Error", "Record was not updated"));
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "Bea");
  screen.answerNextMessage(rt::ButtonNo);  // to "Save Record"
  screen.press(form, parent_form::Cancel);
  EXPECT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));

  // Delete: refused once, without an offer to try again.
  const std::size_t before = titles().size();
  screen.answerNextMessage(rt::ButtonYes);
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(b, parent_browse::Delete);
  const auto all = titles();
  EXPECT_THAT(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
              ElementsAre("Confirm Delete", "Record was not deleted"));
  EXPECT_THAT(listColumn(b, parent_browse::List), ElementsAre("Ann"));
  EXPECT_THAT(parentRows(), ElementsAre("Ann:" + id));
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
  // A new form starts with an empty name, and CtrlQuote brings back "Ann" from the record
  // completed last.
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "");
  screen.key(form, parent_form::NameEntry, rt::key::CtrlQuote);
  EXPECT_EQ(screen.text(form, parent_form::NameEntry), "Ann");
  screen.press(form, parent_form::Ok);
  EXPECT_EQ(parentRows().size(), 2u);
  // Only the name part is compared, because the second row's number is not known to the test.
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
  // Thirty parents are more than the list shows at once, so it has something to scroll.
  for (int i = 1; i <= 30; ++i) addParent("p" + std::to_string(i));
  parents.close();
  start();
  const int first = browse();
  screen.chooseMenu(screen.window("Application"), ItemBrowseParents);
  std::vector<int> browses;
  for (int w : screen.openWindows())
    if (screen.title(w) == BrowseTitle) browses.push_back(w);
  ASSERT_EQ(browses.size(), 2u);
  // The frame now holds two browses with the same title; the one that is not first is the new one.
  const int second = browses[0] == first ? browses[1] : browses[0];
  // rows is how many rows the list shows at once. Paging down once puts row rows+1 at the top:
  // with 12 rows shown, p13 comes first.
  const std::size_t rows = screen.listRows(first, parent_browse::List).size();
  ASSERT_GT(rows, 0u);

  screen.activate(second);
  // Only the active browse, the second, moves to its end; the first still starts at p1.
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

  // The other process renames Ann to Bea while this form is still open with the old name, and
  // exits with 0 when it saved without a message.
  ASSERT_EQ(runStation("Bea"), 0);
  EXPECT_THAT(parentRows(), ElementsAre("Bea:" + id));

  screen.type(form, parent_form::NameEntry, "Amy");
  // The answer is for the "Record Was Not Updated" box, which is the only message the stale save
  // shows.
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(form, parent_form::Ok);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Record Was Not Updated");
  // The form stays open and shows what the other station stored.
  ASSERT_TRUE(screen.findWindow("Changing a FILE_Parent Record"));
  // The form now shows Bea, what the other station stored, in place of the typed Amy.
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
  // With the child tab shown, TbInsert opens the child form.
  screen.press(frame, TbInsert);
  ASSERT_TRUE(screen.findWindow("Record Will Be Added"));
  screen.press(screen.window("Record Will Be Added"), child_form::Cancel);
  EXPECT_FALSE(screen.findWindow("Record Will Be Added"));

  screen.chooseTab(form, parent_form::Sheet, 1);
  // Back on tab 1, the same button inserts a parent instead. Cancelling that insert leaves no new
  // rows and no messages.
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
  // Answer 0 closes the popup that comes next without choosing anything.
  screen.answerNextPopup(0);
  screen.rightClick(b, parent_browse::List, 1);
  ASSERT_EQ(screen.popups().size(), 1u);
  screen.press(screen.window("Application"), TbDown);
  // TbDown moves the selection from row 1 to row 2, and TbBottom moves it to row 3, the last row.
  // The popup count stays at one, so neither move opened the menu again.
  EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 2);
  screen.press(screen.window("Application"), TbBottom);
  EXPECT_EQ(screen.control(b, parent_browse::List)->selected, 3);
  EXPECT_EQ(screen.popups().size(), 1u);
}

// Every test runs once on SQLite and once on PostgreSQL, and backendName gives each run the name
// of its backend.
INSTANTIATE_TEST_SUITE_P(Backends, ApplicationTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
