// The window resizer: each positional and resize rule with exact numbers,
// rounding, containment, and whole windows resized on the headless screen.
#include "framework/services/window_resizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace {

// Builds a control entry with only the two strategies and the initial rectangle set; every other
// member keeps its default.
ResizeControlEntry control(std::uint16_t positional, std::uint16_t resize, ResizeRect pos) {
  ResizeControlEntry c;
  c.POSITIONALSTRATEGY = positional;
  c.RESIZESTRATEGY = resize;
  c.POS = pos;
  return c;
}

// Renders a rectangle as "x,y,width,height", so one string comparison checks all four values and a
// failure prints them.
std::string show(const ResizeRect& r) {
  return std::to_string(r.XPOS) + "," + std::to_string(r.YPOS) + "," + std::to_string(r.WIDTH) + "," +
         std::to_string(r.HEIGHT);
}

TEST(ComputePositionTest, EveryRuleGivesItsExactRectangle) {
  const ResizeRect p0{0, 0, 400, 300};
  const ResizeRect p1{0, 0, 800, 450};  // twice as wide, half as high again
  // Each case names its rule and gives the two strategies and the child's rectangle at p0;
  // expected is the show() text of the result at p1.
  struct Case {
    const char* rule;
    std::uint16_t positional, resize;
    ResizeRect c0;
    std::string expected;
  };
  // With p1 twice as wide and 1.5 times as high, the scaled {150,100,100,50} becomes
  // 300,150,200,75. Fixed size at the far edges keeps the gaps: right gap 400-40=360 gives x
  // 800-360-30=410, and bottom gap 300-60=240 gives y 450-240-40=170. Kept margins stretch the
  // size instead: width 800-360-10=430, height 450-240-20=190.
  const Case cases[] = {
      {"locked, fixed size", 257, 3, {10, 20, 30, 40}, "10,20,30,40"},
      {"far edges, scaled gaps", 2 + 512, 0, {10, 20, 30, 40}, "20,30,60,60"},
      {"far edges, fixed size keeps the gaps", 2 + 512, 3, {10, 20, 30, 40}, "410,170,30,40"},
      {"near edges, margins kept", 3 + 768, 12, {10, 20, 30, 40}, "10,20,430,190"},
      {"centred, fixed size", 4 + 1024, 3, {150, 100, 100, 50}, "350,175,100,50"},
      {"centred, scaled", 4 + 1024, 0, {150, 100, 100, 50}, "300,150,200,75"},
      {"scaled", 0, 0, {150, 100, 100, 50}, "300,150,200,75"},
      {"nearer edge: right, then top", 5 + 1280, 3, {350, 20, 30, 40}, "750,20,30,40"},
      {"nearer edge: left, then bottom", 5 + 1280, 3, {20, 250, 30, 40}, "20,400,30,40"},
  };
  // Centred fixed size keeps the offset of the child's centre from the parent's: y centre 125 is
  // 25 above 150, so the new centre 225 less 25, less half of 50, gives 175. The nearer-edge rule
  // picks the smaller gap on each axis: right gap 20 beats left 350, and bottom gap 10 beats top
  // 250.
  WindowResizer resizer;
  // The rule text is streamed into each failure, so a mismatch names its case.
  for (const Case& c : cases)
    EXPECT_EQ(show(resizer.ComputePosition(p0, p1, control(c.positional, c.resize, c.c0))), c.expected) << c.rule;
}

TEST(ComputePositionTest, ScaleFactorsKeepFourDigitsAndResultsRoundHalfAwayFromZero) {
  WindowResizer resizer;
  struct Case {
    ResizeRect p0, p1, c0;
    std::uint16_t positional, resize;
    std::string expected;
  };
  // In the centred case, 801/400 gives 2.0025, and the child's left edge comes to 400.5 less 50,
  // that is 350.5, which rounds to 351.
  const Case cases[] = {
      // 333/400 = 0.8325: x 101 -> 84.0825, width 50 -> 41.625.
      {{0, 0, 400, 300}, {0, 0, 333, 300}, {101, 0, 50, 10}, 0, 2, "84,0,42,10"},
      // 2/3 held as 0.6667: 300 x 0.6667 = 200.01, not 200 exactly but rounds to it;
      // 3 x 0.6667 = 2.0001 -> 2; a centre of 400.5 rounds up.
      {{0, 0, 300, 300}, {0, 0, 200, 300}, {300, 3, 3, 10}, 0, 2, "200,3,2,10"},
      {{0, 0, 400, 300}, {0, 0, 801, 300}, {150, 0, 100, 10}, 4, 3, "351,0,100,10"},
      // A parent without width scales nothing.
      {{0, 0, 0, 0}, {0, 0, 50, 50}, {10, 10, 20, 20}, 0, 0, "10,10,20,20"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(resizer.ComputePosition(c.p0, c.p1, control(c.positional, c.resize, c.c0))), c.expected);
}

TEST(ComputePositionTest, InsideAContainerTheOffsetScalesNotTheContainersPlace) {
  // A container at (250, 100) that doubled: its contents keep their place
  // in it, scaled, and stay inside it.
  const ResizeRect p0{250, 100, 100, 100};
  const ResizeRect p1{250, 100, 200, 200};
  struct Case {
    const char* rule;
    std::uint16_t positional, resize;
    ResizeRect c0;
    std::string expected;
  };
  // The offset from the container is what scales: 260 is 10 inside 250, doubled to 20, giving 270.
  // A kept edge keeps its absolute place, so x stays 300 while the y offset of 50 doubles to 100,
  // giving 200.
  const Case cases[] = {
      {"scaled both ways", 0, 0, {260, 110, 20, 10}, "270,120,40,20"},
      {"scaled across, top kept", 768, 2, {260, 110, 20, 10}, "270,110,40,10"},
      {"scaled down, left kept", 3, 1, {300, 150, 20, 10}, "300,200,20,20"},
  };
  WindowResizer resizer;
  for (const Case& c : cases)
    EXPECT_EQ(show(resizer.ComputePosition(p0, p1, control(c.positional, c.resize, c.c0))), c.expected) << c.rule;
}

TEST(ResizerDefaultsTest, ApplicationStrategiesByControlType) {
  using S = std::pair<std::uint16_t, std::uint16_t>;
  // Each pair is (positional, resize) as DefaultStrategies returns them for the first argument and
  // a control type number. The same type number can map differently: 9 gives 1285,3 under both 1
  // and 2, while 8 gives 257,3 under 3 but 0,0 under 4.
  EXPECT_EQ(WindowResizer::DefaultStrategies(1, 9), S(1285, 3));
  EXPECT_EQ(WindowResizer::DefaultStrategies(1, 21), S(0, 3));
  EXPECT_EQ(WindowResizer::DefaultStrategies(1, 34), S(0, 2));
  EXPECT_EQ(WindowResizer::DefaultStrategies(1, 3), S(0, 0));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 14), S(771, 12));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 37), S(771, 12));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 10), S(768, 2));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 9), S(1285, 3));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 12), S(0, 3));
  EXPECT_EQ(WindowResizer::DefaultStrategies(2, 1), S(0, 0));
  EXPECT_EQ(WindowResizer::DefaultStrategies(3, 8), S(257, 3));
  EXPECT_EQ(WindowResizer::DefaultStrategies(4, 8), S(0, 0));
}

// Builds a control definition; parent defaults to 0, which these tests give to controls outside
// any container.
rt::ControlDefinition make(int number, rt::ControlType type, rt::Rect at, int parent = 0) {
  rt::ControlDefinition c;
  c.number = number;
  c.type = type;
  c.position = at;
  c.parent = parent;
  return c;
}

// A 400 x 300 window run by the resizer with strategy 2, as the procedures do.
class ResizeWindowTest : public ::testing::Test {
 protected:
  ResizeWindowTest() { rt::reportFailuresToGoogleTest(screen); }

  // Starts the window and waits until the screen is idle, so the returned handle is an opened
  // window whose resizer was set up at 400 x 300.
  int run(std::vector<rt::ControlDefinition> controls) {
    auto d = rt::testing::windowWith("Sized", std::move(controls));
    // This fixed starting size is the base that every later size is measured against.
    d.position = {rt::DefaultPosition, rt::DefaultPosition, 400, 300};
    rt::testing::startWindow(d, log, [this](rt::Window& w, const rt::Event& e) {
      if (e.number == rt::event::OpenWindow) {
        // The resizer is set up on the open event, when the controls exist; AUTOTRANSPARENT is set
        // before SetParents runs.
        resizer.Initialise(2, true, false);
        resizer.AUTOTRANSPARENT = 1;
        resizer.SetParents();
      }
      // Step 99: a control moves by itself, then a size event with the same size.
      if (e.number == rt::event::Accepted && e.control == 99) {
        // Moves control 5 directly and posts a Resized event without changing the window's size.
        w.setPosition(5, {1, 2, 3, 4});
        w.post(rt::event::Resized);
      }
      // The resizer is released on the close event.
      if (e.number == rt::event::CloseWindow) resizer.Release();
      return 0;
    });
    screen.waitIdle();
    return screen.window("Sized");
  }
  rt::Rect at(int w, int control) { return screen.control(w, control)->position; }

  // Members are built in declaration order and destroyed in reverse: the screen goes first, then
  // the resizer, then the log.
  rt::testing::EventLog log;
  WindowResizer resizer;
  rt::HeadlessScreen screen;
};

TEST_F(ResizeWindowTest, DoublingTheWidthMovesEachControlByItsStrategy) {
  int w = run({make(3, rt::ControlType::Image, {10, 10, 100, 50}),
               make(4, rt::ControlType::Entry, {100, 80, 60, 10}),
               make(5, rt::ControlType::Button, {340, 270, 45, 14}),
               make(6, rt::ControlType::Prompt, {10, 200, 40, 10})});
  // The window's minimum size is its initial 400 x 300.
  EXPECT_EQ(screen.windowState(w)->minWidth, 400);
  EXPECT_EQ(screen.windowState(w)->minHeight, 300);
  // Image: right margin 400-110=290, so width 800-290-10=500. Entry: x 100 and width 60 double.
  // Button: right gap 400-385=15, so x 800-15-45=740.
  screen.resize(w, 800, 300);
  EXPECT_EQ(at(w, 3), (rt::Rect{10, 10, 500, 50}));   // right margin of 290 kept
  EXPECT_EQ(at(w, 4), (rt::Rect{200, 80, 120, 10}));  // scaled across, height locked
  EXPECT_EQ(at(w, 5), (rt::Rect{740, 270, 45, 14}));  // keeps its gap to the far edges
  // With AUTOTRANSPARENT set, the prompt becomes transparent and the image does not.
  EXPECT_TRUE(screen.control(w, 6)->transparent);
  EXPECT_FALSE(screen.control(w, 3)->transparent);
}

TEST_F(ResizeWindowTest, BackToTheInitialSizeRestoresEveryControlExactly) {
  int w = run({make(4, rt::ControlType::Entry, {101, 80, 61, 10}),
               make(5, rt::ControlType::Button, {340, 270, 45, 14})});
  // Two other sizes come first, so any rounding carried from one size to the next would show in
  // the later checks.
  screen.resize(w, 517, 399);
  screen.resize(w, 433, 301);
  // 101 x 1.0825 = 109.33 rounds to 109, and 61 x 1.0825 = 66.03 rounds to 66; 301/300 held as
  // 1.0033 leaves y 80 and height 10 after rounding.
  EXPECT_EQ(at(w, 4), (rt::Rect{109, 80, 66, 10}));  // 433/400 = 1.0825
  // Returning to 400 x 300 gives the starting rectangles exactly, so each size is worked out from
  // the initial rectangles, not from the previous result.
  screen.resize(w, 400, 300);
  EXPECT_EQ(at(w, 4), (rt::Rect{101, 80, 61, 10}));
  EXPECT_EQ(at(w, 5), (rt::Rect{340, 270, 45, 14}));
}

TEST_F(ResizeWindowTest, ASizeEventWithAnUnchangedSizeMovesNothing) {
  // Pressing control 99 triggers the move-and-resize in the event handler.
  int w = run({make(5, rt::ControlType::Button, {340, 270, 45, 14}), rt::testing::button(99, "Step")});
  screen.resize(w, 500, 300);
  screen.press(w, 99);
  // Control 5 keeps the position set by hand: a size event at the same 500 x 300 moves nothing.
  EXPECT_EQ(at(w, 5), (rt::Rect{1, 2, 3, 4}));
}

TEST_F(ResizeWindowTest, ControlsInsideAContainerFollowTheContainer) {
  int w = run({make(13, rt::ControlType::Group, {10, 10, 200, 100}),
               make(14, rt::ControlType::Entry, {20, 20, 50, 10}),
               make(15, rt::ControlType::Entry, {20, 150, 50, 10}),
               make(1, rt::ControlType::Sheet, {4, 200, 300, 90}), make(2, rt::ControlType::Tab, {}, 1),
               make(16, rt::ControlType::Entry, {30, 220, 50, 10}, 2)});
  // Control 14 lies inside group 13's rectangle; 15, at y 150, is below the group, which ends at
  // 110, so it has no container.
  EXPECT_EQ(resizer.GetParentControl(14), 13);
  EXPECT_EQ(resizer.GetParentControl(15), 0);
  EXPECT_EQ(resizer.GetParentControl(16), 1);  // through its tab, to the sheet
  EXPECT_EQ(resizer.GetParentControl(13), 0);
  // The group keeps its right margin of 190, so it grows from 200 to 600 wide. Its contents scale
  // by 600/200 = 3: offset 10 becomes 30, giving x 40, and width 50 becomes 150. Control 15 scales
  // with the window by 2.
  screen.resize(w, 800, 300);
  EXPECT_EQ(at(w, 13), (rt::Rect{10, 10, 600, 100}));
  // Against the group's new rectangle: three times as wide.
  EXPECT_EQ(at(w, 14), (rt::Rect{40, 20, 150, 10}));
  EXPECT_EQ(at(w, 15), (rt::Rect{40, 150, 100, 10}));
}

TEST_F(ResizeWindowTest, AControlInsideAContainerStaysInsideIt) {
  // The group keeps its place and margins; a text inside it scales with it.
  int w = run({make(13, rt::ControlType::Group, {250, 100, 100, 100}),
               make(14, rt::ControlType::String, {260, 110, 20, 10})});
  ASSERT_EQ(resizer.GetParentControl(14), 13);
  // Group: right margin 400-350=50 gives width 800-50-250=500, and bottom margin 300-200=100 gives
  // height 600-100-100=400. The text's offset of 10 becomes 50 across and 40 down, putting it at
  // 300,140.
  screen.resize(w, 800, 600);
  EXPECT_EQ(at(w, 13), (rt::Rect{250, 100, 500, 400}));
  EXPECT_EQ(at(w, 14), (rt::Rect{300, 140, 100, 40}));  // five times as wide, four times as high
}

}  // namespace
