// Live lists, with two stations as two processes over one database: the
// other station (tarsk_sql_station) inserts, changes and deletes parents and
// children, and this program's open parent browse and the child list of its
// open parent form show each change without any input, the selected record
// kept; a burst of rows is one reload; a form being edited keeps what the
// user typed and meets the other station's change at its save, as before;
// and with the setting off the lists stay as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/procedure_windows.h"
#include "runtime/data/change_watch.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/dialogs.h"
#include "tests/app/program_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace pb = parent_browse;
namespace pf = parent_form;

class LiveListsTest : public ProgramTest {
 protected:
  // The other station runs the statements, each committed on its own.
  void otherStation(const std::vector<std::string>& statements) {
    ASSERT_EQ(runOtherStation(TARSK_SQL_STATION, statements), 0);
  }
  std::string parentsSql() { return tableName("dbo.Parent"); }
  std::string childrenSql() { return tableName("dbo.child"); }

  // Waits, giving the program no input, until the list's first column is
  // `expected`; false after a limit that only guards against hanging.
  bool showsWithoutInput(int window, int list, const std::vector<std::string>& expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < limit) {
      screen.waitIdle();
      if (listColumn(window, list) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the list still shows " << ::testing::PrintToString(listColumn(window, list));
    return false;
  }
  std::string selectedName(int window, int list) {
    const auto rows = listColumn(window, list);
    const int row = screen.control(window, list)->selected;
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row - 1)] : "";
  }
};

struct Step {
  const char* what;
  std::string statement;  // $P: the parent table, $C: the child table, $3: parent p3's number
  std::vector<std::string> shown;
};

std::string expand(std::string text, const std::string& parents, const std::string& children,
                   std::int32_t p3) {
  for (auto [marker, value] : {std::pair<std::string, std::string>{"$P", parents},
                               {"$C", children}, {"$3", std::to_string(p3)}})
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;) text.replace(at, marker.size(), value);
  return text;
}

TEST_P(LiveListsTest, TheBrowseAndTheChildListShowAnotherStationsChangesKeepingTheSelection) {
  openFile(parents);
  for (const char* name : {"p1", "p2", "p4"}) addParent(name);
  const std::int32_t p3 = addParent("p3");
  parents.close();
  start();
  const int b = browse();
  ASSERT_THAT(listColumn(b, pb::List), ElementsAre("p1", "p2", "p4", "p3"));
  screen.chooseRow(b, pb::List, 4);
  ASSERT_EQ(selectedName(b, pb::List), "p3");

  const std::vector<Step> parentSteps = {
      {"a parent inserted", "INSERT INTO $P (\"ParName\") VALUES ('p5')", {"p1", "p2", "p4", "p3", "p5"}},
      {"a parent renamed", "UPDATE $P SET \"ParName\" = 'q2' WHERE \"ParName\" = 'p2'", {"p1", "q2", "p4", "p3", "p5"}},
      {"a parent above deleted", "DELETE FROM $P WHERE \"ParName\" = 'p4'", {"p1", "q2", "p3", "p5"}},
      {"the first parent deleted", "DELETE FROM $P WHERE \"ParName\" = 'p1'", {"q2", "p3", "p5"}},
  };
  for (const Step& step : parentSteps) {
    SCOPED_TRACE(step.what);
    otherStation({expand(step.statement, parentsSql(), childrenSql(), p3)});
    ASSERT_TRUE(showsWithoutInput(b, pb::List, step.shown));
    EXPECT_EQ(selectedName(b, pb::List), "p3");
  }

  // The form of p3, on its child tab: its child list follows the other
  // station too, while the browse beneath waits for the form to close.
  screen.press(b, pb::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  screen.chooseTab(form, pf::Sheet, 2);
  const std::vector<Step> childSteps = {
      {"a child inserted", "INSERT INTO $C (\"ChiName\", \"ParSysid\") VALUES ('c1', $3)", {"c1"}},
      {"a child inserted before it", "INSERT INTO $C (\"ChiName\", \"ParSysid\") VALUES ('c0', $3)", {"c0", "c1"}},
      {"another parent's child inserted",
       "INSERT INTO $C (\"ChiName\", \"ParSysid\") VALUES ('x', $3 + 1000)", {"c0", "c1"}},
      {"a child renamed", "UPDATE $C SET \"ChiName\" = 'c2' WHERE \"ChiName\" = 'c0'", {"c1", "c2"}},
      {"a child deleted", "DELETE FROM $C WHERE \"ChiName\" = 'c2'", {"c1"}},
  };
  for (const Step& step : childSteps) {
    SCOPED_TRACE(step.what);
    otherStation({expand(step.statement, parentsSql(), childrenSql(), p3)});
    ASSERT_TRUE(showsWithoutInput(form, pf::ChildList, step.shown));
    EXPECT_EQ(selectedName(form, pf::ChildList), "c1");
  }
  screen.chooseRow(form, pf::ChildList, 1);

  // Meanwhile the parents change again; the browse shows it once the form
  // has closed.
  otherStation({"UPDATE " + parentsSql() + " SET \"ParName\" = 'r2' WHERE \"ParName\" = 'q2'"});
  screen.press(form, pf::Cancel);
  ASSERT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
  ASSERT_TRUE(showsWithoutInput(b, pb::List, {"r2", "p3", "p5"}));
  EXPECT_EQ(selectedName(b, pb::List), "p3");
  EXPECT_TRUE(screen.messages().empty());
}

TEST_P(LiveListsTest, ABurstOfTenThousandRowsInOneTransactionIsOneReload) {
  openFile(parents);
  addParent("a");
  parents.close();
  start();
  const int b = browse();
  ASSERT_THAT(listColumn(b, pb::List), ElementsAre("a"));
  const std::int64_t before = rt::changeNoticesGiven();

  otherStation({"INSERT INTO " + parentsSql() +
                " (\"ParName\") WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 10000) "
                "SELECT 'n' || CAST(i AS TEXT) FROM g"});
  std::vector<std::string> page = {"a"};
  for (int i = 1; page.size() < static_cast<std::size_t>(screen.control(b, pb::List)->rowsShown); ++i)
    page.push_back("n" + std::to_string(i));
  ASSERT_TRUE(showsWithoutInput(b, pb::List, page));
  EXPECT_EQ(rt::changeNoticesGiven() - before, 1);

  // A later commit is the next reload: a notice per row of the burst would
  // have come before it.
  otherStation({"UPDATE " + parentsSql() + " SET \"ParName\" = 'z' WHERE \"ParName\" = 'a'"});
  page[0] = "z";
  ASSERT_TRUE(showsWithoutInput(b, pb::List, page));
  EXPECT_EQ(rt::changeNoticesGiven() - before, 2);
}

TEST_P(LiveListsTest, AFormBeingEditedKeepsItsTypingAndMeetsTheOtherChangeAtItsSave) {
  openFile(parents);
  const std::int32_t id = addParent("Ann");
  parents.close();
  openFile(children);
  addChild(id, "c1");
  children.close();
  start();
  screen.press(browse(), pb::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  screen.type(form, pf::NameEntry, "Amy");
  screen.chooseTab(form, pf::Sheet, 2);
  ASSERT_THAT(listColumn(form, pf::ChildList), ElementsAre("c1"));

  otherStation({"UPDATE " + parentsSql() + " SET \"ParName\" = 'Bea' WHERE \"SysId\" = " + std::to_string(id),
                "INSERT INTO " + childrenSql() + " (\"ChiName\", \"ParSysid\") VALUES ('c2', " + std::to_string(id) + ")"});
  ASSERT_TRUE(showsWithoutInput(form, pf::ChildList, {"c1", "c2"}));
  EXPECT_EQ(screen.text(form, pf::NameEntry), "Amy");

  screen.chooseTab(form, pf::Sheet, 1);
  EXPECT_EQ(screen.text(form, pf::NameEntry), "Amy");
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(form, pf::Ok);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Record Was Not Updated");
  EXPECT_EQ(screen.text(form, pf::NameEntry), "Bea");

  // Saved again, with the other station's version seen, the change lands
  // and the browse shows it.
  screen.type(form, pf::NameEntry, "Amy");
  screen.press(form, pf::Ok);
  ASSERT_FALSE(screen.findWindow("Changing a FILE_Parent Record"));
  EXPECT_THAT(listColumn(browse(), pb::List), ElementsAre("Amy"));
}

TEST_P(LiveListsTest, WithTheSettingOffTheListsStayAsTheyWere) {
  std::ofstream(dataDir() / "tarsk.INI") << "[Preferences]\nLiveLists=0\n";
  openFile(parents);
  addParent("a");
  parents.close();
  start();
  const int b = browse();
  ASSERT_THAT(listColumn(b, pb::List), ElementsAre("a"));

  // A watch of the test's own hears of the change: had the browse watched,
  // its notice would have been posted at that same moment.
  std::atomic<bool> heard = false;
  auto own = rt::watchTable(rt::resolveDatabase(""), "dbo.Parent", [&heard] { heard = true; });
  ASSERT_TRUE(own);
  otherStation({"INSERT INTO " + parentsSql() + " (\"ParName\") VALUES ('b')"});
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!heard && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(heard);
  screen.waitIdle();
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("a"));
  EXPECT_EQ(rt::pendingChangeNotices(), 1) << "the test's own notice alone";
  own.reset();

  // Its own reload, as ever, shows the row.
  screen.key(b, pb::List, rt::key::End);
  EXPECT_THAT(listColumn(b, pb::List), ElementsAre("a", "b"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LiveListsTest, ::testing::Values("sqlite", "postgresql"), rt::test::backendName);

}  // namespace
