// The browse's paging engine on the headless screen over both backends: a
// list of 10 rows over more records, moved by row, page, either end and the
// thumb; reloads that keep the selected record on its row; a whole result
// loaded at once; rows deleted underneath the list; a failed read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/browse/browse_steps.h"
#include "item_browse.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/properties.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;

// What the list shows: its first and last names and the selected one.
struct Page {
  std::string first, last, selected;
  int row = 0;
  friend bool operator==(const Page&, const Page&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Page& p) {
    return os << p.first << ".." << p.last << " row " << p.row << " (" << p.selected << ")";
  }
};

class BrowsePagingTest : public BrowseTest {
 protected:
  Page page() {
    auto names = shownNames();
    Page p;
    if (names.empty()) return p;
    p.first = names.front();
    p.last = names.back();
    p.row = selectedRow();
    if (p.row >= 1 && p.row <= static_cast<int>(names.size())) p.selected = names[static_cast<std::size_t>(p.row) - 1];
    return p;
  }
  void key(int code) { screen.key(browseWindow(), ItemList, code); }
  void pageThroughTwentyFive(std::uint8_t quickScan);
};

TEST_P(BrowsePagingTest, TenRowsOverTwentyFiveRecordsPageRowAndEndMoves) {
  addNumbered(25);
  // Quick-scan reading during multi-row fetches changes nothing the user sees.
  for (std::uint8_t quickScan : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(quickScan));
    pageThroughTwentyFive(quickScan);
  }
}

void BrowsePagingTest::pageThroughTwentyFive(std::uint8_t quickScan) {
  startBrowse({.quickScan = quickScan});
  EXPECT_EQ(page(), (Page{"r01", "r10", "r01", 1}));
  EXPECT_EQ(shownNames().size(), 10u);

  struct Step {
    int key;
    Page expected;
    int thumb;  // -1: not checked
  } steps[] = {
      {rt::key::PgDn, {"r11", "r20", "r11", 1}, 50},
      // The data ends: the list shows the last ten and the selection moves by the shortfall.
      {rt::key::PgDn, {"r16", "r25", "r21", 6}, 50},
      {rt::key::Down, {"r16", "r25", "r22", 7}, -1},
      {rt::key::End, {"r16", "r25", "r25", 10}, -1},
      // Nothing below the last record: the thumb goes to the end.
      {rt::key::Down, {"r16", "r25", "r25", 10}, 100},
      {rt::key::PgUp, {"r06", "r15", "r15", 10}, 50},
      {rt::key::Up, {"r06", "r15", "r14", 9}, -1},
      {rt::key::Home, {"r01", "r10", "r01", 1}, -1},
      // Nothing above the first record: the selection stays and the thumb goes to the top.
      {rt::key::Up, {"r01", "r10", "r01", 1}, 0},
      {rt::key::PgUp, {"r01", "r10", "r01", 1}, 0},
      // Ctrl with Home and End jumps as they do alone.
      {rt::key::Ctrl + rt::key::End, {"r16", "r25", "r25", 10}, -1},
      {rt::key::Ctrl + rt::key::Home, {"r01", "r10", "r01", 1}, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "key " << step.key << " to " << step.expected);
    key(step.key);
    EXPECT_EQ(page(), step.expected);
    if (step.thumb >= 0) EXPECT_EQ(thumb(), step.thumb);
    EXPECT_EQ(shownNames().size(), 10u);
  }
  screen.closeWindow(browseWindow());
}

TEST_P(BrowsePagingTest, OneRowDownAtThePageEdgeMovesTheListUnderTheSelection) {
  addNumbered(12);
  startBrowse({});
  screen.chooseRow(browseWindow(), ItemList, 10);
  key(rt::key::Down);
  EXPECT_EQ(page(), (Page{"r02", "r11", "r11", 10}));
  key(rt::key::Down);
  key(rt::key::Down);  // the end: nothing more to read
  EXPECT_EQ(page(), (Page{"r03", "r12", "r12", 10}));
}

TEST_P(BrowsePagingTest, TheThumbJumpsToEitherEndOrPagesWhenTheOrderHasNoStep) {
  addNumbered(40);
  startBrowse({});
  const int w = browseWindow();
  struct Drag {
    int position;
    Page expected;
  } drags[] = {
      {70, {"r11", "r20", "r11", 1}},  // beyond the middle: a page down
      {50, {"r11", "r20", "r11", 1}},  // the middle itself: nothing
      {100, {"r31", "r40", "r40", 10}},
      {30, {"r21", "r30", "r30", 10}},  // before the middle: a page up
      {1, {"r01", "r10", "r01", 1}},
      {100, {"r31", "r40", "r40", 10}},
      {0, {"r01", "r10", "r01", 1}},
  };
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.position);
    screen.dragThumb(w, ItemList, drag.position);
    EXPECT_EQ(page(), drag.expected);
  }
}

// A text key's step: the thumb stands where the selected name's first
// letter lies between the first name's and the last's, and a drag goes to
// the first name at or after the letter at that place.
TEST_P(BrowsePagingTest, ATextStepPlacesTheThumbByTheLeadingCharacters) {
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(std::string(1, c) + "x");
  addItems(names);
  TextStep step;
  startBrowse({.order = ItemByName, .step = &step});
  EXPECT_EQ(thumb(), 0);
  // The place of a name: its letter's share of the way from a to z.
  auto placeOf = [](char letter) { return static_cast<int>(std::lround((letter - 'a') * 100.0 / ('z' - 'a'))); };
  struct Drag {
    int position;
    char first;  // the letter of the name the drag goes to
  } drags[] = {
      {50, 'n'},  // half way lies after m's names
      {4, 'b'},
      {96, 'y'},
      {30, 'i'},  // 7.5 letters on: past h's names
  };
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.position);
    screen.dragThumb(browseWindow(), ItemList, drag.position);
    EXPECT_EQ(page().selected, std::string(1, drag.first) + "x");
    EXPECT_EQ(thumb(), placeOf(drag.first));
  }
  key(rt::key::End);
  EXPECT_EQ(thumb(), 100);
  key(rt::key::Home);
  EXPECT_EQ(thumb(), 0);
  // The browse lets go of the step when it ends.
  screen.closeWindow(browseWindow());
  screen.waitIdle();
}

TEST_P(BrowsePagingTest, AWholeResultLoadedAtOnceOnlyMovesTheSelection) {
  addNumbered(25);
  startBrowse({.fileLoaded = 1});
  EXPECT_EQ(shownNames().size(), 25u);
  EXPECT_EQ(page(), (Page{"r01", "r25", "r01", 1}));
  key(rt::key::PgDn);
  EXPECT_EQ(page().selected, "r11");
  EXPECT_EQ(thumb(), 11 * 100 / 25);
  key(rt::key::End);
  EXPECT_EQ(page().selected, "r25");
  EXPECT_EQ(thumb(), 100);
  screen.dragThumb(browseWindow(), ItemList, 40);
  EXPECT_EQ(page().selected, "r10");
  EXPECT_EQ(shownNames().size(), 25u);
}

TEST_P(BrowsePagingTest, FewerRecordsThanRowsShowAllWithoutAScrollBar) {
  addNumbered(3);
  startBrowse({});
  EXPECT_EQ(page(), (Page{"r01", "r03", "r01", 1}));
  EXPECT_FALSE(screen.control(browseWindow(), ItemList)->vscroll);
  key(rt::key::PgDn);
  EXPECT_EQ(page(), (Page{"r01", "r03", "r03", 3}));
}

TEST_P(BrowsePagingTest, AFullPageShowsTheScrollBar) {
  addNumbered(10);
  startBrowse({});
  EXPECT_TRUE(screen.control(browseWindow(), ItemList)->vscroll);
}

TEST_P(BrowsePagingTest, RowsDeletedByAnotherStationBetweenScrollsAreSkipped) {
  addNumbered(25);
  startBrowse({});
  // The last shown row and the two after it go while the page is shown.
  sql("DELETE FROM " + itemTableName() + " WHERE \"INum\" IN (10, 11, 12)");
  key(rt::key::PgDn);
  EXPECT_EQ(page(), (Page{"r13", "r22", "r13", 1}));
  sql("DELETE FROM " + itemTableName() + " WHERE \"INum\" = 13");
  key(rt::key::Up);
  // The row read before is still shown until the page is reloaded.
  EXPECT_THAT(shownNames(), ElementsAre("r09", "r13", "r14", "r15", "r16", "r17", "r18", "r19", "r20", "r21"));
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_TRUE(screen.messages().empty());
}

TEST_P(BrowsePagingTest, AnEmptyTableShowsNoRowsAndDisablesChangeAndDelete) {
  startBrowse({});
  const int w = browseWindow();
  EXPECT_TRUE(shownNames().empty());
  EXPECT_TRUE(screen.disabled(w, ChangeButton));
  EXPECT_TRUE(screen.disabled(w, DeleteButton));
  EXPECT_FALSE(screen.disabled(w, InsertButton));
  key(rt::key::PgDn);
  key(rt::key::End);
  EXPECT_TRUE(shownNames().empty());
}

TEST_P(BrowsePagingTest, AReadErrorDuringAFetchIsReportedAndClosesTheWindow) {
  addNumbered(25);
  startBrowse({});
  sql("DROP TABLE " + itemTableName());
  screen.answerNextMessage(rt::ButtonOk);
  key(rt::key::PgDn);
  EXPECT_FALSE(screen.findWindow("Items"));
  EXPECT_EQ(response, RequestCancelled);
  ASSERT_FALSE(screen.messages().empty());
  EXPECT_EQ(screen.messages().front().title, "Record Retrieval Error");
}

TEST_P(BrowsePagingTest, AListThatShowsMoreRowsAfterAResizeIsRefilled) {
  addNumbered(40);
  startBrowse({.resizer = true});
  const int w = browseWindow();
  key(rt::key::PgDn);
  ASSERT_EQ(page(), (Page{"r11", "r20", "r11", 1}));
  const int rowsBefore = screen.control(w, ItemList)->rowsShown;
  screen.resize(w, 200, 160 + 9 * 10);
  const int rowsAfter = screen.control(w, ItemList)->rowsShown;
  ASSERT_GT(rowsAfter, rowsBefore);
  EXPECT_EQ(static_cast<int>(shownNames().size()), rowsAfter);
  EXPECT_EQ(page().first, "r11");
  EXPECT_EQ(page().selected, "r11");
}

TEST_P(BrowsePagingTest, AListOnAHiddenTabIsLoadedWhenItsTabIsShown) {
  addNumbered(25);
  struct Case {
    std::uint8_t activeInvisible;
    std::size_t rowsBeforeTheTab;
  } cases[] = {{0, 0}, {1, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.activeInvisible));
    startBrowse({.onSecondTab = true, .activeInvisible = c.activeInvisible});
    const int w = browseWindow();
    EXPECT_EQ(screen.listRows(w, ItemList).size(), c.rowsBeforeTheTab);
    screen.chooseTab(w, Sheet, 2);
    EXPECT_EQ(page(), (Page{"r01", "r10", "r01", 1}));
    screen.closeWindow(w);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, BrowsePagingTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
