// Query by example on a browse, on the headless screen over both backends:
// the query window reached by the Query button, values carrying SQL, every
// kind of filter found by the database as the program would find it, a query
// paged through, saved queries written, listed, recalled from the popup menu
// and cleared, and a saved column that no longer exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "framework/browse/query_by_example.h"
#include "framework/browse/query_window.h"
#include "framework/services/ini_manager.h"
#include "item_browse.h"
#include "runtime/data/expression.h"
#include "runtime/data/expression_eval.h"
#include "runtime/data/expression_sql.h"
#include "runtime/data/postgres/postgres_connection.h"
#include "runtime/data/sqlite/sqlite_connection.h"
#include "runtime/settings/ini_file.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/properties.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test gets its own scratch directory for the settings file. It is named by process id and
// test name, so runs do not share saved queries.
class QueryBrowseTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    dir_ = std::filesystem::temp_directory_path() /
           ("tarsk-qbe-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first drops what a run that stopped before TearDown left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    iniFile = (dir_ / "tarsk.INI").string();
    // The settings manager is initialised before query.Init, which is given its address.
    ini.Initialise(iniFile);
    query.Init(errors, "Items", &ini);
    query.SaveQueries = 1;
    query.ItemIcon = "QBEITEM.ICO";
    query.MenuIcon = "QBEMENU.ICO";
    // The order of AddItem numbers the columns, Name 1 and Number 2. The window's Caption,
    // ValueEntry, LowEntry and HighEntry indexes follow it.
    query.AddItem("ITM:NAME", "Name", "@s20");
    query.AddItem("ITM:NUM", "Number", "@n6");
  }
  void TearDown() override {
    // The base is torn down first, so the browse ends before the settings go. A test that has
    // already released the settings leaves SECTORS empty, and the check keeps them from being
    // released twice.
    BrowseTest::TearDown();
    if (ini.SECTORS) ini.Release();
    std::filesystem::remove_all(dir_);
  }

  void startQueryBrowse() {
    ItemBrowseOptions options;
    options.query = &query;
    startBrowse(options);
  }
  int queryWindow() { return screen.window(QueryWindow::Title); }
  // The browse's QueryResult control shows the filter text built by the last apply; the tests
  // compare it as a string.
  std::string queryResult() { return screen.text(browseWindow(), QueryResult); }
  std::string fileText() const {
    // The whole file is read so that tests can look for the rows the settings manager wrote.
    std::ifstream in(iniFile);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Opens the query window, types the values (entry -> text), applies.
  void applyQuery(const std::vector<std::pair<int, std::string>>& values) {
    // The window reopens with the last applied values, and entries not listed keep them. Callers
    // therefore clear an entry by typing "" before their own value.
    screen.press(browseWindow(), QueryButton);
    const int w = queryWindow();
    for (const auto& [entry, text] : values) screen.type(w, entry, text);
    screen.press(w, QueryWindow::ApplyButton);
    EXPECT_FALSE(screen.findWindow(QueryWindow::Title)) << "the window closes on Apply";
  }
  // The popup's items below the "View" heading, as the menu text shows them.
  std::vector<std::string> savedItems() {
    // Only the last popup shown is read; with none, no items.
    auto popups = screen.popups();
    if (popups.empty()) return {};
    std::vector<std::string> items;
    bool inView = false;
    // Items are the depth-2 entries after the "View" heading, and the first other entry ends the
    // walk. For example, the result is "Late", "Sm names", "-", "C&lear", with separators shown as
    // "-".
    for (const auto& entry : popups.back().entries) {
      if (entry.text == "View") inView = true;
      else if (inView && entry.depth == 2) items.push_back(entry.separator ? "-" : entry.text);
      else if (inView) break;
    }
    return items;
  }

  std::filesystem::path dir_;
  std::string iniFile;
  IniManager ini;
  QueryByExample query;
  // Both dialects are kept whatever backend the instance runs, so each filter is checked against
  // both.
  const rt::SqliteDialect sqlite_;
  const rt::PostgresDialect postgres_;
};

TEST_P(QueryBrowseTest, ValuesCarryingSqlFindNothingAndLeaveTheTablesIntact) {
  addItems({"alpha", "beta"});
  addItem("O''Neil", 3);  // the statement's quoting
  // The child table's row count is taken now, so the end of the test can show that no typed value
  // changed it.
  const std::vector<std::string> children = column("SELECT count(*) FROM " + tableName("dbo.child"));
  startQueryBrowse();
  ASSERT_EQ(shownNames().size(), 3u);

  struct Case {
    int entry;
    std::string typed;
    std::string filter;
  };
  // Each typed text becomes a quoted literal with its apostrophes doubled. A leading "*" turns the
  // comparison into an INSTRING(...) <> 0 search for the rest.
  const Case cases[] = {
      {QueryWindow::ValueEntry(1), "x' OR '1'='1", "(ITM:NAME = 'x'' OR ''1''=''1')"},
      {QueryWindow::ValueEntry(1), "'; DROP TABLE child; --", "(ITM:NAME = '''; DROP TABLE child; --')"},
      {QueryWindow::ValueEntry(1), "*'; DROP TABLE TItem; --", "INSTRING('''; DROP TABLE TItem; --',ITM:NAME,1,1) <> 0"},
      {QueryWindow::ValueEntry(2), "1) OR (1=1", "(ITM:NUM = '1) OR (1=1')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Both entries are cleared first so that only this case's value is applied.
    applyQuery({{QueryWindow::ValueEntry(1), ""}, {QueryWindow::ValueEntry(2), ""}, {c.entry, c.typed}});
    EXPECT_EQ(queryResult(), c.filter);
    EXPECT_THAT(shownNames(), IsEmpty());
  }
  // A value with an apostrophe finds its record.
  applyQuery({{QueryWindow::ValueEntry(1), "O'Neil"}, {QueryWindow::ValueEntry(2), ""}});
  // The apostrophe is doubled inside the literal, and the match is the stored O'Neil.
  EXPECT_EQ(queryResult(), "(ITM:NAME = 'O''Neil')");
  EXPECT_THAT(shownNames(), ElementsAre("O'Neil"));

  // The names and the child count are unchanged after every case.
  EXPECT_THAT(tableNames(), ElementsAre("alpha", "beta", "O'Neil"));
  EXPECT_EQ(column("SELECT count(*) FROM " + tableName("dbo.child")), children);
}

// Every statement the query's browse runs, seen through a log on its connections.
class QueryStatementsTest : public QueryBrowseTest {
 protected:
  // Each query starts from the whole table shown, so that what the one
  // before found does not change where reading starts.
  std::set<std::string> statementsFor(const std::string& typed) {
    // Applying an empty query first shows the whole table again.
    applyQuery({{QueryWindow::ValueEntry(1), ""}, {QueryWindow::ValueEntry(2), ""}});
    // The log is cleared only after the clearing apply, so the set holds just the statements of
    // the typed query.
    logging.log->clear();
    applyQuery({{QueryWindow::ValueEntry(1), typed}, {QueryWindow::ValueEntry(2), ""}});
    const auto statements = logging.log->statements();
    // Kept as a set: the same statement run twice counts once.
    return {statements.begin(), statements.end()};
  }

  rt::test::StatementLogging logging;  // made with the fixture: before SetUp connects
};

// A typed value with quotes, semicolons, a zero byte or bytes above 127 runs
// no statement that plain values of the same kinds do not run too, and finds
// exactly the records that hold it.
TEST_P(QueryStatementsTest, TypedValuesCarryingSqlRunOnlyTheStatementsOfPlainOnes) {
  addItems({"alpha", "O''Neil", "a;b"});  // quotes doubled for the INSERT
  startQueryBrowse();
  ASSERT_EQ(shownNames().size(), 3u);
  std::set<std::string> plain;
  // The plain values cover an exact match found and not found, a one-character value, and a
  // contains-search found and not found. Together they give the statements of each kind of filter.
  for (const char* typed : {"alpha", "harmless", "a", "*ph", "*zz"}) {
    const auto statements = statementsFor(typed);
    plain.insert(statements.begin(), statements.end());
  }

  struct Case {
    std::string typed;
    std::vector<std::string> found;
  };
  // The std::string built with length 4 keeps its zero byte, which a plain C string would end at.
  const Case cases[] = {
      {"x' OR '1'='1", {}},
      {"a;b", {"a;b"}},
      {"O'Neil", {"O'Neil"}},
      {"*'; DROP TABLE TItem; --", {}},
      {"*;", {"a;b"}},
      {"é€;'", {}},
      {std::string("a\0;b", 4), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Every statement must be one seen for a plain value. That holds only if no typed text appears
    // in the statements' text, so the value changes only what is found.
    for (const std::string& statement : statementsFor(c.typed)) EXPECT_TRUE(plain.count(statement)) << statement;
    EXPECT_EQ(shownNames(), c.found);
  }
  // The three rows survive every case.
  EXPECT_THAT(tableNames(), ElementsAre("alpha", "O'Neil", "a;b"));
}

// The derived fixture needs its own instantiation; the one for QueryBrowseTest does not run it.
INSTANTIATE_TEST_SUITE_P(Backends, QueryStatementsTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

TEST_P(QueryBrowseTest, AQueryPagesLikeATableOfItsMatches) {
  // 25 matches spread among 75 records: every third is "m01".."m25".
  for (int i = 1; i <= 75; ++i) {
    // Every third record is an "m" name numbered i/3 and the rest are "x" names numbered i. For
    // example, i=3 gives m01, i=4 gives x04, i=13 gives x13 and i=75 gives m25.
    const int n = i % 3 == 0 ? i / 3 : i;
    addItem((i % 3 == 0 ? "m" : "x") + std::string(n < 10 ? "0" : "") + std::to_string(n), i);
  }
  startQueryBrowse();
  applyQuery({{QueryWindow::ValueEntry(1), "m*"}});
  // "m*" becomes a comparison of the first character.
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,1) = 'm'");

  // The page is summarised as first..last shown name plus the selected name; selectedRow is
  // 1-based, and "-" stands for an empty list.
  auto page = [&] {
    auto names = shownNames();
    const int row = selectedRow();
    std::string selected = row >= 1 && row <= static_cast<int>(names.size()) ? names[row - 1] : "";
    return names.empty() ? std::string("-") : names.front() + ".." + names.back() + " " + selected;
  };
  // A page shows ten matches. PgDn moves the selection ten rows, m11 to m21, but the page stops at
  // the last ten, m16..m25. End selects m25, and PgUp from there goes back ten to m15.
  EXPECT_EQ(page(), "m01..m10 m01");
  struct Step {
    int key;
    const char* expected;
  } steps[] = {
      {rt::key::PgDn, "m11..m20 m11"}, {rt::key::PgDn, "m16..m25 m21"}, {rt::key::PgUp, "m06..m15 m11"},
      {rt::key::Home, "m01..m10 m01"}, {rt::key::End, "m16..m25 m25"},  {rt::key::PgUp, "m06..m15 m15"},
      {rt::key::Home, "m01..m10 m01"},
  };
  for (const Step& step : steps) {
    screen.key(browseWindow(), ItemList, step.key);
    EXPECT_EQ(page(), step.expected) << "key " << step.key;
  }
  // A number's digits, matched as text in the database: 3, 13, 23 and 30-39
  // among the numbers, of which only the multiples of three are matches.
  applyQuery({{QueryWindow::ValueEntry(1), ""}, {QueryWindow::ValueEntry(2), "*3"}});
  // The number is formatted with its picture and upper-cased before the search, so "3" is looked
  // for in the number's text.
  EXPECT_EQ(queryResult(), "INSTRING('3',UPPER(FORMAT(ITM:NUM,@n6)),1,1) <> 0");
  // Matching numbers are 3, 13, 23 and 30 to 39, then 43, 53, 63 and 73: seventeen in all. The
  // first ten are shown.
  EXPECT_THAT(shownNames(),
              ElementsAre("m01", "x13", "x23", "m10", "x31", "x32", "m11", "x34", "x35", "m12"));
  screen.key(browseWindow(), ItemList, rt::key::End);
  // End shows the last ten of the seventeen, 34 up to 73.
  EXPECT_EQ(page(), "x34..x73 x73");
}

TEST_P(QueryBrowseTest, EveryKindOfFilterFindsInTheDatabaseWhatTheProgramWould) {
  struct Item {
    const char* name;
    std::int32_t number;
  };
  // The names mix case, hold an apostrophe doubled for the INSERT, and carry negative, zero and
  // large numbers.
  const Item items[] = {{"Smith", 5},  {"smithers", 12}, {"Jones", 123}, {"O''Neil", -7},
                        {"Brown", 1000}, {"brownie", 0},   {"Sm", 81819}};
  for (const Item& item : items) addItem(item.name, item.number);
  // Columns 3 and 4 read the same number through other pictures, so one value is queried as an
  // amount and as a day.
  query.AddItem("ITM:NUM", "Amount", "@n-10.2");
  query.AddItem("ITM:NUM", "Day", "@d2");
  startQueryBrowse();
  const rt::RecordDescription record = itemRecord();
  // What the program's own evaluator lets through, row by row.
  auto evaluated = [&](const std::string& filter) {
    std::string error;
    rt::ExprPtr tree = rt::parseFilter(filter, record, error);
    EXPECT_TRUE(tree) << filter << ": " << error;
    std::vector<std::string> names;
    for (const Item& item : items) {
      std::string name = item.name;
      // Undoes the INSERT's doubling, so O''Neil is compared as the stored O'Neil.
      if (const auto at = name.find("''"); at != std::string::npos) name.erase(at, 1);
      auto value = [&](int field) {
        // Field 0 is the name; any other field is the number.
        return field == 0 ? rt::SqlValue::ofText(name) : rt::SqlValue::ofInteger(item.number);
      };
      // A filter that fails to parse, already reported above, lets every row through.
      if (!tree || rt::isTrue(rt::evaluate(*tree, record, value))) names.push_back(name);
    }
    return names;
  };
  const std::vector<std::pair<int, std::string>> cases[] = {
      {{QueryWindow::ValueEntry(1), "*mit"}},
      {{QueryWindow::ValueEntry(1), "^SMITH"}},
      {{QueryWindow::ValueEntry(1), "Sm*"}},
      {{QueryWindow::ValueEntry(1), "^sm*"}},
      {{QueryWindow::ValueEntry(1), "*^MIT"}},
      {{QueryWindow::ValueEntry(1), "<>Jones"}},
      {{QueryWindow::ValueEntry(1), ">b"}},
      {{QueryWindow::ValueEntry(1), "~Jones"}},
      {{QueryWindow::ValueEntry(1), "*'"}},
      {{QueryWindow::ValueEntry(1), "*"}},
      {{QueryWindow::LowEntry(1), "B"}, {QueryWindow::HighEntry(1), "S"}},
      {{QueryWindow::ValueEntry(2), "*2"}},
      {{QueryWindow::ValueEntry(2), "1*"}},
      {{QueryWindow::ValueEntry(2), "-7"}},
      {{QueryWindow::ValueEntry(2), "<>"}},
      {{QueryWindow::ValueEntry(2), "<0"}},
      {{QueryWindow::LowEntry(2), "0"}, {QueryWindow::HighEntry(2), "1,000"}, {QueryWindow::ValueEntry(2), "="}},
      {{QueryWindow::ValueEntry(3), "*.00"}},
      {{QueryWindow::ValueEntry(3), "-7*"}},
      {{QueryWindow::ValueEntry(3), "*3.0"}},
      {{QueryWindow::ValueEntry(3), "12.5"}},
      {{QueryWindow::ValueEntry(4), "*2"}},
      {{QueryWindow::ValueEntry(4), "12/31/2024"}},
      {{QueryWindow::ValueEntry(1), "s*"}, {QueryWindow::ValueEntry(2), ">5"}},
  };
  for (const auto& typed : cases) {
    std::vector<std::pair<int, std::string>> values;
    // All twelve entries, four columns of low, value and high, are cleared first. The case's
    // values come after them, so they are typed last.
    for (std::size_t n = 1; n <= 4; ++n)
      for (int entry : {QueryWindow::LowEntry(n), QueryWindow::ValueEntry(n), QueryWindow::HighEntry(n)})
        values.emplace_back(entry, "");
    values.insert(values.end(), typed.begin(), typed.end());
    applyQuery(values);
    const std::string filter = queryResult();
    SCOPED_TRACE(filter);
    // Every case must give a filter; an empty one would show the whole table and prove nothing.
    ASSERT_FALSE(filter.empty());
    for (const rt::SqlDialect* dialect : {static_cast<const rt::SqlDialect*>(&sqlite_),
                                          static_cast<const rt::SqlDialect*>(&postgres_)}) {
      std::string error;
      rt::ExprPtr tree = rt::parseFilter(filter, record, error);
      ASSERT_TRUE(tree) << error;
      // No residual means the whole filter became SQL in both dialects, so the database alone does
      // the filtering.
      EXPECT_TRUE(rt::splitFilter(*tree, record, *dialect).residual.empty()) << "checked row by row";
    }
    // The database's rows must equal the evaluator's, in the same order.
    EXPECT_EQ(shownNames(), evaluated(filter));
  }
}

TEST_P(QueryBrowseTest, TheWindowAppliesCancelsAndClearsAndChecksTheBoundsPictures) {
  addItems({"Smith", "Smyth", "Jones", "Smart"});
  startQueryBrowse();
  screen.press(browseWindow(), QueryButton);
  int w = queryWindow();
  EXPECT_EQ(screen.text(w, QueryWindow::Caption(1)), "Name");
  EXPECT_EQ(screen.text(w, QueryWindow::Caption(2)), "Number");
  screen.type(w, QueryWindow::ValueEntry(1), "Sm*");
  // The bounds take the column's picture: a text in a number's bound holds
  // the window open on that entry.
  screen.type(w, QueryWindow::HighEntry(2), "abc");
  screen.press(w, QueryWindow::ApplyButton);
  // The bad bound keeps the window open, and focus goes to that entry.
  ASSERT_TRUE(screen.findWindow(QueryWindow::Title));
  EXPECT_EQ(screen.focus(w), QueryWindow::HighEntry(2));
  screen.type(w, QueryWindow::HighEntry(2), "4");
  screen.press(w, QueryWindow::ApplyButton);
  // The value and the bound are joined by AND; a high bound of 4 becomes "< 4".
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,2) = 'Sm' AND (ITM:NUM < 4)");
  EXPECT_THAT(shownNames(), ElementsAre("Smith", "Smyth"));

  // Cancel leaves the query as it was, whatever was typed.
  screen.press(browseWindow(), QueryButton);
  w = queryWindow();
  // Reopened, the window shows the values last applied.
  EXPECT_EQ(screen.text(w, QueryWindow::ValueEntry(1)), "Sm*");
  EXPECT_EQ(screen.text(w, QueryWindow::HighEntry(2)), "4");
  screen.type(w, QueryWindow::ValueEntry(1), "J*");
  screen.press(w, QueryWindow::CancelButton);
  EXPECT_FALSE(screen.findWindow(QueryWindow::Title));
  // Cancel dropped the typed "J*", so the field keeps "Sm*".
  EXPECT_EQ(query.Field(1).MIDDLE, "Sm*");
  EXPECT_THAT(shownNames(), ElementsAre("Smith", "Smyth"));

  // Clear empties every entry; applied, the query filter goes.
  screen.press(browseWindow(), QueryButton);
  w = queryWindow();
  // After Clear and Apply the filter is empty and all four rows come back.
  screen.press(w, QueryWindow::ClearButton);
  EXPECT_EQ(screen.text(w, QueryWindow::ValueEntry(1)), "");
  EXPECT_EQ(screen.text(w, QueryWindow::HighEntry(2)), "");
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_EQ(queryResult(), "");
  EXPECT_THAT(shownNames(), ElementsAre("Smith", "Smyth", "Jones", "Smart"));
}

// Values of any script query as they are typed: "^" is case-blind by
// Unicode's mapping (ß is SS, Greek and Cyrillic letters have their cases),
// a prefix counts characters, and a saved query comes back as it was saved.
TEST_P(QueryBrowseTest, ValuesInEveryScriptFindTheirNamesAndASavedOneComesBack) {
  // The names hold accents, ß, Greek, Cyrillic, CJK characters and an emoji, each taking several
  // bytes.
  addItems({"Dvořák", "dvořák", "Straße", "STRASSE", "Ελλάδα", "ελλάδα", "Москва", "東京", "東北", "😀 smile"});
  startQueryBrowse();
  struct Case {
    std::string typed;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      {"^DVOŘÁK", {"Dvořák", "dvořák"}},    {"^strasse", {"Straße", "STRASSE"}},
      {"^ελλάδα", {"Ελλάδα", "ελλάδα"}},     {"Мос*", {"Москва"}},
      {"東*", {"東京", "東北"}},             {"東北", {"東北"}},
      {"😀*", {"😀 smile"}},                {"^МОСКВА", {"Москва"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Each case retypes entry 1 only; the other entry stays empty.
    applyQuery({{QueryWindow::ValueEntry(1), c.typed}});
    EXPECT_EQ(shownNames(), c.found);
  }

  screen.press(browseWindow(), QueryButton);
  const int w = queryWindow();
  screen.type(w, QueryWindow::ValueEntry(1), "^strasse");
  // Save As stores the entries as typed when pressed. The row written holds "^strasse", not the
  // later "東*" that was applied.
  screen.type(w, QueryWindow::NameEntry, "Straßen");
  screen.press(w, QueryWindow::SaveAsButton);
  screen.type(w, QueryWindow::ValueEntry(1), "東*");
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_THAT(fileText(), HasSubstr("Items$Straßen$$Query_1=ITM:NAME,^strasse\n"));
  // The popup's answer is queued before the right click that opens it.
  screen.answerNextPopup("Straßen");
  screen.rightClick(browseWindow(), ItemList, 1);
  EXPECT_THAT(shownNames(), ElementsAre("Straße", "STRASSE"));
  EXPECT_EQ(query.Field(1).MIDDLE, "^strasse");
}

TEST_P(QueryBrowseTest, SavedQueriesAreWrittenListedRecalledFromThePopupAndCleared) {
  addItems({"Smith", "Smyth", "Jones", "Smart", "Brown"});
  startQueryBrowse();
  // Two queries saved from the window, the second also applied.
  screen.press(browseWindow(), QueryButton);
  int w = queryWindow();
  screen.type(w, QueryWindow::ValueEntry(1), "Sm*");
  screen.type(w, QueryWindow::NameEntry, "Sm names");
  // Save As stores the entries without applying them or closing the window.
  screen.press(w, QueryWindow::SaveAsButton);
  screen.type(w, QueryWindow::ValueEntry(1), "");
  screen.type(w, QueryWindow::ValueEntry(2), ">4");
  screen.type(w, QueryWindow::NameEntry, "Late");
  screen.press(w, QueryWindow::SaveAsButton);
  // The saved list is ordered by name, not by the order of saving.
  EXPECT_EQ(screen.listRows(w, QueryWindow::SavedList),
            (std::vector<std::vector<std::string>>{{"Late"}, {"Sm names"}}));
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_THAT(shownNames(), ElementsAre("Smart", "Brown"));
  EXPECT_THAT(query.ListSavedQueries(), ElementsAre("Late", "Sm names"));

  // The popup offers them under "View", with Clear; choosing one applies it.
  screen.answerNextPopup("Sm names");
  screen.rightClick(browseWindow(), ItemList, 1);
  EXPECT_THAT(savedItems(), ElementsAre("Late", "Sm names", "-", "C&lear"));
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,2) = 'Sm'");
  EXPECT_THAT(shownNames(), ElementsAre("Smith", "Smyth", "Smart"));
  // The choice is recorded without the name's space.
  EXPECT_EQ(query.LastChoice, "Smnames");

  // The settings file: each query's rows (column, value), and the last one
  // used as "tsMRU".
  const std::string text = fileText();
  // Each query writes its row count and one row per column, empty value included. The last applied
  // query is written again under tsMRU.
  for (const char* line : {"[Query]", "Items$Sm names$$Query=2", "Items$Sm names$$Query_1=ITM:NAME,Sm*",
                           "Items$Sm names$$Query_2=ITM:NUM,", "Items$Late$$Query_1=ITM:NAME,",
                           "Items$Late$$Query_2=ITM:NUM,>4", "Items$tsMRU$$Query_1=ITM:NAME,Sm*"})
    EXPECT_THAT(text, HasSubstr(std::string(line) + "\n")) << line;

  // A query saved since shows up after the next query run.
  screen.press(browseWindow(), QueryButton);
  w = queryWindow();
  EXPECT_TRUE(query.LastChoice.empty()) << "the Query button forgets the popup's choice";
  screen.type(w, QueryWindow::ValueEntry(1), "^jones");
  screen.type(w, QueryWindow::NameEntry, "Jones");
  screen.press(w, QueryWindow::SaveAsButton);
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_THAT(shownNames(), ElementsAre("Jones"));
  screen.answerNextPopup("Clear");
  screen.rightClick(browseWindow(), ItemList, 1);
  // "Jones", saved after the earlier popup, is listed now.
  EXPECT_THAT(savedItems(), ElementsAre("Jones", "Late", "Sm names", "-", "C&lear"));
  // Clear empties every value and saves the empty query as the last used.
  EXPECT_EQ(queryResult(), "");
  EXPECT_THAT(shownNames(), ElementsAre("Smith", "Smyth", "Jones", "Smart", "Brown"));
  EXPECT_EQ(query.Field(1).MIDDLE, "");
  EXPECT_THAT(fileText(), HasSubstr("Items$tsMRU$$Query_1=ITM:NAME,\n"));

  // Deleted in the window, recalled in the window.
  screen.press(browseWindow(), QueryButton);
  w = queryWindow();
  screen.chooseRow(w, QueryWindow::SavedList, 2);  // Late
  screen.press(w, QueryWindow::DeleteButton);
  EXPECT_EQ(screen.listRows(w, QueryWindow::SavedList),
            (std::vector<std::vector<std::string>>{{"Jones"}, {"Sm names"}}));
  screen.chooseRow(w, QueryWindow::SavedList, 1);
  screen.press(w, QueryWindow::RecallButton);
  // Recall fills the entries from the chosen saved query.
  EXPECT_EQ(screen.text(w, QueryWindow::ValueEntry(1)), "^jones");
  // A name loses what would break the settings file's rows.
  screen.type(w, QueryWindow::NameEntry, "Odd, one$");
  screen.press(w, QueryWindow::SaveAsButton);
  EXPECT_EQ(screen.listRows(w, QueryWindow::SavedList),
            (std::vector<std::vector<std::string>>{{"Jones"}, {"Odd one"}, {"Sm names"}}));
  screen.press(w, QueryWindow::ApplyButton);
  // "^jones" compares upper-cased text for equality.
  EXPECT_EQ(queryResult(), "(UPPER(ITM:NAME) = 'JONES')");
  // The browse is closed and the program left idle before the settings are released, so nothing
  // writes to them afterwards.
  screen.closeWindow(browseWindow());
  screen.waitIdle();

  // The sector list reaches the file when the settings are released.
  ini.Release();
  const std::string sectors = fileText();
  // Late was deleted, so four sectors remain, tsMRU among them.
  for (const char* line : {"[__Dont_Touch_Me__]", "Sectors=4", "Sectors_1=Items,Jones,Query",
                           "Sectors_2=Items,Odd one,Query", "Sectors_3=Items,Sm names,Query",
                           "Sectors_4=Items,tsMRU,Query"})
    EXPECT_THAT(sectors, HasSubstr(std::string(line) + "\n")) << line;
}

TEST_P(QueryBrowseTest, WhenTheLastSavedQueryIsDeletedTheMenuSaysEmpty) {
  addItems({"Smith", "Jones"});
  startQueryBrowse();
  screen.press(browseWindow(), QueryButton);
  int w = queryWindow();
  screen.type(w, QueryWindow::ValueEntry(1), "J*");
  screen.type(w, QueryWindow::NameEntry, "J");
  screen.press(w, QueryWindow::SaveAsButton);
  screen.press(w, QueryWindow::ApplyButton);
  screen.press(browseWindow(), QueryButton);
  w = queryWindow();
  screen.chooseRow(w, QueryWindow::SavedList, 1);
  screen.press(w, QueryWindow::DeleteButton);
  // Deleting the only saved query leaves the list empty.
  EXPECT_THAT(screen.listRows(w, QueryWindow::SavedList), IsEmpty());
  screen.press(w, QueryWindow::ApplyButton);
  EXPECT_THAT(query.ListSavedQueries(), IsEmpty());

  // Answer 0 dismisses the popup without a choice.
  screen.answerNextPopup(0);  // dismissed
  screen.rightClick(browseWindow(), ItemList, 1);
  // With nothing saved, a space-padded "Empty" entry stands in the list.
  EXPECT_THAT(savedItems(), ElementsAre("Empty       ", "-", "C&lear"));
  const auto entries = screen.popups().back().entries;
  const auto empty = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.text == "Empty       "; });
  ASSERT_NE(empty, entries.end());
  EXPECT_TRUE(empty->disabled);
  // Dismissing the popup leaves the applied "J*" in place.
  EXPECT_THAT(shownNames(), ElementsAre("Jones"));
}

TEST_P(QueryBrowseTest, ASavedColumnThatHasGoneIsReportedOnceAndTheRestRestored) {
  addItems({"Jones", "jolly", "Johan", "Smith"});
  // A query saved when the browse had other columns, on a case-blind name.
  ini.AddSector("Items$Old$$Query");
  ini.PutValue("Query", "Items$Old$$Query", "3");
  ini.PutValue("Query", "Items$Old$$Query_1", "ITM:GONE,5");
  ini.PutValue("Query", "Items$Old$$Query_2", "UPPER(ITM:NAME),jo*");
  ini.PutValue("Query", "Items$Old$$Query_3", "itm:num,>2");
  startQueryBrowse();
  screen.answerNextPopup("Old");
  screen.answerNextMessage(rt::ButtonOk);
  screen.rightClick(browseWindow(), ItemList, 1);
  const auto messages = screen.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "Unsupported QBE Column");
  EXPECT_EQ(messages[0].text, "The saved QBE column, ITM:GONE is not supported. It will be dropped from the query.");
  // The UPPER row comes back onto Name with "^" added, and the number becomes field 2 once the
  // missing column is dropped.
  EXPECT_EQ(query.Field(1).MIDDLE, "^jo*");
  EXPECT_EQ(query.Field(2).MIDDLE, ">2");
  EXPECT_EQ(queryResult(), "SUB(UPPER(ITM:NAME),1,2) = 'JO' AND (ITM:NUM >= 2)");
  // All three "jo" names match case-blind; the number condition leaves out Jones.
  EXPECT_THAT(shownNames(), ElementsAre("jolly", "Johan"));
}

TEST_P(QueryBrowseTest, TypedOperatorsFindWhatTheyMean) {
  addItem("Smith", 5);
  addItem("Jones", 12);
  addItem("Brown", 5);
  startQueryBrowse();
  struct Case {
    int entry;
    const char* typed;
    std::vector<std::string> found;
  };
  const Case cases[] = {
      // "~" is "not": "not unequal" is equal.
      {QueryWindow::ValueEntry(1), "~<>Jones", {"Jones"}},
      {QueryWindow::ValueEntry(1), "<>~Jones", {"Jones"}},
      {QueryWindow::ValueEntry(1), "~<>^jones", {"Jones"}},
      {QueryWindow::ValueEntry(1), "~Jones", {"Smith", "Brown"}},
      {QueryWindow::ValueEntry(1), "<>Jones", {"Smith", "Brown"}},
      {QueryWindow::ValueEntry(2), "~<>5", {"Smith", "Brown"}},
      {QueryWindow::ValueEntry(2), "~5", {"Jones"}},
      {QueryWindow::ValueEntry(2), "<>5", {"Jones"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    applyQuery({{QueryWindow::ValueEntry(1), ""}, {QueryWindow::ValueEntry(2), ""}, {c.entry, c.typed}});
    EXPECT_EQ(shownNames(), c.found) << queryResult();
  }
}

// Columns whose lower bounds hold as many apostrophes as the entries take,
// so that a query of a few values makes a filter near its longest.
class LongQueryTest : public QueryBrowseTest {
 protected:
  // The 23 extra Name columns come after Name and Number, so the n-th is column n + 2 in
  // longQuery.
  static constexpr std::size_t Bounds = 23;
  void SetUp() override {
    QueryBrowseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (std::size_t n = 1; n <= Bounds; ++n) query.AddItem("ITM:NAME", "Name " + std::to_string(n), "@s100");
  }
  // The first 22 bounds take 100 apostrophes, the last `last`; with "Jones"
  // the filter is 5000 characters long for 60, 5002 for 61.
  std::vector<std::pair<int, std::string>> longQuery(std::size_t last) {
    // Column 1 matches Jones exactly; the long bounds only add length.
    std::vector<std::pair<int, std::string>> values{{QueryWindow::ValueEntry(1), "Jones"}};
    for (std::size_t n = 1; n <= Bounds; ++n)
      values.emplace_back(QueryWindow::LowEntry(n + 2), std::string(n < Bounds ? 100 : last, '\''));
    return values;
  }
};

TEST_P(LongQueryTest, AQueryTooLongToApplyIsRefusedAndOneThatJustFitsAppliesWhole) {
  addItems({"Smith", "Jones", "Brown"});
  startQueryBrowse();
  applyQuery({{QueryWindow::ValueEntry(1), "Sm*"}});
  ASSERT_THAT(shownNames(), ElementsAre("Smith"));

  // One character too long: the user is told and the window stays open;
  // cancelled, the browse shows what it showed.
  screen.press(browseWindow(), QueryButton);
  int w = queryWindow();
  // The message's answer is queued before Apply raises it.
  for (const auto& [entry, text] : longQuery(61)) screen.type(w, entry, text);
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(w, QueryWindow::ApplyButton);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "QBE Too Long");
  EXPECT_EQ(screen.messages()[0].text, "The query is too long to be applied. Shorten or remove some of its values.");
  ASSERT_TRUE(screen.findWindow(QueryWindow::Title)) << "the window stays open";
  screen.press(w, QueryWindow::CancelButton);
  // Cancel keeps the previous filter and field.
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,2) = 'Sm'");
  EXPECT_THAT(shownNames(), ElementsAre("Smith"));
  EXPECT_EQ(query.Field(1).MIDDLE, "Sm*");

  // At the longest a query may be, every condition reaches the database.
  applyQuery(longQuery(60));
  // The filter is exactly FilterCapacity characters long.
  EXPECT_EQ(queryResult().size(), QueryByExample::FilterCapacity);
  // The last bound's 60 apostrophes are doubled into 120 inside its quotes.
  EXPECT_THAT(queryResult(), ::testing::EndsWith("'" + std::string(120, '\'') + "')"));
  EXPECT_THAT(shownNames(), ElementsAre("Jones"));
  // No second message appeared for the query that fits.
  EXPECT_EQ(screen.messages().size(), 1u) << "nothing more to tell";
}

TEST_P(QueryBrowseTest, ASavedQueryTooLongToApplyIsRefusedFromThePopup) {
  addItems({"Smith", "Jones"});
  // Columns 3 to 5 are named by expressions over the name.
  for (const char* name : {"CLIP(ITM:NAME)", "LOWER(ITM:NAME)", "UPPER(ITM:NAME)"}) query.AddItem(name, name, "@s20");
  // Five values of 499 apostrophes: each condition about 1,015 characters.
  const std::string apostrophes(QueryByExample::ValueCapacity, '\'');
  ini.AddSector("Items$Long$$Query");
  ini.PutValue("Query", "Items$Long$$Query", "5");
  int row = 0;
  for (const char* name : {"ITM:NAME", "ITM:NUM", "CLIP(ITM:NAME)", "LOWER(ITM:NAME)", "UPPER(ITM:NAME)"})
    ini.PutValue("Query", "Items$Long$$Query_" + std::to_string(++row), std::string(name) + "," + apostrophes);
  startQueryBrowse();
  applyQuery({{QueryWindow::ValueEntry(1), "J*"}});
  ASSERT_THAT(shownNames(), ElementsAre("Jones"));

  screen.answerNextPopup("Long");
  screen.answerNextMessage(rt::ButtonOk);
  screen.rightClick(browseWindow(), ItemList, 1);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "QBE Too Long");
  // The saved values are read into the fields, yet the filter stays the one applied before.
  EXPECT_EQ(query.Field(5).MIDDLE, apostrophes) << "the saved query was read";
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,1) = 'J'");
  EXPECT_THAT(shownNames(), ElementsAre("Jones"));
}

TEST_P(QueryBrowseTest, ASavedValueComesBackAsSavedCommasIncluded) {
  addItems({"Smith, John", "Smith", "Jones"});
  startQueryBrowse();
  screen.press(browseWindow(), QueryButton);
  const int w = queryWindow();
  screen.type(w, QueryWindow::ValueEntry(1), "Smith, John");
  // The number's value holds a comma, as the name's does.
  screen.type(w, QueryWindow::ValueEntry(2), "<>1,000");
  screen.type(w, QueryWindow::NameEntry, "Comma");
  screen.press(w, QueryWindow::SaveAsButton);
  // Cancel after Save As keeps the saved query but applies nothing, so the field stays empty.
  screen.press(w, QueryWindow::CancelButton);
  EXPECT_EQ(query.Field(1).MIDDLE, "");

  screen.answerNextPopup("Comma");
  screen.rightClick(browseWindow(), ItemList, 1);
  EXPECT_EQ(query.Field(1).MIDDLE, "Smith, John");
  EXPECT_EQ(query.Field(2).MIDDLE, "<>1,000");
  // "1,000" is read as the number 1000, and the comma in the name stays inside its quotes.
  EXPECT_EQ(queryResult(), "(ITM:NAME = 'Smith, John') AND (ITM:NUM <> 1000)");
  EXPECT_THAT(shownNames(), ElementsAre("Smith, John"));
}

TEST_P(QueryBrowseTest, ASavedQuerysCountIsBelievedOnlyAsFarAsItsRowsExist) {
  addItems({"Jones", "jolly", "Johan", "Smith"});
  ini.AddSector("Items$Counted$$Query");
  // The count says 5, but only rows 1 and 2 exist.
  ini.PutValue("Query", "Items$Counted$$Query", "5");
  ini.PutValue("Query", "Items$Counted$$Query_1", "ITM:NAME,Jo*");
  ini.PutValue("Query", "Items$Counted$$Query_2", "ITM:NUM,>2");
  startQueryBrowse();
  screen.answerNextPopup("Counted");
  screen.rightClick(browseWindow(), ItemList, 1);
  EXPECT_THAT(screen.messages(), IsEmpty()) << "no rows invented, so no column to report";
  // ">2" gives ">= 2" here, as it does in the missing-column test.
  EXPECT_EQ(queryResult(), "SUB(ITM:NAME,1,2) = 'Jo' AND (ITM:NUM >= 2)");
  EXPECT_THAT(shownNames(), ElementsAre("Johan"));
  // tsMRU is rewritten with the two rows actually read.
  EXPECT_EQ(rt::getIniValue(iniFile, "Query", "Items$tsMRU$$Query", ""), "2");
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryBrowseTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);
// The derived fixture is instantiated separately, as QueryStatementsTest is.
INSTANTIATE_TEST_SUITE_P(Backends, LongQueryTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
