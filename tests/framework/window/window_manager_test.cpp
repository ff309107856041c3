// The window procedure on the headless screen, with a small form over the
// family child table: insert, change and delete through their completions,
// questions and retries, insert-another, cancelling, history recall, and the
// reset rules of a window with a browse list.
#include "framework/window/window_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "child_form.h"
#include "runtime/core/threads.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/event.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace fwtest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the child form on each backend with a fresh family whose four relations all restrict.
class WindowManagerTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // A skipped or failed base set-up leaves the family unbuilt; TearDown then resets an empty
    // pointer.
    if (IsSkipped() || HasFatalFailure()) return;
    family = std::make_unique<Family>(errors, RelationManager::ModeRestrict, RelationManager::ModeRestrict,
                                      RelationManager::ModeRestrict, RelationManager::ModeRestrict);
    // The child's number is given when a new record is primed: the row is stored at once.
    (*family->child.KEYS)[ChildPK].AUTOINC = 1;
    family->child.HASAUTOINC = 1;
    history.fill(std::byte{' '});
  }
  void TearDown() override {
    // Waiting first lets the form thread finish with the family before it is destroyed.
    screen.waitIdle();
    family.reset();
    DataTest::TearDown();
  }

  // Runs the form on a 4GL thread of its own, as a browse calls it: the
  // record to change or delete is read first, a new one is primed.
  void startForm(ChildFormOptions options, std::int32_t childId = 0) {
    // Reset so that checks read -1 until the thread stores the form's answer.
    response = -1;
    rt::startThread([this, options, childId](std::string_view) {
      family->childRelations.Open(false);  // as the calling browse has them
      family->child.UseFile(2);
      if (options.request == InsertRecord) {
        field(family->childRecord, "CHD:PARENT").set(1);
        family->child.PrimeRecord(true);
      } else {
        // For change and delete, the record with childId is fetched through the primary key before
        // the form runs.
        field(family->childRecord, "CHD:ID").set(childId);
        family->child.Fetch(ChildPK);
      }
      ChildForm form(*family, errors, history, options);
      int r = form.Run();
      // The form's state is copied out before the form goes out of scope; response is stored last.
      opened = form.windowOpened;
      navigation = form.navigation;
      nameAfter = field(family->childRecord, "CHD:NAME").get().toText();
      family->childRelations.Close(false);
      response = r;
    });
    // Returns once the screen is idle, with the form waiting for input or, if Init ended it,
    // already finished.
    screen.waitIdle();
  }
  int form() { return screen.window("Child form"); }
  // Ordering by CId lists rows in the order they were numbered.
  std::vector<std::string> names() {
    return column("SELECT \"CName\" FROM " + tableName("dbo.TChild") + " ORDER BY \"CId\"");
  }

  std::unique_ptr<Family> family;
  std::array<std::byte, 22> history{};
  std::atomic<int> response{-1};
  std::atomic<bool> opened{false};
  std::atomic<int> navigation{0};
  std::string nameAfter;
};

TEST_P(WindowManagerTest, InsertStoresTheRecordAndClosesCompleted) {
  startForm({.request = InsertRecord});
  EXPECT_THAT(names(), ElementsAre(""));  // numbered and stored when primed
  int w = form();
  EXPECT_EQ(screen.focus(w), NameEntry);
  screen.type(w, NameEntry, "Ann");
  screen.type(w, CodeEntry, "7");
  screen.press(w, OkButton);
  EXPECT_FALSE(screen.findWindow("Child form"));
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_THAT(names(), ElementsAre("Ann"));
}

TEST_P(WindowManagerTest, CancellingAnUntouchedInsertRemovesTheNumberedRow) {
  startForm({.request = InsertRecord});
  ASSERT_EQ(names().size(), 1u);
  // Cancel on an insert nobody typed into removes the row stored at priming, and no question is
  // asked.
  screen.press(form(), CancelButton);
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_THAT(names(), IsEmpty());
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(WindowManagerTest, InsertAnotherThenCancelReturnsTheLastRecordAdded) {
  // With insertAction 4, OK asks whether to add another, so Yes is queued before the press.
  startForm({.request = InsertRecord, .insertAction = 4});
  int w = form();
  screen.type(w, NameEntry, "Ann");
  screen.type(w, CodeEntry, "7");
  screen.answerNextMessage(rt::ButtonYes);
  screen.press(w, OkButton);
  EXPECT_EQ(titles(), std::vector<std::string>{"Record Added"});
  // The form stays with a fresh record, already stored under its number.
  ASSERT_TRUE(screen.findWindow("Child form"));
  EXPECT_EQ(screen.text(w, NameEntry), "");
  EXPECT_THAT(names(), ElementsAre("Ann", ""));
  screen.press(w, CancelButton);
  // The result is Completed, not Cancelled, because a record was added before the cancel.
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_THAT(names(), ElementsAre("Ann"));
  // The name comes back as Ann padded with spaces to ten characters.
  EXPECT_EQ(nameAfter, "Ann       ");
}

TEST_P(WindowManagerTest, DeclinedAddAnotherClosesCompleted) {
  startForm({.request = InsertRecord, .insertAction = 4});
  int w = form();
  screen.type(w, NameEntry, "Ann");
  screen.answerNextMessage(rt::ButtonNo);
  screen.press(w, OkButton);
  EXPECT_FALSE(screen.findWindow("Child form"));
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_THAT(names(), ElementsAre("Ann"));
}

TEST_P(WindowManagerTest, ChangeSavesOnOk) {
  std::int32_t id = addFamilyChild(1, 1, "Ann");
  startForm({.request = ChangeRecord}, id);
  int w = form();
  EXPECT_EQ(screen.text(w, NameEntry), "Ann");
  screen.type(w, NameEntry, "Anne");
  screen.press(w, OkButton);
  EXPECT_EQ(response, RequestCompleted);
  EXPECT_THAT(names(), ElementsAre("Anne"));
}

TEST_P(WindowManagerTest, UnchangedChangeFormAnswersByToolbarAndNavigation) {
  struct Case {
    const char* name;
    bool toolbar;
    int press;
    int response;
  };
  // OK on an unchanged change form completes only with the toolbar on; without the toolbar, or
  // when TbDown sets a navigation, the form ends cancelled.
  const Case cases[] = {{"toolbar, no navigation", true, OkButton, RequestCompleted},
                        {"no toolbar", false, OkButton, RequestCancelled},
                        {"navigation pending", true, TbDown, RequestCancelled}};
  std::int32_t id = addFamilyChild(1, 1, "Ann");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startForm({.request = ChangeRecord, .toolbar = c.toolbar}, id);
    screen.press(form(), c.press);
    EXPECT_FALSE(screen.findWindow("Child form"));
    EXPECT_EQ(response, c.response);
    // The pressed toolbar button is left in navigation for the caller.
    if (c.press == TbDown) EXPECT_EQ(navigation, TbDown);
  }
  // None of the three sessions showed a message.
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(WindowManagerTest, ClosingWithChangesAsksAsTheCancelActionSays) {
  struct Case {
    const char* name;
    int cancelAction;
    std::vector<unsigned> answers;  // to the questions, one close each
    std::vector<std::string> titles;
    int response;                   // -1: still open after the answers
    const char* stored;
  };
  // Each answer is one close; 0 means no question is expected, so nothing is queued. A first
  // answer of Cancel or No keeps the form open, with focus back on the name.
  const Case cases[] = {
      {"save question, Cancel then No", 3, {rt::ButtonCancel, rt::ButtonNo}, {"Save Record", "Save Record"},
       RequestCancelled, "Ann"},
      {"save question, Yes saves", 3, {rt::ButtonYes}, {"Save Record"}, RequestCompleted, "Anne"},
      {"save without asking", 1, {0}, {}, RequestCompleted, "Anne"},
      {"changes will be lost, No then Yes", 0 + 2, {rt::ButtonNo, rt::ButtonYes},
       {"Changes will be lost!", "Changes will be lost!"}, RequestCancelled, "Ann"},
      {"no question at all", 0, {0}, {}, RequestCancelled, "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the table on each pass keeps names() to the one row this case works on.
    sql("DELETE FROM " + tableName("dbo.TChild"));
    std::int32_t id = addFamilyChild(1, 1, "Ann");
    std::size_t before = screen.messages().size();
    startForm({.request = ChangeRecord, .cancelAction = c.cancelAction}, id);
    int w = form();
    screen.type(w, NameEntry, "Anne");
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      if (c.answers[i] != 0) screen.answerNextMessage(c.answers[i]);
      screen.closeWindow(w);
      if (i + 1 < c.answers.size()) {
        ASSERT_TRUE(screen.findWindow("Child form"));
        EXPECT_EQ(screen.focus(w), NameEntry);
      }
    }
    EXPECT_FALSE(screen.findWindow("Child form"));
    EXPECT_EQ(response, c.response);
    EXPECT_THAT(names(), ElementsAre(c.stored));
    std::vector<std::string> shown;
    auto all = screen.messages();
    for (std::size_t i = before; i < all.size(); ++i) shown.push_back(all[i].title);
    EXPECT_EQ(shown, c.titles);
  }
}

TEST_P(WindowManagerTest, AFailedSaveOffersToTryAgainOrToCloseCancelled) {
  struct Case {
    const char* name;
    unsigned answer;  // to "Record Update Error"
    bool stillOpen;
  };
  // The new name clashes with Ann's under the same parent, so the save fails. The first message is
  // answered OK, and the second chooses between editing on and closing.
  for (Case c : {Case{"Cancel: go on editing", rt::ButtonCancel, true}, Case{"No: close", rt::ButtonNo, false}}) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM " + tableName("dbo.TChild"));
    addFamilyChild(1, 1, "Ann");
    std::int32_t bob = addFamilyChild(1, 2, "Bob");
    std::size_t before = screen.messages().size();
    startForm({.request = ChangeRecord}, bob);
    int w = form();
    screen.type(w, NameEntry, "Ann");  // taken under the same parent
    screen.answerNextMessage(rt::ButtonOk);
    screen.answerNextMessage(c.answer);
    screen.press(w, OkButton);
    std::vector<std::string> shown;
    for (std::size_t i = before; i < screen.messages().size(); ++i) shown.push_back(screen.messages()[i].title);
    // Nothing more is asked: an unexpected question would fail the test.
    EXPECT_EQ(shown, (std::vector<std::string>{"Record was not updated", "Record Update Error"}));
    if (!c.stillOpen) {
      EXPECT_FALSE(screen.findWindow("Child form"));
      EXPECT_EQ(response, RequestCancelled);
      EXPECT_THAT(names(), ElementsAre("Ann", "Bob"));
      // Ends a form left open by a failed expectation, so its thread is done before the family is
      // torn down.
      if (screen.findWindow("Child form")) {  // a form that did not close must end before its tables go
        screen.answerNextMessage(rt::ButtonNo);
        screen.closeWindow(w);
      }
      continue;
    }
    ASSERT_TRUE(screen.findWindow("Child form"));
    EXPECT_EQ(screen.focus(w), NameEntry);
    // After Cancel the form stays, and a name that is free then saves.
    screen.type(w, NameEntry, "Bobby");
    screen.press(w, OkButton);
    EXPECT_EQ(response, RequestCompleted);
    EXPECT_THAT(names(), ElementsAre("Ann", "Bobby"));
  }
}

TEST_P(WindowManagerTest, DeleteRequestIsConfirmedInsideInitAndTheFormNeverOpens) {
  struct Case {
    unsigned answer;
    int response;
    std::size_t rowsLeft;
  };
  // The answer is queued before startForm because the question is asked while Init runs.
  for (Case c : {Case{rt::ButtonYes, RequestCompleted, 0}, Case{rt::ButtonNo, RequestCancelled, 1}}) {
    SCOPED_TRACE(c.answer);
    sql("DELETE FROM " + tableName("dbo.TChild"));
    std::int32_t id = addFamilyChild(1, 1, "Ann");
    screen.answerNextMessage(c.answer);
    startForm({.request = DeleteRecord}, id);
    // windowOpened stayed false: Init returned before building the window.
    EXPECT_FALSE(opened);
    EXPECT_EQ(titles().back(), "Confirm Delete");
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(names().size(), c.rowsLeft);
  }
}

TEST_P(WindowManagerTest, AFailedDeleteInTheFormOffersToTryAgain) {
  std::int32_t id = addFamilyChild(1, 1, "Ann");
  addFamilyGrand(id, "Kid");  // restricts the delete
  // With deleteAction 0 the form opens, and the delete is attempted on OK.
  startForm({.request = DeleteRecord, .deleteAction = 0}, id);
  int w = form();
  screen.answerNextMessage(rt::ButtonOk);
  // OK then Cancel keeps the form after the failed delete; OK then No, below, closes it cancelled
  // with the row still stored.
  screen.answerNextMessage(rt::ButtonCancel);
  screen.press(w, OkButton);
  ASSERT_TRUE(screen.findWindow("Child form"));
  EXPECT_EQ(titles().back(), "Record Delete Error");
  screen.answerNextMessage(rt::ButtonOk);
  screen.answerNextMessage(rt::ButtonNo);
  screen.press(w, OkButton);
  EXPECT_FALSE(screen.findWindow("Child form"));
  EXPECT_EQ(response, RequestCancelled);
  EXPECT_THAT(names(), ElementsAre("Ann"));
}

TEST_P(WindowManagerTest, PreviousValueKeyAndButtonRecallTheLastCompletedRecord) {
  std::int32_t ann = addFamilyChild(1, 1, "Ann");
  std::int32_t bob = addFamilyChild(1, 2, "Bob");
  startForm({.request = ChangeRecord}, ann);
  // Completing Ann's change makes Ann the value recalled in both passes below.
  screen.press(form(), OkButton);
  // 0 selects the key and TbHistory the toolbar button.
  for (int how : {0, TbHistory}) {
    SCOPED_TRACE(how);
    startForm({.request = ChangeRecord}, bob);
    int w = form();
    EXPECT_EQ(screen.text(w, NameEntry), "Bob");
    if (how == 0)
      screen.key(w, NameEntry, WindowManager::PreviousValueKey);
    else
      screen.press(w, TbHistory);
    EXPECT_EQ(screen.text(w, NameEntry), "Ann");
    screen.press(w, CancelButton);  // asks to save: no
    // The recalled name is a change, so Cancel may ask to save; No leaves Bob stored as he was.
    if (screen.pendingMessage()) screen.answerMessage(rt::ButtonNo);
    screen.waitIdle();
  }
  EXPECT_THAT(names(), ElementsAre("Ann", "Bob"));
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowManagerTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

// A browse list as the window sees it: notes how it is reset.
struct BrowseDouble : WindowBrowse {
  // Counts calls, so the test can see how the window drives the browse.
  void HandleEvent() override { ++events; }
  // Reports a change once and then clears it, since std::exchange returns the old value.
  bool LimitsChanged() override { return std::exchange(changed, false); }
  // Records each force flag in call order and returns false every time.
  bool ApplySort(std::uint8_t force) override {
    forces.push_back(force);
    return false;
  }
  void RefreshControls() override { ++refreshes; }
  void RereadCurrent() override { ++rereads; }
  void SetupListControl() override { ++setups; }
  void Kill() override { ++kills; }
  void SetSelecting(std::uint8_t on) override { selecting = on; }
  int events = 0, refreshes = 0, rereads = 0, setups = 0, kills = 0, selecting = 0;
  bool changed = false;
  std::vector<int> forces;
};

// A list procedure: no primary file, one browse, reset on regaining focus.
class ListWindow : public WindowManager {
 public:
  explicit ListWindow(BrowseDouble& browse) : browse_(browse) {}
  // The base Init's result is not checked; RESETONGAINFOCUS is set after that call.
  ErrorLevel Init() override {
    REQUEST = SelectRecord;
    WindowManager::Init();
    RESETONGAINFOCUS = 1;
    AddBrowse(browse_);
    AddCloseButton(7, RequestCancelled);
    rt::ControlDefinition close;
    close.number = 7;
    close.type = rt::ControlType::Button;
    close.text = "Close";
    close.position = {61, 170, 45, 14};
    window_ = std::make_unique<rt::Window>(rt::testing::windowWith("List", {close}));
    window_->open();
    RegisterAlertKeys();
    return LevelSilent;
  }
  ErrorLevel Kill() override {
    // The window is released whatever the base Kill returns, and that level is passed on.
    ErrorLevel level = WindowManager::Kill();
    window_.reset();
    return level;
  }

 private:
  BrowseDouble& browse_;
  std::unique_ptr<rt::Window> window_;
};

class WindowResetTest : public ::testing::Test {
 protected:
  WindowResetTest() { rt::reportFailuresToGoogleTest(screen); }
  rt::testing::EventLog log;
  rt::HeadlessScreen screen;
};

TEST_F(WindowResetTest, FocusLossForcesOnlyTheNextReset) {
  BrowseDouble browse;
  std::atomic<int> response{-1};
  rt::startThread([&](std::string_view) {
    ListWindow list(browse);
    response = list.Run();
  });
  screen.waitIdle();
  int w = screen.window("List");
  // Opening has set the browse to selecting and set up its list once.
  EXPECT_EQ(browse.selecting, 1);
  EXPECT_EQ(browse.setups, 1);
  EXPECT_THAT(browse.forces, ElementsAre(0));  // the first reset, when the window opened
  // Another window takes the focus, then gives it back: one forced reset.
  rt::testing::startWindow(rt::testing::windowWith("Other"), log);
  screen.waitIdle();
  screen.activate(w);
  // After the resize, two resets have followed the first: a forced one (1) for the regained focus
  // and an unforced one (0).
  screen.resize(w, 300, 300);
  EXPECT_THAT(browse.forces, ElementsAre(0, 1, 0));
  // A browse whose limits changed is reset after the event.
  browse.changed = true;
  // With changed set, the resize adds two unforced resets, one for the event and one for the
  // changed limits, which LimitsChanged then clears.
  screen.resize(w, 310, 300);
  EXPECT_THAT(browse.forces, ElementsAre(0, 1, 0, 0, 0));
  EXPECT_GT(browse.events, 0);
  screen.press(w, 7);
  EXPECT_EQ(response, RequestCancelled);
  // The close button ends the list as cancelled and kills the browse once.
  EXPECT_EQ(browse.kills, 1);
  // The other window is closed so that nothing is left running after the test.
  screen.closeWindow(screen.window("Other"));
}

}  // namespace
}  // namespace fwtest
