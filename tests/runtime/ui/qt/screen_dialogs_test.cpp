// Message boxes, popup menus and forms block only the windows of the thread
// that asked for them.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "runtime/core/threads.h"
#include "runtime/ui/dialogs.h"
#include "tests/runtime/ui/qt/screen_fixture.h"

namespace rt::qt::testing {
namespace {

// Answers the first visible top-level widget of type W, or null while none is shown yet, so
// waitFor can poll until a dialog that the runtime opened on its own appears.
template <typename W>
W* visibleTopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
  return nullptr;
}

// Gives every window one button as control 1, so a test presses control 1 on any window and tells
// the windows apart by the title noted with the event.
WindowDefinition oneButton(const std::string& title) {
  WindowDefinition d = window(title);
  d.controls = {control(1, ControlType::Button, "Go", {8, 8, 45, 14})};
  return d;
}

TEST_F(ScreenTest, MessageBoxIsAnsweredAndBlocksOnlyItsThread) {
  Journal& journal = journal_;
  start([this] {
    startThread([this](std::string_view) { runNoted(oneButton("Other"), journal_); });
    runNoted(oneButton("Asker"), journal_, [](Window&, const Event& e) {
      // Only a press asks the question; every other event notes an empty value.
      if (e.number != event::Accepted) return std::string();
      // The box holds this procedure inside its noter, so the press itself reaches the journal
      // only after the answer; ButtonNo is named as the default, which the test checks below.
      unsigned answer = message("Delete this record?", "Confirm", IconQuestion, ButtonYes | ButtonNo, ButtonNo);
      return std::to_string(answer);
    });
    return 0;
  });
  WindowView* other = waitForWindow("Other");
  WindowView* asker = waitForWindow("Asker");
  ASSERT_TRUE(other && asker);
  QTest::mouseClick(widget<QPushButton>(asker, 1), Qt::LeftButton);

  QMessageBox* box = nullptr;
  // The box is made on the screen side after the press, so the pointer is caught inside the
  // predicate once it shows.
  ASSERT_TRUE(waitFor([&] { return (box = visibleTopLevel<QMessageBox>()) != nullptr; }));
  EXPECT_EQ(box->text(), "Delete this record?");
  EXPECT_EQ(box->windowTitle(), "Confirm");
  ASSERT_NE(box->defaultButton(), nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  // Only the asking thread's window is disabled; the Other window, run by a second thread, keeps
  // taking input.
  EXPECT_FALSE(asker->client()->isEnabled());
  EXPECT_TRUE(other->client()->isEnabled());

  // The other thread's window still takes input while the box is up.
  QTest::mouseClick(widget<QPushButton>(other, 1), Qt::LeftButton);
  // (The asker notes its press only once the box is answered.)
  ASSERT_TRUE(waitFor([&] { return journal.count(event::Accepted, 1) == 1; }));
  // Exactly one press is noted at this point, and it must be Other's, because Asker's press still
  // waits on the box.
  EXPECT_EQ(journal.of(event::Accepted, 1).front().window, "Other");

  QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  // The Asker entry is noted with the numeric answer, so a Yes shows up as the text of ButtonYes.
  ASSERT_TRUE(waitFor([&] {
    for (const Seen& s : journal.of(event::Accepted, 1))
      if (s.window == "Asker" && s.value == std::to_string(ButtonYes)) return true;
    return false;
  }));
  EXPECT_TRUE(waitFor([&] { return asker->client()->isEnabled(); }));
}

// Browse Two and Form Two share one thread, Browse Three runs on another, and Main runs on the
// program thread.
TEST_F(ScreenTest, FormOnOneThreadLeavesAnotherThreadsWindowUsable) {
  Journal& journal = journal_;
  start([this] {
    startThread([this](std::string_view) {
      Window browse(oneButton("Browse Two"));
      browse.open();
      runNoted(oneButton("Form Two"), journal_);
    });
    startThread([this](std::string_view) { runNoted(oneButton("Browse Three"), journal_); });
    runNoted(oneButton("Main"), journal_);
    return 0;
  });
  WindowView* browseTwo = waitForWindow("Browse Two");
  WindowView* formTwo = waitForWindow("Form Two");
  WindowView* browseThree = waitForWindow("Browse Three");
  ASSERT_TRUE(browseTwo && formTwo && browseThree);
  // Only the earlier window of the form's own thread becomes disabled; this is polled because it
  // can follow the form's appearance.
  EXPECT_TRUE(waitFor([&] { return !browseTwo->client()->isEnabled(); }));
  EXPECT_TRUE(formTwo->client()->isEnabled());
  EXPECT_TRUE(browseThree->client()->isEnabled());
  // The form is not Qt-modal, so the blocking comes from the runtime per thread and not from Qt
  // window modality.
  EXPECT_EQ(formTwo->outerWidget()->windowModality(), Qt::NonModal);

  QTest::mouseClick(widget<QPushButton>(browseThree, 1), Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return journal.count(event::Accepted, 1) == 1; }));
  EXPECT_EQ(journal.of(event::Accepted, 1).front().window, "Browse Three");
  QTest::mouseClick(widget<QPushButton>(formTwo, 1), Qt::LeftButton);
  // The count rises to 2 because the Browse Three press stays in the journal.
  ASSERT_TRUE(waitFor([&] { return journal.count(event::Accepted, 1) == 2; }));
  EXPECT_EQ(journal.of(event::Accepted, 1).back().window, "Form Two");
}

TEST_F(ScreenTest, PopupMenuAnswersTheChosenItemOrNothing) {
  Journal& journal = journal_;
  start([this] {
    runNoted(oneButton("Popup"), journal_, [](Window&, const Event& e) {
      if (e.number != event::Accepted) return std::string();
      return std::to_string(popup("&Insert|~&Change|&Query{Save|Restore}"));
    });
    return 0;
  });
  WindowView* view = activeWindow("Popup");
  ASSERT_NE(view, nullptr);
  auto* go = widget<QPushButton>(view, 1);
  // Waits for the count-th noted press on control 1 and answers its value, or "no answer" on a
  // timeout, so a missing reply fails the comparison instead of reading an empty list.
  auto chosen = [&](std::size_t count) {
    return waitFor([&] { return journal.count(event::Accepted, 1) == count; })
               ? journal.of(event::Accepted, 1).back().value
               : std::string("no answer");
  };

  QTest::mouseClick(go, Qt::LeftButton);
  QMenu* menu = nullptr;
  ASSERT_TRUE(waitFor([&] { return (menu = visibleTopLevel<QMenu>()) != nullptr; }));
  // While the menu is open, the window that asked for it takes no input.
  EXPECT_FALSE(view->client()->isEnabled());
  QAction* query = menu->actions().at(2);
  ASSERT_NE(query->menu(), nullptr);
  query->menu()->actions().at(1)->trigger();  // Query > Restore
  // The action was triggered directly rather than clicked, so the menu is hidden by hand to let
  // the popup call return.
  menu->hide();
  EXPECT_EQ(chosen(1), "4");
  EXPECT_TRUE(waitFor([&] { return view->client()->isEnabled(); }));

  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return (menu = visibleTopLevel<QMenu>()) != nullptr; }));
  // Escape closes the menu without a choice, which the procedure notes as 0; the count is 2
  // because the first answer stays in the journal.
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_EQ(chosen(2), "0");
}

}  // namespace
}  // namespace rt::qt::testing
