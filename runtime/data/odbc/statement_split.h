#pragma once
// Splits statement text into its statements, for an ODBC driver that takes
// one at a time (SQLite's). A ";" ends a statement except inside quotes
// ('', "", [], ``), comments (-- and /* */) and the BEGIN ... END body of a
// CREATE TRIGGER (CASE ... END within it included). Pieces that hold only
// blanks and comments are left out.
#include <string>
#include <string_view>
#include <vector>

namespace rt {

std::vector<std::string> splitStatements(std::string_view text);

}  // namespace rt
