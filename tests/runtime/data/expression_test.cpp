// The filter and order language: what parses, what it means when evaluated
// in C++, and that values only ever reach SQL as bound parameters.
#include <gtest/gtest.h>

#include <limits>

#include "runtime/data/expression.h"
#include "runtime/data/expression_eval.h"
#include "runtime/data/expression_sql.h"

namespace rt {
namespace {

RecordDescription fields() {
  RecordDescription r;
  FieldDescription name;
  name.label = "FIL:PARNAME";
  name.column = "ParName";
  name.type = FieldType::CString;
  name.size = 11;
  FieldDescription id;
  id.label = "FIL:SYSID";
  id.column = "SysId";
  id.type = FieldType::Long;
  id.offset = 11;
  id.size = 4;
  r.fields = {name, id};
  r.size = 15;
  return r;
}

class TestDialect : public SqlDialect {
 public:
  std::string placeholder(int n) const override { return "?" + std::to_string(n); }
  std::string tableName(std::string_view q) const override { return quote(q); }
  std::string instring(const std::string& needle, const std::string& text) const override {
    return "instr(" + text + ", " + needle + ")";
  }
  std::string realDivide(const std::string& a, const std::string& b) const override { return a + " / " + b; }
  std::string formatNumber(const std::string& number, int decimals) const override {
    return "fmt(" + number + ", " + std::to_string(decimals) + ")";
  }
  std::string sameValue(const std::string& a, const std::string& b) const override { return a + " IS " + b; }
  std::string lastIdentityQuery() const override { return "x"; }
};

SqlValue eval(const std::string& text, const std::string& name, std::int64_t id) {
  std::string error;
  RecordDescription f = fields();
  ExprPtr e = parseFilter(text, f, error);
  EXPECT_TRUE(e) << text << ": " << error;
  if (!e) return {};
  return evaluate(*e, f, [&](int field) { return field == 0 ? SqlValue::ofText(name) : SqlValue::ofInteger(id); });
}

TEST(Expression, EvaluatesWithTheFourGLsRules) {
  struct Case {
    const char* text;
    const char* name;
    std::int64_t id;
    bool expected;
  };
  const Case cases[] = {
      {"FIL:PARNAME = 'abc   '", "abc", 1, true},   // trailing blanks do not count
      {"fil:parname = 'ABC'", "abc", 1, false},      // labels in any case, texts exactly
      {"UPPER(FIL:PARNAME) = 'ABC'", "abc", 1, true},
      {"FIL:PARNAME = 7", "007", 1, true},           // a text that spells a number
      {"FIL:PARNAME = 7", "x7", 1, false},
      {"FIL:SYSID = '12'", "", 12, true},
      {"FIL:SYSID ~= 3 AND NOT FIL:SYSID = 4", "", 5, true},
      {"FIL:SYSID NOT = 5", "", 5, false},
      {"FIL:SYSID ~< 5 AND FIL:SYSID =< 5 AND FIL:SYSID => 5", "", 5, true},
      {"~(FIL:SYSID > 4) OR FIL:SYSID = 9", "", 9, true},
      {"FIL:SYSID / 2 = 2.5 AND FIL:SYSID % 3 = 2 AND -FIL:SYSID + 10 * 2 = 15", "", 5, true},
      {"SUB(FIL:PARNAME, 2, 3) = 'mit'", "Smith", 1, true},
      {"SUB(FIL:PARNAME, -2, 2) = 'th'", "Smith", 1, true},
      {"INSTRING('it', FIL:PARNAME, 1, 1) = 3", "Smith", 1, true},
      {"INSTRING('zz', FIL:PARNAME) = 0", "Smith", 1, true},
      {"FIL:PARNAME & '-' & FIL:SYSID = 'a-4'", "a", 4, true},
      {"FIL:SYSID", "", 0, false},                  // a number alone: true when not zero
      {"FIL:PARNAME", "  ", 1, false},               // a text alone: true when not blank
      {"FORMAT(FIL:SYSID, @n6.2) = '3.50'", "", 0, false},
      {"ABS(-FIL:SYSID) = 3 AND LEN(FIL:PARNAME) = 2", "ab", 3, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isTrue(eval(c.text, c.name, c.id)), c.expected) << c.text;
}

// Whole numbers past the 64-bit range go on as reals instead of wrapping
// round (or, for the machine, being undefined), INSTRING's steps stop at
// the text's ends whatever their size, and FORMAT's decimals are bounded.
TEST(Expression, ArithmeticAtTheEdgesOfTheRange) {
  constexpr std::int64_t highest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* text;
    const char* name;
    std::int64_t id;
    bool expected;
  };
  const Case cases[] = {
      {"FIL:SYSID + 1 > 0", "", highest, true},
      {"FIL:SYSID - 1 < 0", "", lowest, true},
      {"FIL:SYSID * 2 > 18000000000000000000", "", highest, true},
      {"FIL:SYSID * FIL:SYSID < 0", "", lowest, false},
      {"-FIL:SYSID > 9200000000000000000", "", lowest, true},
      {"ABS(FIL:SYSID) > 9200000000000000000", "", lowest, true},
      {"FIL:SYSID / -1 > 9200000000000000000", "", lowest, true},
      {"FIL:SYSID % -1 = 0", "", lowest, true},
      {"FIL:SYSID / -1 = -5", "", 5, true},
      {"INSTRING('x', FIL:PARNAME, FIL:SYSID) = 0", "axbx", highest, true},
      {"INSTRING('x', FIL:PARNAME, FIL:SYSID) = 0", "axbx", lowest, true},
      {"INSTRING('b', FIL:PARNAME, 2, FIL:SYSID) = 1", "ba", lowest, true},
      {"INSTRING('b', FIL:PARNAME, 1, FIL:SYSID) = 0", "ba", highest, true},
      // A picture asking for more decimals than any can have gets the most.
      {"LEN(FORMAT(FIL:SYSID, @n6.99999999999)) = 32", "", 3, true},
  };
  for (const auto& c : cases) EXPECT_EQ(isTrue(eval(c.text, c.name, c.id)), c.expected) << c.text;
}

TEST(Expression, RejectsWhatDoesNotParse) {
  const char* bad[] = {"",           "FIL:SYSID =",     "= 1",          "(FIL:SYSID",     "FIL:SYSID)",
                       "'open",      "FIL:NOPE = 1",    "NOPE(1)",      "UPPER(1, 2)",    "FIL:SYSID = 1 2",
                       "1abc = 1",   "FIL:SYSID # 1",   "@n3",          "UPPER(@s3)",     "FIL:SYSID = = 1", "FIL:SYSID = @n3"};
  RecordDescription f = fields();
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(parseFilter(text, f, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::vector<OrderItem> items;
  std::string error;
  EXPECT_TRUE(parseOrder("-FIL:SYSID, +UPPER(FIL:PARNAME)", f, items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].ascending);
  EXPECT_TRUE(items[1].ascending);
  EXPECT_TRUE(parseOrder("", f, items, error));
  EXPECT_TRUE(items.empty());
  EXPECT_FALSE(parseOrder("FIL:SYSID,,FIL:PARNAME", f, items, error));
}

// Texts made to exhaust the stack are refused; nesting and length that a
// real filter could have still parse.
TEST(Expression, RefusesNestingAndLengthBeyondAnyRealFilter) {
  auto repeated = [](const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
  };
  struct Case {
    std::string text;
    bool parses;
  };
  const Case cases[] = {
      {repeated("(", 90) + "FIL:SYSID = 1" + repeated(")", 90), true},
      {repeated("(", 5000) + "FIL:SYSID = 1" + repeated(")", 5000), false},
      {repeated("UPPER(", 90) + "FIL:PARNAME" + repeated(")", 90) + " = 'A'", true},
      {repeated("UPPER(", 3000) + "FIL:PARNAME" + repeated(")", 3000) + " = 'A'", false},
      {repeated("- ", 90) + "FIL:SYSID = 1", true},
      {repeated("- ", 4000) + "FIL:SYSID = 1", false},
      {repeated("NOT ", 90) + "FIL:SYSID", true},
      {repeated("NOT ", 4000) + "FIL:SYSID", false},
      {"FIL:SYSID" + repeated(" + 1", 2000) + " > 0", true},
      {"FIL:SYSID" + repeated(" + 1", 100000) + " > 0", false},
  };
  RecordDescription f = fields();
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(parseFilter(c.text, f, error) != nullptr, c.parses) << c.text.substr(0, 40) << ": " << error;
    EXPECT_EQ(error.empty(), c.parses) << c.text.substr(0, 40);
  }
}

TEST(Expression, ValuesBecomeParametersNeverSqlText) {
  RecordDescription f = fields();
  TestDialect d;
  std::string error;
  ExprPtr e = parseFilter(
      "FIL:PARNAME = 'x''; DROP TABLE t; --' AND FIL:SYSID > 5 AND FORMAT(FIL:SYSID,@n3) = '  1' AND "
      "LEN(FIL:PARNAME) = 3",
      f, error);
  ASSERT_TRUE(e) << error;
  SplitFilter split = splitFilter(*e, f, d);
  EXPECT_EQ(finishStatement(split.sql, d), "(\"ParName\" = ?1) AND (\"SysId\" > ?2) AND (fmt(\"SysId\", 0) = ?3)");
  ASSERT_EQ(split.sql.params.size(), 3u);
  EXPECT_EQ(split.sql.params[0].text, "x'; DROP TABLE t; --");
  EXPECT_EQ(split.sql.params[1].integer, 5);
  EXPECT_EQ(split.sql.params[2].text, "  1");
  ASSERT_EQ(split.residual.size(), 1u) << "LEN is left to C++";
}

TEST(Expression, QueryFunctionsTranslateWhole) {
  RecordDescription f = fields();
  TestDialect d;
  struct Case {
    const char* filter;
    const char* sql;
  };
  const Case cases[] = {
      {"INSTRING('son',FIL:PARNAME,1,1) <> 0", "(instr(\"ParName\", ?1) <> ?2)"},
      {"INSTRING('',FIL:PARNAME,1,1) <> 0", "(?1 <> ?2)"},
      {"SUB(UPPER(FIL:PARNAME),1,2) = 'SM'",
       "(rtrim(substr(upper(\"ParName\"), CAST(?1 AS INTEGER), CAST(?2 AS INTEGER))) = ?3)"},
      {"INSTRING('1',UPPER(FORMAT(FIL:SYSID,@n10.2)),1,1) <> 0", "(instr(upper(fmt(\"SysId\", 2)), ?1) <> ?2)"},
      {"SUB(UPPER(FORMAT(FIL:SYSID,@N6)),1,1) = '4'",
       "(rtrim(substr(upper(fmt(\"SysId\", 0)), CAST(?1 AS INTEGER), CAST(?2 AS INTEGER))) = ?3)"},
      {"INSTRING('8',FORMAT(FIL:SYSID,@d2),1,1) <> 0", "(instr(CAST(\"SysId\" AS TEXT), ?1) <> ?2)"},
  };
  for (const auto& c : cases) {
    std::string error;
    ExprPtr e = parseFilter(c.filter, f, error);
    ASSERT_TRUE(e) << c.filter << ": " << error;
    SplitFilter split = splitFilter(*e, f, d);
    EXPECT_TRUE(split.residual.empty()) << c.filter;
    EXPECT_EQ(finishStatement(split.sql, d), c.sql) << c.filter;
  }
}

}  // namespace
}  // namespace rt
