// Message boxes, popup menus and halts as a test sees them on the headless
// screen: answered while the asking thread waits, answered in advance, and
// reported as failures when nobody expected them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace rt {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::button;
using testing::EventLog;
using testing::startWindow;
using testing::windowWith;

// Fixture that routes the screen's failure reports into a vector, so a test can check the text of
// each failure instead of failing outright.
class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() {
    screen.setFailureReporter([this](const std::string& what) { failures.push_back(what); });
  }

  // Filled in report order by the reporter set in the constructor; each test ends by expecting it
  // empty unless it provokes a failure.
  std::vector<std::string> failures;
  EventLog log;
  // Declared last, so it is destroyed before the vector and log that its reporter and the program
  // threads write to.
  HeadlessScreen screen;
};

// The press runs the handler on the window's own thread, where message blocks until the test
// answers through the screen.
TEST_F(DialogsTest, AThreadWaitsForTheAnswerToItsMessageBox) {
  startWindow(windowWith("Asker", {button(1, "Ask")}), log, [this](Window&, const Event& e) {
    if (e.number == event::Accepted) {
      unsigned answer = message("Do you want to save the changes to this record?", "Save Record", IconWarning,
                                ButtonYes | ButtonNo | ButtonCancel, ButtonCancel);
      log.note("answered " + std::to_string(answer));
    }
    return 0;
  });
  screen.waitIdle();
  screen.press(screen.window("Asker"), 1);

  // While that thread waits, the box's text, title, icon, buttons and default button can be read
  // from the screen.
  auto box = screen.pendingMessage();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "Do you want to save the changes to this record?");
  EXPECT_EQ(box->title, "Save Record");
  EXPECT_EQ(box->icon, IconWarning);
  EXPECT_EQ(box->buttons, ButtonYes | ButtonNo | ButtonCancel);
  EXPECT_EQ(box->defaultButton, ButtonCancel);
  // The handler writes "answered 4" only after message returns with ButtonNo, so its absence shows
  // the thread is still waiting.
  EXPECT_THAT(log.of(0), ::testing::Not(::testing::Contains("answered 4")));

  screen.answerMessage(ButtonNo);
  // Read straight after answerMessage, so the test relies on answerMessage returning only once the
  // asking thread has gone on.
  EXPECT_THAT(log.of(0), ::testing::Contains("answered 4"));
  EXPECT_FALSE(screen.pendingMessage());
  EXPECT_THAT(failures, IsEmpty());
}

// Queued answers are used first in, first out, one per box, so message returns at once on the
// test's own thread.
TEST_F(DialogsTest, AnswersCanBeQueuedBeforeTheBoxAppears) {
  screen.answerNextMessage(ButtonNo);
  screen.answerNextMessage(ButtonOk);
  EXPECT_EQ(message("Are you sure you want to cancel?", "Changes will be lost!", IconWarning,
                    ButtonYes | ButtonNo, ButtonYes),
            ButtonNo);
  EXPECT_EQ(message("There are no records available to process.", "No Records", IconInformation), ButtonOk);
  // Every shown box is kept in order together with the answer it got.
  auto shown = screen.messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].title, "Changes will be lost!");
  EXPECT_EQ(shown[0].answer, ButtonNo);
  EXPECT_EQ(shown[1].defaultButton, ButtonOk);
  EXPECT_THAT(failures, IsEmpty());
}

TEST_F(DialogsTest, AnUnexpectedMessageBoxFailsWithItsTitleAndText) {
  // Shown by the test's own thread with no answer queued: nobody can answer.
  EXPECT_EQ(message("File (child) could not be opened.", "File Access Error", IconInformation), ButtonOk);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("File Access Error"));
  EXPECT_THAT(failures[0], HasSubstr("File (child) could not be opened."));

  // Left open by a program thread while the test acts again.
  failures.clear();
  startWindow(windowWith("Asker", {button(1, "Ask")}), log, [](Window&, const Event& e) {
    if (e.number == event::Accepted) message("Record Was Not Updated", "Record Was Not Updated", IconInformation);
    return 0;
  });
  screen.waitIdle();
  int asker = screen.window("Asker");
  screen.press(asker, 1);
  // A single box left open by a program thread is not yet a failure.
  EXPECT_THAT(failures, IsEmpty());
  screen.press(asker, 1);
  // Acting again while that box is open reports it, quoting its title.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("unexpected message box \"Record Was Not Updated\""));

  // A queued answer that is not one of the box's buttons.
  failures.clear();
  screen.answerMessage(ButtonOk);  // the second press's box
  screen.answerNextMessage(ButtonYes);
  message("Text", "Title", IconInformation, ButtonOk, ButtonOk);
  // The queued ButtonYes is not among the box's buttons (only ButtonOk), so it is reported as "not
  // a button".
  EXPECT_THAT(failures, ElementsAre(HasSubstr("not a button")));
}

TEST_F(DialogsTest, PopupAnswersAreSelectionNumbersOrItemTexts) {
  std::vector<int> choices;
  startWindow(windowWith("List", {button(1, "Menu")}), log, [&choices](Window&, const Event& e) {
    // Items are numbered in order across submenus, while separators and submenu titles get no
    // number: Insert 1, Change 2, One 3, All 4. An x of -1 shows as DefaultPosition.
    if (e.number == event::Accepted) choices.push_back(popup("|&Insert|~&Change|-|&Delete{&One|&All}", -1, 120));
    return 0;
  });
  screen.waitIdle();
  int list = screen.window("List");
  screen.press(list, 1);
  auto shown = screen.pendingPopup();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->y, 120);
  EXPECT_EQ(shown->x, DefaultPosition);
  // Answering by text matches the item without its ampersand, so "All" gives 4.
  screen.answerPopup("All");
  // Queued before the second press, this number answers that popup without it ever being pending.
  screen.answerNextPopup(2);
  screen.press(list, 1);
  EXPECT_THAT(choices, ElementsAre(4, 2));
  EXPECT_THAT(failures, IsEmpty());
}

TEST_F(DialogsTest, HaltIsRecordedOnTheTestScreen) {
  // The halt is recorded as a code and text pair, and the test goes on running.
  halt(0, "File Access Error");
  EXPECT_THAT(screen.halts(), ElementsAre(std::pair{0, std::string("File Access Error")}));
}

}  // namespace
}  // namespace rt
