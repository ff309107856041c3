// Values that carry SQL syntax or odd bytes (quotes, semicolons, NUL, bytes
// above 127, bytes that are not UTF-8) reach the database only as values: a
// filter with such a value runs exactly the statements a harmless value
// runs, finds the records that hold the value and nothing else, and leaves
// every table as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/data/view.h"
#include "tests/runtime/data/backend_fixture.h"

namespace rt::test {
namespace {

class HostileValues : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    openFile(parents);
    openFile(children);
  }

  // The statements one filtered read runs, and the names it finds.
  std::vector<std::string> readWith(View& v, const std::string& value, std::vector<std::string>& statements) {
    std::string quoted = "'";
    for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'";
    logging_.log->clear();
    v.setFilter("FIL:PARNAME = " + quoted);
    EXPECT_EQ(errorCode(), 0) << fileErrorText();
    v.set();
    std::vector<std::string> names;
    for (v.next(); errorCode() == 0; v.next()) names.push_back(text(parent, 0));
    EXPECT_EQ(errorCode(), RecordNotAvailable) << fileErrorText();
    statements = logging_.log->statements();
    return names;
  }

  // Made with the fixture, so the backends are wrapped before SetUp connects.
  StatementLogging logging_;
};

TEST_P(HostileValues, AFilterValueNeverChangesTheStatementAndFindsItsRecordExactly) {
  const std::vector<std::string> stored{"plain", "O'Brien", "a';DROP--", "; DELETE", "\"q\"\\", "été€ÿ"};
  for (const auto& name : stored) addParent(name);
  addChild(1, "survivor");
  View v(parents);
  v.open();
  v.setOrder("FIL:SYSID");
  std::vector<std::string> harmless, statements;
  readWith(v, "zzz", harmless);  // the first read may prepare what later reads reuse
  ASSERT_EQ(readWith(v, "zzz", harmless), std::vector<std::string>{});
  ASSERT_FALSE(harmless.empty());

  struct Case {
    std::string value;
    std::vector<std::string> found;
  };
  std::vector<Case> cases;
  for (const auto& name : stored) cases.push_back({name, {name}});
  cases.push_back({"x'; DROP TABLE child; --", {}});
  cases.push_back({"' OR ''='", {}});
  cases.push_back({"ét", {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(readWith(v, c.value, statements), c.found);
    EXPECT_EQ(statements, harmless);
  }

  // A zero byte cannot travel in a PostgreSQL text (the value would be cut
  // there and "plain" found), so the program itself compares such values:
  // the statement then carries no condition, whichever the value.
  std::vector<std::string> withZero;
  EXPECT_EQ(readWith(v, std::string("plain\0x", 7), withZero), std::vector<std::string>{});
  EXPECT_NE(withZero, harmless);
  EXPECT_EQ(readWith(v, std::string("'\0; DROP TABLE child", 20), statements), std::vector<std::string>{});
  EXPECT_EQ(statements, withZero);
  // Nor can bytes that are not UTF-8 travel as a text: the program compares those too.
  EXPECT_EQ(readWith(v, "\xE9t\xE9\xFF", statements), std::vector<std::string>{});
  EXPECT_EQ(statements, withZero);
  v.close();
  EXPECT_EQ(column("SELECT count(*) FROM " + tableName("dbo.child")), std::vector<std::string>{"1"});
  EXPECT_EQ(column("SELECT count(*) FROM " + tableName("dbo.Parent")), std::vector<std::string>{"6"});
}

INSTANTIATE_TEST_SUITE_P(Backends, HostileValues, ::testing::Values("sqlite", "postgresql"), backendName);

}  // namespace
}  // namespace rt::test
