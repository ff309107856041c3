// Finding a parent in the program's own browse: query by example from the
// browse's Query button, the toolbar's query button and the list's popup
// menu, with saved queries and Clear; and the thumb, which shows where the
// selected parent's number lies between the lowest and the highest and goes
// where it is dragged, also after another station inserted and deleted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/procedure_windows.h"
#include "framework/browse/query_window.h"
#include "framework/services/toolbar_buttons.h"
#include "tests/app/program_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace pb = parent_browse;

class FindingTest : public ProgramTest {
 protected:
  std::string settingsText() const {
    std::ifstream in(dataDir() / "tarsk.INI");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int thumb(int b) { return screen.control(b, pb::List)->thumb; }
  std::string selectedNumber(int b) {
    const auto numbers = listColumn(b, pb::List, 1);
    const int row = screen.control(b, pb::List)->selected;
    return row >= 1 && row <= static_cast<int>(numbers.size()) ? numbers[static_cast<std::size_t>(row - 1)] : "";
  }
  // Where the thumb stands for number `id` between `low` and `high`.
  static int placeOf(std::int32_t id, std::int32_t low, std::int32_t high) {
    return static_cast<int>(std::lround((id - low) * 100.0 / (high - low)));
  }
};

TEST_P(FindingTest, TheToolbarButtonAndThePopupQueryTheBrowseWithSavedQueriesAndClear) {
  openFile(parents);
  for (const char* name : {"Smith", "Jones", "Smyth", "O'Neil", "smith"}) addParent(name);
  parents.close();
  start();
  const int b = browse();
  // The toolbar's query button, as Locate record.
  screen.press(screen.window("Application"), TbQuery);
  int w = screen.window(QueryWindow::Title);
  ASSERT_NE(w, 0);
  screen.type(w, QueryWindow::ValueEntry(1), "Sm*");
  screen.type(w, QueryWindow::NameEntry, "Sm names");
  screen.press(w, QueryWindow::SaveAsButton);
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_FALSE(screen.findWindow(QueryWindow::Title));
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("Smith", "Smyth"));
  EXPECT_EQ(screen.text(b, pb::QueryResult), "SUB(FIL:PARNAME,1,2) = 'Sm'");

  // The browse's own Query button.
  screen.press(b, pb::Query);
  w = screen.window(QueryWindow::Title);
  ASSERT_NE(w, 0);
  screen.type(w, QueryWindow::ValueEntry(1), "^SMITH");
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("Smith", "smith"));
  EXPECT_EQ(screen.text(b, pb::QueryResult), "(UPPER(FIL:PARNAME) = 'SMITH')");

  // The popup: the saved query, then Clear.
  screen.answerNextPopup("Sm names");
  screen.rightClick(b, pb::List, 1);
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("Smith", "Smyth"));
  EXPECT_EQ(screen.text(b, pb::QueryResult), "SUB(FIL:PARNAME,1,2) = 'Sm'");
  screen.answerNextPopup("Clear");
  screen.rightClick(b, pb::List, 1);
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("Smith", "Jones", "Smyth", "O'Neil", "smith"));
  EXPECT_EQ(screen.text(b, pb::QueryResult), "");
  // The query popup's own item opens the window.
  screen.answerNextPopup("Query");
  screen.rightClick(b, pb::List, 1);
  w = screen.window(QueryWindow::Title);
  ASSERT_NE(w, 0);
  screen.press(w, QueryWindow::CancelButton);

  // Saved in the program's settings file, the last query used as "tsMRU".
  const std::string text = settingsText();
  for (const char* line : {"BrowseFILE_Parent$Sm names$$Query_1=FIL:PARNAME,Sm*",
                           "BrowseFILE_Parent$tsMRU$$Query_1=FIL:PARNAME,\n"})
    EXPECT_THAT(text, HasSubstr(line));
}

TEST_P(FindingTest, TheThumbShowsWhereTheSelectedNumberLiesAndADragGoesThere) {
  openFile(parents);
  std::vector<std::int32_t> ids;
  for (int i = 1; i <= 200; ++i) ids.push_back(addParent("p" + std::to_string(i)));
  parents.close();
  const std::int32_t low = ids.front(), high = ids.back();
  start();
  const int b = browse();
  EXPECT_EQ(thumb(b), 0);
  for (int place : {50, 75, 2, 99}) {
    SCOPED_TRACE(place);
    screen.dragThumb(b, pb::List, place);
    const std::int32_t wanted = low + static_cast<std::int32_t>((high - low) * place / 100);
    EXPECT_EQ(selectedNumber(b), std::to_string(wanted));
    EXPECT_EQ(thumb(b), placeOf(wanted, low, high));
  }
  screen.key(b, pb::List, rt::key::End);
  EXPECT_EQ(thumb(b), 100);
  screen.key(b, pb::List, rt::key::Home);
  EXPECT_EQ(thumb(b), 0);
  screen.dragThumb(b, pb::List, 50);
  const std::int32_t middle = low + (high - low) / 2;
  ASSERT_EQ(selectedNumber(b), std::to_string(middle));

  // Another station deletes the upper parents, then inserts a hundred: the
  // selected parent stays, and the thumb follows the new highest number.
  const std::string table = tableName("dbo.Parent");
  struct Change {
    std::string statement;
    std::int32_t high;
  };
  const Change changes[] = {
      {"DELETE FROM " + table + " WHERE \"SysId\" > " + std::to_string(low + 149), low + 149},
      {"WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 100) INSERT INTO " + table +
           " (\"ParName\") SELECT 'q' || x FROM s",
       high + 100},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.statement);
    ASSERT_EQ(runOtherStation(TARSK_SQL_STATION, {change.statement}), 0);
    const int expected = placeOf(middle, low, change.high);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (thumb(b) != expected && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      screen.waitIdle();
    }
    EXPECT_EQ(thumb(b), expected);
    EXPECT_EQ(selectedNumber(b), std::to_string(middle));
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, FindingTest, ::testing::Values("sqlite", "postgresql"), rt::test::backendName);

}  // namespace
