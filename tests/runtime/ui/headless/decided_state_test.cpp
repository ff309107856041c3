// What the window model decides for each control and sends to every screen:
// whether it is shown (hidden flags, the selected tab, shown containers) and
// which keys it alerts (its own and its window's). The screens only apply it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ui/control_definitions.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace rt {
namespace {

using ::testing::ElementsAre;

// These numbers are both the control ids in the window and the values events carry in e.control.
constexpr int Sheet = 1, FirstTab = 2, SecondTab = 3, OnFirst = 4, OnSecond = 5, Group = 6, InGroup = 7, Hide = 8,
              AlertButton = 9, Plain = 10;

class DecidedStateTest : public ::testing::Test {
 protected:
  DecidedStateTest() { reportFailuresToGoogleTest(screen); }

  int open() {
    namespace c = controls;
    // The sheet holds two tabs, each with a button at the same spot. The group holds one button,
    // and three buttons sit outside both.
    auto d = testing::windowWith("Decided", {c::sheet(Sheet, {2, 2, 190, 60}), c::tab(FirstTab, "One", Sheet),
                                             c::tab(SecondTab, "Two", Sheet),
                                             c::button(OnFirst, "First", {10, 20, 40, 14}, FirstTab),
                                             c::button(OnSecond, "Second", {10, 20, 40, 14}, SecondTab),
                                             c::make(Group, ControlType::Group, "Group", {4, 70, 100, 40}),
                                             c::button(InGroup, "Inside", {10, 80, 40, 14}, Group),
                                             c::button(Hide, "Hide", {120, 70, 40, 14}),
                                             c::button(AlertButton, "Alert", {120, 90, 40, 14}),
                                             c::button(Plain, "Plain", {120, 110, 40, 14})});
    testing::startWindow(d, log, [](Window& w, const Event& e) {
      // When the window opens, Plain gets F1 as its own alert key, in slot 1.
      if (e.number == event::OpenWindow) w.set(Plain, {prop::Alert, 1}, key::F1);
      if (e.number == event::Accepted && e.control == Hide) w.hide(Group);
      // Control 0 stands for the window itself: CtrlEnter becomes a window-wide alert key in slot
      // 2.
      if (e.number == event::Accepted && e.control == AlertButton) w.set(0, {prop::Alert, 2}, key::CtrlEnter);
      return 0;
    });
    // Waits until the window is open and its OpenWindow handling has run, so the tests see the
    // decided state.
    screen.waitIdle();
    return screen.window("Decided");
  }

  testing::EventLog log;
  HeadlessScreen screen;
};

TEST_F(DecidedStateTest, AControlOnAnUnselectedTabIsNotShownUntilItsTabIsChosen) {
  int w = open();
  // The first tab is the selected one when the window opens.
  EXPECT_TRUE(screen.shown(w, OnFirst));
  EXPECT_FALSE(screen.shown(w, OnSecond));
  EXPECT_FALSE(screen.hidden(w, OnSecond));  // its own flag is not set
  screen.chooseTab(w, Sheet, 2);
  EXPECT_FALSE(screen.shown(w, OnFirst));
  EXPECT_TRUE(screen.shown(w, OnSecond));
  screen.closeWindow(w);
}

TEST_F(DecidedStateTest, HidingAContainerHidesWhatItHolds) {
  int w = open();
  EXPECT_TRUE(screen.shown(w, InGroup));
  screen.press(w, Hide);
  EXPECT_FALSE(screen.shown(w, Group));
  EXPECT_FALSE(screen.shown(w, InGroup));
  // hidden reports only the control's own flag, while shown is the decided state.
  EXPECT_FALSE(screen.hidden(w, InGroup));
  screen.closeWindow(w);
}

TEST_F(DecidedStateTest, EveryControlCarriesItsOwnAndItsWindowsAlertKeys) {
  int w = open();
  EXPECT_THAT(screen.control(w, Plain)->alertKeys, ElementsAre(key::F1));
  EXPECT_TRUE(screen.control(w, InGroup)->alertKeys.empty());
  screen.press(w, AlertButton);
  // The control's own keys come first, followed by the window's keys.
  EXPECT_THAT(screen.control(w, Plain)->alertKeys, ElementsAre(key::F1, key::CtrlEnter));
  EXPECT_THAT(screen.control(w, InGroup)->alertKeys, ElementsAre(key::CtrlEnter));
  screen.closeWindow(w);
}

}  // namespace
}  // namespace rt
