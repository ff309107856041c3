// Popup menus: item names, menu strings both ways, selection numbers, mimic
// and event items acting on the owner's window, and the toolbox thread.
#include "framework/services/popup_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Collects item names in order; items are numbered from 1, and Item takes an 8-bit index.
std::vector<std::string> names(const PopupManager& popup) {
  std::vector<std::string> out;
  for (std::size_t i = 1; i <= popup.Items(); ++i) out.push_back(popup.Item(static_cast<std::uint8_t>(i))->NAME);
  return out;
}

class PopupNamingTest : public ::testing::Test {
 protected:
  void SetUp() override { popup.Initialise(); }
  PopupManager popup;
};

// Names keep only the letters of the text, so "&Insert" becomes "Insert" and "!!!" falls back to
// "Item". A repeat gains a number from 1 upward, and "-" is named "Separator".
TEST_F(PopupNamingTest, NamesComeFromTheTextAndNeverRepeat) {
  popup.AddMenuItem("&Insert");
  popup.AddMenuItem("&Insert");
  for (int i = 0; i < 3; ++i) popup.AddMenuItem("-");
  popup.AddMenuItem("Query by Example...   ");
  popup.AddMenuItem("!!!");
  EXPECT_THAT(names(popup),
              ElementsAre("Insert", "Insert1", "Separator", "Separator1", "Separator2", "QuerybyExample", "Item"));
  // TEXT keeps the caption exactly as given, marks and padding included.
  EXPECT_EQ(popup.Item(3)->TEXT, "-");
  EXPECT_EQ(popup.Item(1)->TEXT, "&Insert");
}

TEST_F(PopupNamingTest, LeadingMarksSetStateAndAreStripped) {
  // "~" sets DISABLED and "+" sets CHECK to 1; both are removed from NAME and TEXT, and
  // BuildMenuText puts them back in that order after the '|' that starts each item.
  popup.AddMenuItem("~+Sort");
  const PopupItem* item = popup.Item(1);
  EXPECT_EQ(item->NAME, "Sort");
  EXPECT_EQ(item->DISABLED, 1);
  EXPECT_EQ(item->CHECK, 1);
  EXPECT_EQ(item->TEXT, "Sort");
  EXPECT_EQ(popup.BuildMenuText(), "|~+Sort");

  popup.AddMenuItem("-Unmarked");
  // A leading "-" on a caption sets CHECK to 2, which BuildMenuText writes back as "-".
  EXPECT_EQ(popup.Item(2)->CHECK, 2);
  popup.SetItemEnable("Sort", true);
  popup.SetItemEnable("Nowhere", false);  // ignored
  EXPECT_EQ(popup.BuildMenuText(), "|+Sort|-Unmarked");
}

TEST_F(PopupNamingTest, MenuStringsReadAndWriteTheSameNesting) {
  popup.AddMenu("File{Open|Save}Exit");
  ASSERT_EQ(popup.Items(), 4u);
  std::vector<std::pair<std::string, int>> items;
  for (std::uint8_t i = 1; i <= 4; ++i) items.emplace_back(popup.Item(i)->NAME, popup.Item(i)->DEPTH);
  EXPECT_THAT(items, ElementsAre(std::pair<std::string, int>{"File", 1}, std::pair<std::string, int>{"Open", 2},
                                 std::pair<std::string, int>{"Save", 2}, std::pair<std::string, int>{"Exit", 1}));
  // Each "{" makes the item before it the head of a submenu one level deeper, and writing the menu
  // back gives the same string.
  EXPECT_EQ(popup.BuildMenuText(), "|File{Open|Save}Exit");
  // File heads a submenu and is not counted.
  struct Case {
    int selection;
    std::string name;
  };
  // Selection numbers count only items that can be chosen, so the heading File is skipped: Open is
  // 1, Save 2 and Exit 3, while 0 and 4 fall outside and give "".
  for (Case c : {Case{1, "Open"}, Case{2, "Save"}, Case{3, "Exit"}, Case{0, ""}, Case{4, ""}})
    EXPECT_EQ(popup.GetItemName(c.selection), c.name) << c.selection;
}

TEST_F(PopupNamingTest, ItemsGoAfterTheNamedItemAtItsDepth) {
  popup.AddMenu("File{Open|Save}Exit");
  popup.AddItemAfter("Open", "Close", "&Close", 0);
  // Trailing blanks are trimmed from the new head and from each of its items, and the submenu goes
  // after Exit at Exit's depth.
  popup.AddSubMenu("Sort  ", "By Name|By Id  ", "Exit");
  popup.AddItemAfter("Missing", "Last", "Last", 1);  // appended
  EXPECT_EQ(popup.BuildMenuText(), "|File{Open|&Close|Save}Exit|Sort{By Name|By Id}Last");
  // Selection numbers now run Open 1, Close 2, Save 3, Exit 4, and By Name 5, since File and Sort
  // only head submenus.
  EXPECT_EQ(popup.GetItemName(4), "Exit");
  EXPECT_EQ(popup.GetItemName(5), "ByName");
  popup.DeleteItem("Close");
  EXPECT_EQ(popup.Locate("Close"), 0);
  // Unlike selections, Locate counts every item, heads included: File 1, Open 2, Save 3.
  EXPECT_EQ(popup.Locate("Save"), 3);
}

TEST_F(PopupNamingTest, IconsAddAClauseToEveryItemButSeparators) {
  popup.AddMenuItem("&Insert");
  popup.AddMenuItem("-");
  popup.AddMenuItem("&Change");
  popup.SetIcon("Insert", "INSERT.ICO");
  // Once any item has an icon, every item except separators carries a bracket clause, and items
  // without an icon get an empty "[]".
  EXPECT_EQ(popup.BuildMenuText(), "|[31848(~INSERT.ICO)]&Insert|-|[]&Change");
}

// Runs a browse-like window on a thread of its own whose "Menu" button
// asks the popup and notes the answer.
class PopupAskTest : public ::testing::Test {
 protected:
  // The headless screen runs windows on their own threads, and this routes their failures into
  // Google Test.
  PopupAskTest() { rt::reportFailuresToGoogleTest(screen); }

  // Initialise and Release run on the window's own thread, at open and at close. Button 9 asks the
  // popup and logs the answer, button 10 opens the toolbox, and button 11 runs onSwitch. The call
  // returns the window once the screen is idle.
  int run(std::function<void(rt::Window&)> setUp, int x = 0, int y = 0) {
    auto d = rt::testing::windowWith("Browse", {rt::testing::button(2, "&Insert"), rt::testing::button(3, "&Change"),
                                                rt::testing::button(9, "Menu"), rt::testing::button(10, "Toolbox"),
                                                rt::testing::button(11, "Switch")});
    rt::testing::startWindow(d, log, [this, setUp, x, y](rt::Window& w, const rt::Event& e) {
      if (e.number == rt::event::OpenWindow) {
        popup.Initialise();
        setUp(w);
      }
      if (e.number == rt::event::Accepted && e.control == 9) log.note("asked " + popup.Ask(x, y));
      if (e.number == rt::event::Accepted && e.control == 10) popup.StartToolbox("Browse Actions");
      if (e.number == rt::event::Accepted && e.control == 11 && onSwitch) onSwitch();
      if (e.number == rt::event::CloseWindow) popup.Release();
      return 0;
    });
    screen.waitIdle();
    return screen.window("Browse");
  }

  // Presses, posted events and answers, without focus changes.
  std::vector<std::string> actions() const {
    std::vector<std::string> out;
    for (const std::string& e : log.of())
      if (e.find(" 1 ") != std::string::npos || e.find(" 600 ") != std::string::npos || e.rfind("asked", 0) == 0)
        out.push_back(e);
    return out;
  }

  rt::testing::EventLog log;
  PopupManager popup;
  std::function<void()> onSwitch;  // run on the owner's thread by its "Switch" button
  rt::HeadlessScreen screen;
};

TEST_F(PopupAskTest, MimicItemsShowTheButtonAndPressIt) {
  int w = run([this](rt::Window& win) {
    // A mimic item shows the text of the button it mimics ("&Insert", not "!Add"), and a disabled
    // button ("Change") shows with "~".
    popup.AddItemMimic("Insert", "!Add", 2);
    popup.AddItemMimic("Change", "!&Edit", 3);
    popup.AddMenuItem("-");
    popup.AddMenuItem("Plain");
    popup.AddItemEvent("Refresh", 600, 2);
    win.disable(3);
  }, 0, 120);
  screen.answerNextPopup(1);
  log.clear();
  screen.press(w, 9);
  ASSERT_EQ(screen.popups().size(), 1u);
  EXPECT_EQ(screen.popups()[0].menu, "|&Insert|~&Change|-|Plain|Refresh");
  // An x of 0 goes to the screen as rt::DefaultPosition, while y is passed through.
  EXPECT_EQ(screen.popups()[0].x, rt::DefaultPosition);
  EXPECT_EQ(screen.popups()[0].y, 120);
  // Choosing a mimic item presses its button on the owner window, which logs "Browse 1 2".
  EXPECT_THAT(actions(), ElementsAre("Browse 1 9", "asked Insert", "Browse 1 2"));

  // Enabled later, the item keeps the state its first showing found.
  screen.waitIdle();
  struct Case {
    int selection;
    std::vector<std::string> seen;
  };
  // The separator takes no number, so Plain is 3 and Refresh 4. Plain only answers, Refresh posts
  // event 600 to control 2, and 0 answers "" with no action.
  const Case cases[] = {{3, {"Browse 1 9", "asked Plain"}},
                        {4, {"Browse 1 9", "asked Refresh", "Browse 600 2"}},
                        {0, {"Browse 1 9", "asked "}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selection);
    screen.answerNextPopup(c.selection);
    log.clear();
    screen.press(w, 9);
    EXPECT_EQ(screen.popups().back().menu, "|&Insert|~&Change|-|Plain|Refresh");
    EXPECT_EQ(actions(), c.seen);
  }
  // A cancelled menu leaves the last selection empty.
  EXPECT_EQ(popup.LastSelection(), "");
}

TEST_F(PopupAskTest, ToolboxRunsOnItsOwnThreadAndPostsBackToTheOwner) {
  int w = run([this](rt::Window&) {
    popup.AddItemMimic("Insert", "!Add", 2);
    popup.AddMenuItem("Plain");  // not on the toolbox
    popup.AddItemEvent("Refresh", 600, 3);
  });
  screen.press(w, 10);
  // The toolbox is a window of its own named by StartToolbox, with one button per mimic or event
  // item in order, and its width is exactly the sum of those two buttons.
  int toolbox = screen.window("Browse Actions");
  EXPECT_EQ(screen.text(toolbox, 1), "&Insert");
  EXPECT_EQ(screen.text(toolbox, 2), "Refresh");
  EXPECT_FALSE(screen.control(toolbox, 3));
  EXPECT_EQ(screen.windowState(toolbox)->position.width,
            screen.control(toolbox, 1)->position.width + screen.control(toolbox, 2)->position.width);

  // Each button acts for its own item, whatever items are not on the toolbox.
  struct Case {
    int button;
    const char* action;
  };
  for (Case c : {Case{1, "Browse 1 2"}, Case{2, "Browse 600 3"}}) {
    SCOPED_TRACE(c.button);
    log.clear();
    screen.press(toolbox, c.button);
    EXPECT_THAT(actions(), ElementsAre(c.action));
  }

  // The owner's own menu still works while the toolbox is open.
  screen.answerNextPopup("Plain");
  log.clear();
  screen.press(w, 9);
  EXPECT_THAT(actions(), ElementsAre("Browse 1 9", "asked Plain"));

  screen.closeWindow(toolbox);
  EXPECT_FALSE(screen.findWindow("Browse Actions"));
  // Closing the toolbox clears INTOOLBOX, and closing the owner as well leaves no thread running.
  EXPECT_EQ(popup.INTOOLBOX, 0);
  screen.closeWindow(w);
  EXPECT_EQ(rt::liveThreadCount(), 0);
}

TEST_F(PopupAskTest, ToolboxButtonsAreEnabledAndDisabledAsTheMenusItems) {
  int w = run([this](rt::Window& win) {
    popup.AddItemMimic("Insert", "!Add", 2);
    popup.AddItemMimic("Change", "!&Edit", 3);
    popup.AddItemEvent("Refresh", 600, 3);
    win.disable(3);
  });
  screen.press(w, 10);
  int toolbox = screen.window("Browse Actions");
  EXPECT_FALSE(screen.disabled(toolbox, 1));
  // Change mimics button 3, which was disabled at open, so its toolbox button starts disabled.
  EXPECT_TRUE(screen.disabled(toolbox, 2));  // its button is disabled
  EXPECT_FALSE(screen.disabled(toolbox, 3));

  onSwitch = [this] {
    popup.SetItemEnable("Change", true);
    popup.SetItemEnable("Refresh", false);
  };
  // The switch runs SetItemEnable on the owner's thread, and waitIdle lets the change reach the
  // toolbox's thread before the checks.
  screen.press(w, 11);
  screen.waitIdle();
  EXPECT_FALSE(screen.disabled(toolbox, 1));
  EXPECT_FALSE(screen.disabled(toolbox, 2));
  EXPECT_TRUE(screen.disabled(toolbox, 3));
  screen.answerNextPopup(0);
  screen.press(w, 9);
  // The states set by SetItemEnable also shape the next menu: Change is shown enabled even though
  // button 3 stayed disabled.
  EXPECT_EQ(screen.popups().back().menu, "|&Insert|&Change|~Refresh");
  screen.closeWindow(w);
}

TEST_F(PopupAskTest, ReleasingTheOwnerClosesAnOpenToolbox) {
  int w = run([this](rt::Window&) { popup.AddItemMimic("Insert", "!Add", 2); });
  screen.press(w, 10);
  ASSERT_TRUE(screen.findWindow("Browse Actions"));
  // Closing the owner runs Release, which closes the open toolbox and leaves no thread behind.
  screen.closeWindow(w);
  EXPECT_FALSE(screen.findWindow("Browse Actions"));
  EXPECT_EQ(rt::liveThreadCount(), 0);
}

}  // namespace
