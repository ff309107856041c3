// The toolbar's clients on the headless screen: enabled states and tips per
// request, routing of presses to the current client, and the choice of the
// current client when the window asks for one anew.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "framework/services/form_toolbar_client.h"
#include "framework/services/list_toolbar_client.h"
#include "framework/services/toolbar_buttons.h"
#include "framework/services/toolbar_manager.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Stands for the window procedure: notes what the clients ask of it.
struct WindowDouble : ToolbarWindow {
  // Counts each request a client makes, so tests can check saves, buffer rereads and the response
  // code.
  void PostCompleted() override { ++completed; }
  void UpdateBrowseBuffers() override { ++rereads; }
  void SetResponse(std::uint8_t r) override { response = r; }
  int completed = 0, rereads = 0, response = 0;
};

// Stands for a browse list.
struct BrowseDouble : ToolbarListTarget {
  explicit BrowseDouble(std::int32_t list) : list(list) {}
  std::int32_t ToolbarListControl() const override { return list; }
  std::int32_t list;
};

// Builds one 16-wide button per number from TbFirst to TbLast, side by side from x = 4; the third
// button sits at x = 36. Each carries "frame tip", so a test can tell which tips a client
// replaced.
std::vector<rt::ControlDefinition> frameToolbar() {
  std::vector<rt::ControlDefinition> buttons;
  for (int n = TbFirst; n <= TbLast; ++n) {
    rt::ControlDefinition b;
    b.number = n;
    b.type = rt::ControlType::Button;
    b.tip = "frame tip";
    b.position = {4 + 16 * (n - TbFirst), 2, 16, 14};
    buttons.push_back(b);
  }
  return buttons;
}

class ToolbarTest : public ::testing::Test {
 protected:
  ToolbarTest() { rt::reportFailuresToGoogleTest(screen); }

  // Runs a window with the frame's toolbar; `setUp` runs when it opens, and
  // toolbar presses go to the manager.
  int run(rt::WindowDefinition d, std::function<void(rt::Window&)> setUp) {
    d.toolbar = frameToolbar();
    rt::testing::startWindow(d, log, [this, setUp](rt::Window& w, const rt::Event& e) {
      if (e.number == rt::event::OpenWindow) setUp(w);
      if (e.number == rt::event::Accepted && e.control == 20) toolbar.SelectClient(0);
      if (e.number == rt::event::Accepted && e.control >= TbFirst && e.control <= TbLast)
        toolbar.TakeAccepted(&navigation, window);
      return 0;
    });
    screen.waitIdle();
    return screen.window(d.title);
  }

  // Returns the toolbar buttons the screen does not show as disabled.
  std::set<int> enabledButtons(int w) {
    std::set<int> out;
    for (int n = TbFirst; n <= TbLast; ++n)
      if (!screen.disabled(w, n)) out.insert(n);
    return out;
  }
  std::string tip(int w, int control) { return screen.control(w, control)->tip; }

  rt::testing::EventLog log;
  ToolbarManager toolbar;
  WindowDouble window;
  std::int32_t navigation = 0;
  rt::HeadlessScreen screen;  // last: ends the threads before the rest goes
};

// TbInsert is 2000 and TbDown 2008 here. Request 1 turns on only those two, plus history (2011)
// and help (2012) when asked for. Request 2 adds navigation 2004 to 2010. Each case opens a new
// window and calls Release.
TEST_F(ToolbarTest, FormClientShowsButtonsAndTipsByRequest) {
  struct Case {
    std::uint8_t request;
    bool history;
    bool helpEnabled;
    std::set<int> enabled;
    std::string tip2000, tip2008;
  };
  const Case cases[] = {
      {1, true, true, {2000, 2008, 2011, 2012}, "Save record and add another", "Save record and add another"},
      {1, false, false, {2000, 2008}, "Save record and add another", "Save record and add another"},
      {2, false, true, {2000, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2012},
       "Save this record and add a new one", "Save changes and go to next record"},
      // Delete: everything up to 2011 off, help and the tips left as they were.
      {3, true, true, {2012}, "frame tip", "frame tip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.request));
    FormToolbarClient form;
    rt::WindowDefinition d = rt::testing::windowWith("Form", {rt::testing::button(11, "Help")});
    int w = run(d, [&](rt::Window& win) {
      // HELPBUTTON names control 11, so whether help is disabled here decides whether 2012 is
      // turned on.
      if (!c.helpEnabled) win.disable(11);
      toolbar.Initialise();
      form.REQUEST = c.request;
      form.HISTORY = c.history;
      form.HELPBUTTON = 11;
      toolbar.AddClient(form, -1);
      toolbar.SelectClient(-1);
    });
    EXPECT_EQ(enabledButtons(w), c.enabled);
    EXPECT_EQ(tip(w, TbInsert), c.tip2000);
    EXPECT_EQ(tip(w, TbDown), c.tip2008);
    if (c.request == 2) {
      EXPECT_EQ(tip(w, TbBottom), "Save changes and go to last record");
      EXPECT_EQ(tip(w, TbUp), "Save changes and go to previous record");
    }
    screen.closeWindow(w);
    screen.waitIdle();
    toolbar.Release();
  }
}

TEST_F(ToolbarTest, FormNavigationSavesThroughTheWindowAndRemembersTheRequest) {
  FormToolbarClient form;
  int w = run(rt::testing::windowWith("Form"), [&](rt::Window&) {
    toolbar.Initialise();
    form.REQUEST = 2;
    toolbar.AddClient(form, -1);
    toolbar.SelectClient(-1);
  });
  // A navigation press is a save: it asks the window to complete once and stores the button in
  // navigation.
  screen.press(w, TbTop);
  EXPECT_EQ(window.completed, 1);
  EXPECT_EQ(navigation, TbTop);
  screen.press(w, TbInsert);
  EXPECT_EQ(window.completed, 2);
  EXPECT_EQ(navigation, TbInsert);
  // TbQuery neither completes nor changes navigation.
  screen.press(w, TbQuery);  // not a save: nothing happens
  EXPECT_EQ(window.completed, 2);
  EXPECT_EQ(navigation, TbInsert);
}

TEST_F(ToolbarTest, ListClientFollowsTheBrowseButtonsAndTurnsPressesIntoListEvents) {
  ListToolbarClient list;
  BrowseDouble browse(1);
  rt::ControlDefinition box;
  box.number = 1;
  box.type = rt::ControlType::List;
  box.position = {8, 20, 140, 100};
  auto d = rt::testing::windowWith("Browse", {box, rt::testing::button(2, "&Insert"),
                                              rt::testing::button(3, "&Change"), rt::testing::button(8, "Help")});
  int w = run(d, [&](rt::Window& win) {
    win.disable(8);
    toolbar.Initialise();
    list.BROWSE = &browse;
    list.INSERTBUTTON = 2;
    list.CHANGEBUTTON = 3;
    list.HELPBUTTON = 8;
    toolbar.AddClient(list, 1);
    toolbar.SelectClient(1);
  });
  // No delete or select button; help is disabled; history is never a list's.
  EXPECT_EQ(enabledButtons(w), (std::set<int>{2000, 2001, 2004, 2005, 2006, 2007, 2008, 2009, 2010}));
  EXPECT_EQ(tip(w, TbInsert), "Insert a new Record");
  EXPECT_EQ(tip(w, TbTop), "Go to the First Page");
  EXPECT_EQ(tip(w, TbUp), "Go to the Prior Record");

  struct Press {
    int button;
    std::string event;  // what reaches the window afterwards
  };
  // Change and Insert press the browse buttons 3 and 2. Movement and query presses become events 3
  // to 9 on list control 1, from Up's 3 to Query's 9.
  const Press presses[] = {{TbChange, "Browse 1 3"},  {TbInsert, "Browse 1 2"}, {TbBottom, "Browse 8 1"},
                           {TbTop, "Browse 7 1"},     {TbPageDown, "Browse 6 1"}, {TbPageUp, "Browse 5 1"},
                           {TbDown, "Browse 4 1"},    {TbUp, "Browse 3 1"},     {TbQuery, "Browse 9 1"}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.button);
    log.clear();
    screen.press(w, p.button);
    EXPECT_THAT(log.of(), ElementsAre("Browse 1 " + std::to_string(p.button), p.event));
  }
  // A list client never asks the window to complete.
  EXPECT_EQ(window.completed, 0);
}

TEST_F(ToolbarTest, ListSelectCompletesAndHistoryFallsThroughToNothing) {
  ListToolbarClient list;
  rt::ControlDefinition box;
  box.number = 1;
  box.type = rt::ControlType::List;
  box.position = {8, 20, 140, 100};
  auto d = rt::testing::windowWith("Select", {box, rt::testing::button(5, "&Select")});
  int w = run(d, [&](rt::Window& win) {
    toolbar.Initialise();
    list.SELECTBUTTON = 5;
    toolbar.AddClient(list, 1);
    toolbar.SelectClient(1);
    // TbHistory is enabled by hand only so that the press reaches the client, which then adds
    // nothing beyond the press itself.
    win.enable(TbHistory);  // so that the press below reaches the client
  });
  EXPECT_FALSE(screen.disabled(w, TbSelect));
  log.clear();
  screen.press(w, TbHistory);
  EXPECT_THAT(log.of(), ElementsAre("Select 1 2011"));
  // Select rereads the browse buffers once and sets response 1, after which the "Select" window is
  // expected to be gone.
  screen.press(w, TbSelect);
  EXPECT_EQ(window.rereads, 1);
  EXPECT_EQ(window.response, 1);
  EXPECT_FALSE(screen.findWindow("Select"));
}

TEST_F(ToolbarTest, SelectingAnewPrefersAVisibleListOverTheForm) {
  FormToolbarClient form;
  ListToolbarClient list;
  auto control = [](int number, rt::ControlType type, int parent, rt::Rect at) {
    rt::ControlDefinition c;
    c.number = number;
    c.type = type;
    c.parent = parent;
    c.position = at;
    return c;
  };
  auto d = rt::testing::windowWith(
      "Parent form", {control(1, rt::ControlType::Sheet, 0, {4, 4, 151, 112}),
                      control(2, rt::ControlType::Tab, 1, {}), control(7, rt::ControlType::Tab, 1, {}),
                      control(8, rt::ControlType::List, 7, {8, 20, 143, 74}), rt::testing::button(20, "Reselect")});
  int w = run(d, [&](rt::Window&) {
    toolbar.Initialise();
    form.REQUEST = 2;
    toolbar.AddClient(form, -1);
    toolbar.SelectClient(-1);
    // The list on control 8 is added without being selected, so the form starts as the current
    // client.
    toolbar.AddClient(list, 8);
  });
  struct Case {
    int tab;
    bool listWins;
  };
  for (Case c : {Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.tab);
    // The tab is chosen by position on sheet 1: 2 shows tab 7, which holds list 8, while 1 hides
    // it.
    screen.chooseTab(w, 1, c.tab);
    // The window asks for a client anew, as it does when a sheet's tab changes.
    log.clear();
    screen.press(w, 20);
    screen.press(w, TbDown);
    if (c.listWins) {
      // With the list visible, TbDown becomes a ScrollDown on control 8 and the list's tip is
      // shown. Otherwise the form saves once and keeps its own tip.
      EXPECT_THAT(log.of(rt::event::ScrollDown), ElementsAre("Parent form 4 8"));
      EXPECT_EQ(window.completed, 0);
      EXPECT_EQ(screen.control(w, TbDown)->tip, "Go to the Next Record");
    } else {
      EXPECT_THAT(log.of(rt::event::ScrollDown), IsEmpty());
      EXPECT_EQ(window.completed, 1);
      EXPECT_EQ(screen.control(w, TbDown)->tip, "Save changes and go to next record");
    }
  }
}

}  // namespace
