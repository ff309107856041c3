// The filter texts query by example builds from its entries, character for
// character, and that each of them goes to the database whole on both
// backends rather than being checked row by row in the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/browse/query_by_example.h"
#include "framework/errors/error_manager.h"
#include "item_browse.h"
#include "runtime/data/expression.h"
#include "runtime/data/expression_sql.h"
#include "runtime/data/postgres/postgres_connection.h"
#include "runtime/data/sqlite/sqlite_connection.h"

namespace fwtest {
namespace {

struct Entry {
  const char* name;
  const char* picture;
  const char* low;
  const char* middle;
  const char* high;
  bool force = false;
};

struct FilterCase {
  std::vector<Entry> entries;
  const char* filter;
  bool inDatabase = true;  // the whole filter translates to SQL
};

std::string build(ErrorManager& errors, const std::vector<Entry>& entries) {
  QueryByExample q;
  q.Init(errors, "Items", nullptr);
  for (const Entry& e : entries) q.AddItem(e.name, "Title", e.picture, e.force);
  for (std::size_t n = 1; n <= entries.size(); ++n) {
    QueryField f = q.Field(n);
    f.LOW = entries[n - 1].low;
    f.MIDDLE = entries[n - 1].middle;
    f.HIGH = entries[n - 1].high;
    q.PutField(n, f);
  }
  std::string filter = q.BuildFilter();
  q.Kill();
  return filter;
}

TEST(QueryFilter, EntriesBuildTheseFilterTexts) {
  ErrorManager errors;
  const FilterCase cases[] = {
      // Patterns and case on text columns.
      {{{"ITM:NAME", "@s20", "", "*son", ""}}, "INSTRING('son',ITM:NAME,1,1) <> 0"},
      {{{"ITM:NAME", "@s20", "", "Sm*", ""}}, "SUB(ITM:NAME,1,2) = 'Sm'"},
      {{{"ITM:NAME", "@s20", "", "^smith", ""}}, "(UPPER(ITM:NAME) = 'SMITH')"},
      {{{"ITM:NAME", "@s20", "", "^sm*", ""}}, "SUB(UPPER(ITM:NAME),1,2) = 'SM'"},
      {{{"ITM:NAME", "@s20", "", "*^son", ""}}, "INSTRING('SON',UPPER(ITM:NAME),1,1) <> 0"},
      {{{"UPPER(ITM:NAME)", "@s20", "", "smith", ""}}, "(UPPER(ITM:NAME) = 'SMITH')"},
      {{{"ITM:NAME", "@s20", "", "*", ""}}, "INSTRING('',ITM:NAME,1,1) <> 0"},
      {{{"ITM:NAME", "@s20", "", "O'Brien", ""}}, "(ITM:NAME = 'O''Brien')"},
      {{{"ITM:NAME", "@s20", "", "*'", ""}}, "INSTRING('''',ITM:NAME,1,1) <> 0"},
      // Operators typed before the value.
      {{{"ITM:NAME", "@s20", "", "=x", ""}}, "(ITM:NAME = 'x')"},
      {{{"ITM:NAME", "@s20", "", "<>x", ""}}, "(ITM:NAME <> 'x')"},
      {{{"ITM:NAME", "@s20", "", "<>", ""}}, "(ITM:NAME <> '')"},
      {{{"ITM:NAME", "@s20", "", ">=m", ""}}, "(ITM:NAME >= 'm')"},
      {{{"ITM:NUM", "@n6", "", ">100", ""}}, "(ITM:NUM >= 100)"},
      {{{"ITM:NUM", "@n6", "", "<100", ""}}, "(ITM:NUM <= 100)"},
      {{{"ITM:NUM", "@n6", "", "~5", ""}}, "(ITM:NUM ~= 5)"},
      {{{"ITM:NUM", "@n6", "", "<>", ""}}, "(ITM:NUM <> 0)"},
      {{{"ITM:NUM", "@n6", "", "><5", ""}}, "(ITM:NUM <> 5)"},
      {{{"ITM:NUM", "@n6", "", "<~5", ""}}, "(ITM:NUM ~< 5)"},
      // "~" is "not": "not unequal" is equal.
      {{{"ITM:NUM", "@n6", "", "~<>5", ""}}, "(ITM:NUM = 5)"},
      {{{"ITM:NUM", "@n6", "", "<>~5", ""}}, "(ITM:NUM = 5)"},
      {{{"ITM:NAME", "@s20", "", "~<>x", ""}}, "(ITM:NAME = 'x')"},
      {{{"ITM:NAME", "@s20", "", "~<>^smith", ""}}, "(UPPER(ITM:NAME) = 'SMITH')"},
      // Numbers, dates: de-formatted, not quoted.
      {{{"ITM:NUM", "@n6", "", "1,234", ""}}, "(ITM:NUM = 1234)"},
      {{{"ITM:NUM", "n-10.2", "", "-12.50", ""}}, "(ITM:NUM = -12.5)"},
      {{{"ITM:NUM", "@d2", "", "12/31/2024", ""}}, "(ITM:NUM = 81819)"},
      // Patterns on a number compare its formatted text.
      {{{"ITM:NUM", "@n6", "", "*12", ""}}, "INSTRING('12',UPPER(FORMAT(ITM:NUM,@n6)),1,1) <> 0"},
      {{{"ITM:NUM", "@n10.2", "", "12*", ""}}, "SUB(UPPER(FORMAT(ITM:NUM,@n10.2)),1,2) = '12'"},
      // Bounds.
      {{{"ITM:NUM", "@n6", "5", "", "10"}}, "(ITM:NUM > 5) AND (ITM:NUM < 10)"},
      {{{"ITM:NUM", "@n6", "5", "x", "10"}}, "(ITM:NUM >= 5) AND (ITM:NUM <= 10)"},
      {{{"ITM:NUM", "@n6", "5", "", ""}}, "(ITM:NUM > 5)"},
      {{{"ITM:NAME", "@s20", "", "", "m"}}, "(ITM:NAME < 'm')"},
      {{{"ITM:NAME", "@s20", "b", "", "m"}}, "(ITM:NAME > 'b') AND (ITM:NAME < 'm')"},
      // Entries: joined, skipped when empty; none at all, no filter.
      {{{"ITM:NAME", "@s20", "", "Sm*", ""}, {"ITM:NUM", "@n6", "", "", ""}, {"ITM:NUM", "@n6", "", ">2", ""}},
       "SUB(ITM:NAME,1,2) = 'Sm' AND (ITM:NUM >= 2)"},
      {{{"ITM:NAME", "@s20", "", "", ""}, {"ITM:NUM", "@n6", "", "", ""}}, ""},
      // Values typed in their stored form.
      {{{"ITM:NUM", "@n6", "", "^5", "", true}}, "(ITM:NUM = 5)"},
      {{{"ITM:NAME", "@s20", "", "^ab", "", true}}, "(UPPER(ITM:NAME) = 'AB')"},
      // Text that is not a number never stands bare in the filter, where it
      // would be read as filter syntax: it is quoted (and compared as the
      // program compares a number with a text).
      {{{"ITM:NUM", "@n6", "", "abc", ""}}, "(ITM:NUM = 'abc')", false},
      {{{"ITM:NUM", "@n6", "", "1) OR (1=1", ""}}, "(ITM:NUM = '1) OR (1=1')", false},
      {{{"ITM:NUM", "@n6", "", "5 OR ITM:NUM > 0", "", true}}, "(ITM:NUM = '5 OR ITM:NUM > 0')", false},
      {{{"ITM:NAME", "", "", "Smith", ""}}, "(ITM:NAME = 'Smith')"},
      {{{"ITM:NAME", "@s20", "", "x' OR '1'='1", ""}}, "(ITM:NAME = 'x'' OR ''1''=''1')"},
  };
  const rt::RecordDescription record = itemRecord();
  const rt::SqliteDialect sqlite;
  const rt::PostgresDialect postgres;
  for (const FilterCase& c : cases) {
    const std::string filter = build(errors, c.entries);
    const std::string what = c.entries.size() == 1 ? std::string(c.entries[0].middle) : std::string(c.filter);
    EXPECT_EQ(filter, c.filter) << what;
    if (filter.empty()) continue;
    std::string error;
    rt::ExprPtr tree = rt::parseFilter(filter, record, error);
    ASSERT_TRUE(tree) << filter << ": " << error;
    for (const rt::SqlDialect* dialect : {static_cast<const rt::SqlDialect*>(&sqlite),
                                          static_cast<const rt::SqlDialect*>(&postgres)}) {
      const rt::SplitFilter split = rt::splitFilter(*tree, record, *dialect);
      EXPECT_EQ(split.residual.empty(), c.inDatabase) << filter;
    }
  }
}

TEST(QueryFilter, LongValuesAreCutWithoutBreakingTheFilterAndNoConditionIsDropped) {
  ErrorManager errors;
  // A quoted text stays closed: the apostrophes near its end are doubled
  // whole or left out.
  const std::string apostrophes(600, '\'');
  const std::string quoted = QueryByExample::QuoteText(apostrophes);
  EXPECT_LE(quoted.size(), QueryByExample::QuotedCapacity);
  EXPECT_EQ(quoted, "'" + std::string(998, '\'') + "'");
  EXPECT_EQ(QueryByExample::QuoteText("a'b"), "'a''b'");
  EXPECT_EQ(QueryByExample::QuoteText(std::string(1200, 'x')), "'" + std::string(998, 'x') + "'");

  // Values fill their 499 characters. The filter holds every condition,
  // however long: one left out would find more than was asked for. Past its
  // 5000 characters the query does not fit and is not to be applied.
  // A condition here is 514 characters: nine make 4666, ten 5185.
  const struct {
    std::size_t entries;
    bool fits;
  } cases[] = {{9, true}, {10, false}, {12, false}};
  for (const auto& [entries, fits] : cases) {
    SCOPED_TRACE(entries);
    QueryByExample q;
    q.Init(errors, "Items", nullptr);
    for (std::size_t n = 0; n < entries; ++n) q.AddItem("ITM:NAME", "Name", "@s20");
    std::string expected;
    for (std::size_t n = 1; n <= q.Fields(); ++n) {
      QueryField f = q.Field(n);
      f.MIDDLE = std::string(800, static_cast<char>('a' + n));
      q.PutField(n, f);
      if (!expected.empty()) expected += " AND ";
      expected += "(ITM:NAME = '" + std::string(QueryByExample::ValueCapacity, static_cast<char>('a' + n)) + "')";
    }
    EXPECT_EQ(q.Field(1).MIDDLE.size(), QueryByExample::ValueCapacity);
    const std::string filter = q.BuildFilter();
    EXPECT_EQ(filter, expected);
    std::string error;
    EXPECT_TRUE(rt::parseFilter(filter, itemRecord(), error)) << error;
    EXPECT_EQ(q.FilterFits(), fits) << filter.size();
    q.Kill();
  }
}

}  // namespace
}  // namespace fwtest
