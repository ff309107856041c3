// The window model as a user drives it through the headless screen: modal
// windows per thread, events posted across threads, default actions, the
// select-everything check, typed text through pictures, alert keys and list
// snapshots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "runtime/core/queue.h"
#include "runtime/ui/control_definitions.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace rt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::button;
using testing::entry;
using testing::EventLog;
using testing::startWindow;
using testing::windowWith;

class WindowModelTest : public ::testing::Test {
 protected:
  // Failures reported by the screen become Google Test failures of the current test.
  WindowModelTest() { reportFailuresToGoogleTest(screen); }

  EventLog log;
  HeadlessScreen screen;  // after the log: ends the threads that write to it
};

TEST_F(WindowModelTest, FormOnOneThreadBlocksOnlyThatThreadsLowerWindow) {
  auto browse = [](std::string title) { return windowWith(title, {button(1, "Form"), button(2, "Ping")}); };
  startWindow(browse("Browse A"), log, [this](Window&, const Event& e) {
    // runWindow runs a nested accept loop on Browse A's thread, so this handler does not return
    // until Form A closes, and that is what blocks Browse A.
    if (e.number == event::Accepted && e.control == 1) testing::runWindow(windowWith("Form A"), log);
    return 0;
  });
  startWindow(browse("Browse B"), log);
  screen.waitIdle();
  int a = screen.window("Browse A");
  int b = screen.window("Browse B");

  screen.press(a, 1);
  int form = screen.window("Form A");
  EXPECT_TRUE(screen.blocked(a));
  EXPECT_FALSE(screen.blocked(form));
  EXPECT_FALSE(screen.blocked(b));

  log.clear();
  screen.press(a, 2);  // refused: the form is modal on its thread
  screen.press(b, 2);  // the other thread's window takes input
  // Each log entry is the title, the event number and the control number, so only B's press on
  // control 2 got through.
  EXPECT_THAT(log.of(event::Accepted), ElementsAre("Browse B 1 2"));

  screen.closeWindow(form);
  EXPECT_FALSE(screen.findWindow("Form A"));
  EXPECT_FALSE(screen.blocked(a));
  // Closing the form let A's handler return, so A's outer loop takes input again.
  screen.press(a, 2);
  // The refused press was dropped, not kept for later.
  EXPECT_THAT(log.of(event::Accepted), ElementsAre("Browse B 1 2", "Browse A 1 2"));
}

TEST_F(WindowModelTest, AfterANestedLoopTheOuterLoopSeesItsOwnEventAgain) {
  startWindow(windowWith("Browse", {button(1, "Form")}), log, [this](Window&, const Event& e) {
    if (e.number == event::Accepted && e.control == 1) {
      testing::runWindow(windowWith("Form", {button(2, "Ping")}), log);
      // The event functions read the thread's current event, and after the nested loop they must
      // report the outer event again: the Accepted event on control 1.
      log.note("after the form: " + std::to_string(eventNumber()) + " " + std::to_string(eventControl()) + " " +
               std::to_string(acceptedControl()));
    }
    return 0;
  });
  screen.waitIdle();
  screen.press(screen.window("Browse"), 1);
  int form = screen.window("Form");
  screen.press(form, 2);
  screen.closeWindow(form);
  EXPECT_THAT(log.of(), ::testing::Contains("after the form: 1 1 1"));
}

TEST_F(WindowModelTest, PostReachesAWindowOfAnotherThread) {
  int receiverWindow = 0;
  // startWindow returns the new thread's number, which postToThread addresses.
  int receiverThread = startWindow(windowWith("Receiver"), log, [&](Window& w, const Event& e) {
    // Set on the receiver's thread at open, and made visible to the sender because the test waits
    // for idle before pressing.
    if (e.number == event::OpenWindow) receiverWindow = w.id();
    return 0;
  });
  startWindow(windowWith("Sender", {button(1, "Send")}), log, [&](Window&, const Event& e) {
    if (e.number == event::Accepted) {
      postToThread(receiverThread, 600, 7);
      postToWindow(receiverWindow, 601);
    }
    return 0;
  });
  screen.waitIdle();
  screen.press(screen.window("Sender"), 1);
  // The posted parameter lands in the control slot of the log entry, and postToWindow without one
  // logs 0.
  EXPECT_THAT(log.of(600), ElementsAre("Receiver 600 7"));
  EXPECT_THAT(log.of(601), ElementsAre("Receiver 601 0"));
}

TEST_F(WindowModelTest, AWindowClosedByAnotherThreadEndsItsOwnLoop) {
  Window* receiver = nullptr;
  startWindow(windowWith("Receiver"), log, [&](Window& w, const Event& e) {
    if (e.number == event::OpenWindow) receiver = &w;
    return 0;
  });
  startWindow(windowWith("Closer", {button(1, "Close it")}), log, [&](Window&, const Event& e) {
    if (e.number == event::Accepted) receiver->close();
    return 0;
  });
  screen.waitIdle();
  // Counts the threads started by startWindow that are still running.
  ASSERT_EQ(liveThreadCount(), 2);
  screen.press(screen.window("Closer"), 1);
  EXPECT_FALSE(screen.findWindow("Receiver"));
  // Closing from another thread ends the receiver's loop as well, not only its window.
  EXPECT_EQ(liveThreadCount(), 1) << "the receiver's accept loop saw its window close and ended";
}

TEST_F(WindowModelTest, DefaultActionRunsUnlessTheEventWasConsumed) {
  for (int answer : {0, 5}) {
    SCOPED_TRACE(answer);
    int closes = 0;
    // The program answers the first close request as the case says, later ones with 0.
    startWindow(windowWith("Closable"), log, [answer, &closes](Window&, const Event& e) {
      // closes++ == 0 is true only on the first request; a result of 5 makes runWindow consume the
      // event, so the default close is skipped.
      return e.number == event::CloseWindow && closes++ == 0 ? answer : 0;
    });
    screen.waitIdle();
    int id = screen.window("Closable");
    screen.closeWindow(id);
    // With 0 the default action closes the window at the first request; with 5 it stays open until
    // a second request, which is answered 0.
    bool consumed = answer == 5;
    EXPECT_EQ(screen.findWindow("Closable").has_value(), consumed);
    if (consumed) {
      screen.closeWindow(id);
      EXPECT_FALSE(screen.findWindow("Closable"));
    }
    EXPECT_EQ(closes, consumed ? 2 : 1);
    // In both cases the thread ends with its window, so the next round starts with no threads.
    EXPECT_EQ(liveThreadCount(), 0);
  }
}

TEST_F(WindowModelTest, StandardCloseItemClosesTheWindow) {
  WindowDefinition d = windowWith("With menu");
  d.menuBar = {controls::menu(-1, "&File"),
               controls::item(-3, "E&xit", -1, "Exit this application", StandardAction::Close)};
  startWindow(d, log);
  screen.waitIdle();
  screen.press(screen.window("With menu"), -3);
  // The menu item is logged as Accepted on control -3, and its StandardAction then sends
  // CloseWindow without the handler doing anything.
  EXPECT_THAT(log.of(event::Accepted), ElementsAre("With menu 1 -3"));
  EXPECT_THAT(log.of(event::CloseWindow), ElementsAre("With menu 513 0"));
  EXPECT_FALSE(screen.findWindow("With menu"));
}

TEST_F(WindowModelTest, SelectEverythingPostsCompletedOnlyWhenEntriesPass) {
  struct Case {
    const char* name;
    const char* number;  // typed into the required entry; nullptr: left alone
    bool completes;
  };
  // Cases: both entries filled, the required entry left untouched, and a required entry holding 0,
  // which also fails the check.
  for (Case c : {Case{"Bob", "42", true}, Case{"Bob", nullptr, false}, Case{"Ann", "0", false}}) {
    SCOPED_TRACE(c.name + std::string(" ") + (c.number ? c.number : "-"));
    // Ten characters for @s10 plus the terminating zero.
    char name[11] = {};
    std::int32_t amount = 0;
    WindowDefinition d = windowWith("Form", {entry(4, "@s10", AnyRef::cstring(name)),
                                             entry(6, "@n-14", AnyRef(amount), FlagRequired),
                                             button(12, "OK")});
    startWindow(d, log, [](Window& w, const Event& e) {
      if (e.number == event::Accepted && e.control == 12) w.select();
      if (e.number == event::Completed) w.close();
      return 0;
    });
    screen.waitIdle();
    int form = screen.window("Form");
    screen.type(form, 4, c.name);
    if (c.number) screen.type(form, 6, c.number);
    log.clear();
    screen.press(form, 12);
    EXPECT_EQ(log.of(event::Completed).size(), c.completes ? 1u : 0u);
    if (c.completes) {
      EXPECT_STREQ(name, "Bob");
      EXPECT_EQ(amount, 42);
    } else {
      // On failure the window stays open, so it is closed by hand before the next round.
      EXPECT_EQ(screen.focus(form), 6);  // the failing entry gets the focus
      screen.closeWindow(form);
    }
    screen.waitIdle();
    ASSERT_EQ(liveThreadCount(), 0);
  }
}

TEST_F(WindowModelTest, TypedTextIsStoredThroughThePictureOrRejected) {
  struct Case {
    const char* picture;
    const char* typed;
    int event;
    // 7 is the value the variable starts with, so a rejected entry must leave it at 7.
    std::int64_t stored;  // numbers; texts compare with `typed`
  };
  const Case cases[] = {
      {"@n-14", "-42", event::Accepted, -42},
      {"@n-14", "1,234", event::Accepted, 1234},
      {"@n14", "-42", event::Rejected, 7},    // no sign in the picture
      {"@n-14", "abc", event::Rejected, 7},
      {"@n-7", "40000", event::Rejected, 7},  // fits the picture, not the 16-bit variable
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " " + c.typed);
    std::int16_t value = 7;
    startWindow(windowWith("Entry", {entry(1, c.picture, AnyRef(value))}), log);
    screen.waitIdle();
    int w = screen.window("Entry");
    log.clear();
    screen.type(w, 1, c.typed);
    // Each typing produces exactly one event for control 1, either Accepted or Rejected.
    EXPECT_THAT(log.of(c.event), ElementsAre("Entry " + std::to_string(c.event) + " 1"));
    EXPECT_EQ(value, c.stored);
    screen.closeWindow(w);
  }

  char name[11] = {};
  startWindow(windowWith("Name", {entry(1, "@s10", AnyRef::cstring(name))}), log);
  screen.waitIdle();
  int w = screen.window("Name");
  screen.type(w, 1, "Smith");
  EXPECT_STREQ(name, "Smith");
  log.clear();
  screen.type(w, 1, "Longer than ten");
  // A text longer than the ten characters of @s10 is rejected, and the buffer keeps "Smith".
  EXPECT_THAT(log.of(event::Rejected), ElementsAre("Name 26 1"));
  EXPECT_STREQ(name, "Smith");
  EXPECT_EQ(screen.text(w, 1), "Longer than ten");  // shown as typed until redisplayed
}

TEST_F(WindowModelTest, AlertedKeysArriveAsAlertKeyEventsWithTheirCode) {
  char name[11] = {};
  std::vector<int> codes;
  ControlDefinition list;
  list.number = 2;
  list.type = ControlType::List;
  list.position = {4, 40, 100, 60};
  WindowDefinition d = windowWith("Keys", {entry(1, "@s10", AnyRef::cstring(name)), list});
  startWindow(d, log, [&codes](Window& w, const Event& e) {
    // Sets the Alert property of entry 1 to CtrlQuote, so that key on that entry is reported to
    // the program.
    if (e.number == event::OpenWindow) w.set(1, {prop::Alert, 255}, key::CtrlQuote);
    if (e.number == event::AlertKey) codes.push_back(keyCode());
    return 0;
  });
  screen.waitIdle();
  int w = screen.window("Keys");
  screen.key(w, 1, key::CtrlQuote);
  screen.key(w, 1, key::F1);          // not alerted: nothing
  // In a list, a typed character arrives as an alert key whose code is the upper-case key, 'B',
  // not the character 'b'.
  screen.key(w, 2, 'B', 'b');         // a character typed in a list
  screen.key(w, 2, key::Down);        // a list move, not a key event
  EXPECT_THAT(log.of(event::AlertKey), ElementsAre("Keys 15 1", "Keys 15 2"));
  EXPECT_THAT(codes, ElementsAre(key::CtrlQuote, 'B'));
  // Down only moves the list and is logged as a ScrollDown event on control 2.
  EXPECT_THAT(log.of(event::ScrollDown), ElementsAre("Keys 4 2"));
  screen.key(w, 1, key::Esc);  // Esc asks to close the window
  EXPECT_FALSE(screen.findWindow("Keys"));
}

TEST_F(WindowModelTest, ListShowsItsQueueAsOfTheLastRedisplay) {
  // The record is 15 bytes: an 11-byte CString at offset 0 followed by a 4-byte Long at offset 11.
  RecordDescription rows{"rows", 15, {{"Q:NAME", "", FieldType::CString, 0, 11, ""},
                                      {"Q:ID", "", FieldType::Long, 11, 4, ""}}};
  Queue queue(rows);
  // Sets both fields of the queue's record buffer, then adds that buffer to the queue as a row.
  auto add = [&queue](const char* name, std::int32_t id) {
    queue.field(0).set(Value(name));
    queue.field(1).set(Value(id));
    queue.add();
  };
  add("Adams", 1);
  std::int64_t rowsShown = 0;
  ControlDefinition list;
  list.number = 1;
  list.type = ControlType::List;
  list.position = {8, 20, 143, 124};
  // Two columns with headers "Par Name" and "Sys Id"; the second column's @n-14 picture shows
  // 12345 as "12,345".
  list.format = "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@";
  list.from = &queue;
  startWindow(windowWith("Browse", {list, button(2, "Add"), button(3, "Show")}), log,
              [&](Window& w, const Event& e) {
                if (e.number == event::Accepted && e.control == 2) add("Baker", 12345);
                if (e.number == event::Accepted && e.control == 3) w.display(1);
                // Items is 12 at open while the queue holds one row, so it is not the queue's row
                // count.
                if (e.number == event::OpenWindow) rowsShown = w.get(1, prop::Items).toInteger();
                return 0;
              });
  screen.waitIdle();
  int w = screen.window("Browse");
  EXPECT_THAT(screen.listRows(w, 1), ElementsAre(ElementsAre("Adams", "1")));
  screen.press(w, 2);
  // Adding a row to the queue does not change what the list shows until display(1) redisplays it.
  EXPECT_THAT(screen.listRows(w, 1), ElementsAre(ElementsAre("Adams", "1")));
  screen.press(w, 3);
  EXPECT_THAT(screen.listRows(w, 1),
              ElementsAre(ElementsAre("Adams", "1"), ElementsAre("Baker", "12,345")));
  auto columns = screen.control(w, 1)->columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[1].header, "Sys Id");
  EXPECT_EQ(rowsShown, 12);
}

TEST_F(WindowModelTest, ClosingTheFrameClosesOtherThreadsFirstUnlessOneRefuses) {
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse);
    WindowDefinition frame = windowWith("Application");
    frame.kind = WindowKind::Frame;
    startWindow(frame, log);
    screen.waitIdle();
    WindowDefinition child = windowWith("Browse");
    child.kind = WindowKind::MdiChild;
    startWindow(child, log, [refuse](Window&, const Event& e) {
      // Answering 5 to CloseDown consumes it, which refuses the frame's close.
      return e.number == event::CloseDown && refuse ? 5 : 0;
    });
    screen.waitIdle();
    log.clear();
    screen.closeWindow(screen.window("Application"));
    // The child gets exactly one CloseDown request before the frame itself closes.
    EXPECT_THAT(log.of(event::CloseDown), ElementsAre("Browse 514 0"));
    // A refusal keeps both the frame and the child open; otherwise both close.
    EXPECT_EQ(screen.findWindow("Application").has_value(), refuse);
    EXPECT_EQ(screen.findWindow("Browse").has_value(), refuse);
    if (refuse) {
      screen.closeWindow(screen.window("Browse"));
      screen.closeWindow(screen.window("Application"));
    }
    EXPECT_THAT(screen.openWindows(), IsEmpty());
  }
}

TEST_F(WindowModelTest, EveryWindowSharesTheFramesToolbarAndItsPressesGoToTheActiveThread) {
  WindowDefinition frame = windowWith("Application");
  frame.kind = WindowKind::Frame;
  frame.toolbar = {controls::toolButton(2000, "INSERT.ICO", "Insert a New Record", {136, 2, 16, 14})};
  startWindow(frame, log, [](Window&, const Event& e) {
    if (e.number == event::Accepted && e.control == 2000) {
      // Sends the press on to the thread of the active window, the child here, and returns 5 so
      // the frame's own handling stops there.
      postToThread(systemProperty(prop::ActiveThread).toInteger(), event::Accepted, e.control);
      return 5;
    }
    return 0;
  });
  screen.waitIdle();
  WindowDefinition child = windowWith("Browse", {button(1, "Disable"), button(2, "Enable")});
  child.kind = WindowKind::MdiChild;
  startWindow(child, log, [](Window& w, const Event& e) {
    // The child addresses the frame's toolbar button by its number, because every window shares
    // the frame's toolbar.
    if (e.number == event::Accepted && e.control == 1) w.disable(2000);
    if (e.number == event::Accepted && e.control == 2) {
      w.enable(2000);
      w.set(2000, prop::ToolTip, "Save record and add another");
    }
    return 0;
  });
  screen.waitIdle();
  int app = screen.window("Application");
  int browse = screen.window("Browse");

  screen.press(browse, 1);
  EXPECT_TRUE(screen.disabled(app, 2000));
  log.clear();
  // A disabled toolbar button sends nothing to any thread.
  screen.press(app, 2000);  // disabled: nothing happens
  EXPECT_THAT(log.of(event::Accepted), IsEmpty());

  screen.press(browse, 2);
  EXPECT_EQ(screen.control(app, 2000)->tip, "Save record and add another");
  log.clear();
  screen.press(app, 2000);
  // The frame's own Accepted comes first, then the copy it posted, which reaches the child still
  // carrying control 2000.
  EXPECT_THAT(log.of(event::Accepted), ElementsAre("Application 1 2000", "Browse 1 2000"));
}

TEST_F(WindowModelTest, ControlsOnAnUnselectedTabAreNotVisible) {
  std::vector<std::int64_t> listVisible;
  char name[11] = {};
  // The last argument of tab, entry and list names the parent: tabs 2 and 7 sit on sheet 1, the
  // entry on tab 2 and the list on tab 7.
  startWindow(windowWith("Form", {controls::sheet(1, {4, 4, 151, 112}), controls::tab(2, "General", 1),
                                  controls::entry(4, "@s10", {61, 20, 44, 10}, AnyRef::cstring(name), 2),
                                  controls::tab(7, "child", 1), controls::list(8, "", {8, 20, 143, 74}, nullptr, 7),
                                  button(12, "OK")}),
              log,
              [&listVisible](Window& w, const Event& e) {
                if (e.number == event::OpenWindow || e.number == event::NewSelection)
                  listVisible.push_back(w.get(8, prop::Visible).toInteger());
                // Selecting entry 4 moves the focus there and brings its tab back on the sheet.
                if (e.number == event::Accepted && e.control == 12) w.select(4);
                return 0;
              });
  screen.waitIdle();
  int form = screen.window("Form");
  // Chooses the second tab of sheet 1, so the sheet's selected value becomes 2.
  screen.chooseTab(form, 1, 2);
  EXPECT_EQ(screen.control(form, 1)->selected, 2);
  screen.press(form, 12);  // selecting the name entry brings its tab back
  EXPECT_EQ(screen.control(form, 1)->selected, 1);
  EXPECT_EQ(screen.focus(form), 4);
  // The list is hidden at open on the first tab, shown after the second tab is chosen, and hidden
  // again once select returns to the first tab.
  EXPECT_THAT(listVisible, ElementsAre(0, 1, 0));
  // Each tab change is a NewSelection on the sheet, control 1: one from chooseTab and one from
  // select.
  EXPECT_THAT(log.of(event::NewSelection), ElementsAre("Form 2 1", "Form 2 1"));
}

}  // namespace
}  // namespace rt
