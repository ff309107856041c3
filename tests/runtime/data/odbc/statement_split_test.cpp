// Statement text cut into statements for SQLite's ODBC driver, which takes
// one at a time.
#include <gtest/gtest.h>

#include "runtime/data/odbc/statement_split.h"

namespace rt {
namespace {

// Each case pairs an input text with the statements expected from it, in order; an empty list
// means the text holds nothing but blanks, semicolons and comments.
struct SplitCase {
  const char* text;
  std::vector<std::string> statements;
};

// Every SplitCase listed in the instantiation below runs as its own test.
class StatementSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(StatementSplit, CutsAtEachSemicolonThatEndsAStatement) {
  // The cases show that each piece keeps its leading blanks and comments, that blank-only pieces
  // are dropped, and that semicolons inside quotes, brackets, backticks, comments or a trigger's
  // BEGIN...END body do not cut.
  EXPECT_EQ(splitStatements(GetParam().text), GetParam().statements);
}

// In the temp trigger case, the END of CASE inside the body does not close it, and an unclosed
// quote keeps the rest as one statement.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatementSplit,
    ::testing::Values(
        SplitCase{"SELECT 1", {"SELECT 1"}},
        SplitCase{"UPDATE t SET a = 1; SELECT a FROM t;  ", {"UPDATE t SET a = 1", " SELECT a FROM t"}},
        SplitCase{"  ;; -- nothing\n /* at all; */ ", {}},
        SplitCase{"SELECT 'a;b', \"c;d\", [e;f], `g;h`; SELECT 'it''s;'", {"SELECT 'a;b', \"c;d\", [e;f], `g;h`", " SELECT 'it''s;'"}},
        SplitCase{"SELECT 1 -- a;b\n; SELECT /* ; */ 2", {"SELECT 1 -- a;b\n", " SELECT /* ; */ 2"}},
        SplitCase{"CREATE TRIGGER t BEFORE DELETE ON p BEGIN SELECT RAISE(ABORT, 'x'); DELETE FROM c; END; SELECT 1",
                  {"CREATE TRIGGER t BEFORE DELETE ON p BEGIN SELECT RAISE(ABORT, 'x'); DELETE FROM c; END",
                   " SELECT 1"}},
        SplitCase{"CREATE TEMP TRIGGER t AFTER INSERT ON p BEGIN SELECT CASE WHEN 1 THEN 2 END; END;",
                  {"CREATE TEMP TRIGGER t AFTER INSERT ON p BEGIN SELECT CASE WHEN 1 THEN 2 END; END"}},
        SplitCase{"CREATE TABLE x (a); CREATE INDEX i ON x (a)", {"CREATE TABLE x (a)", " CREATE INDEX i ON x (a)"}},
        SplitCase{"SELECT 'unclosed; still one", {"SELECT 'unclosed; still one"}}));

}  // namespace
}  // namespace rt
