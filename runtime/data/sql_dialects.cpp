/*
 * Turns generic requests into each server's SQL text: placeholders, quoted table names and small
 * expressions built around operand texts that callers pass in. Operands such as a and b are
 * already SQL and are pasted in unchanged, so the results are parenthesised where precedence
 * matters. For PostgreSQL and SQLite, DriverPath changes only the placeholder. SQL Server's
 * overrides also supply TOP, OUTPUT INSERTED, IDENTITY_INSERT wrappers and + concatenation.
 */
#include "runtime/data/sql_dialects.h"

namespace rt {

// The native path numbers each value, so the third marker becomes $3; through ODBC every marker is
// "?".
std::string PostgresDialect::placeholder(int number) const {
  if (path_ == DriverPath::Odbc) return "?";
  std::string text(1, '$');
  return text += std::to_string(number);
}

// The name is split at the last dot, so "a.b.c" is schema "a.b" and table "c". A name without a
// dot is left to the server's search path.
std::string PostgresDialect::tableName(std::string_view qualifiedName) const {
  std::size_t dot = qualifiedName.rfind('.');
  if (dot == std::string_view::npos) return quote(qualifiedName);
  return quote(qualifiedName.substr(0, dot)) + "." + quote(qualifiedName.substr(dot + 1));
}

// strpos takes the text first and gives a 1-based position, or 0 when the needle is absent, as
// instr and CHARINDEX do.
std::string PostgresDialect::instring(const std::string& needle, const std::string& text) const {
  return "strpos(" + text + ", " + needle + ")";
}

// Casting the dividend stops integer operands from dividing as whole numbers: 7 and 2 give 3.5,
// not 3.
std::string PostgresDialect::realDivide(const std::string& a, const std::string& b) const {
  return "(CAST(" + a + " AS double precision) / " + b + ")";
}

// Rounding is done on numeric rather than double precision, so 2.5 with 0 decimals gives "3".
std::string PostgresDialect::formatNumber(const std::string& number, int decimals) const {
  return "CAST(round(CAST(" + number + " AS numeric), " + std::to_string(decimals) + ") AS text)";
}

// Two NULLs count as the same value here, where = would give NULL.
std::string PostgresDialect::sameValue(const std::string& a, const std::string& b) const {
  return "(" + a + " IS NOT DISTINCT FROM " + b + ")";
}

// lastval() is the session's last value from nextval, whatever table the sequence served.
std::string PostgresDialect::lastIdentityQuery() const { return "SELECT lastval()"; }

std::string PostgresDialect::caseMapped(const std::string& text, bool upper) const {
  return std::string(upper ? "(upper((" : "(lower((") + text + ") COLLATE \"und-x-icu\") COLLATE \"C\")";
}

std::string SqliteDialect::placeholder(int number) const {
  if (path_ == DriverPath::Odbc) return "?";
  std::string text(1, '?');
  // The native form numbers each marker, so the third becomes ?3.
  return text += std::to_string(number);
}

std::string SqliteDialect::tableName(std::string_view qualifiedName) const {
  // SQLite has no owners: "dbo.Parent" is the table "Parent".
  std::size_t dot = qualifiedName.rfind('.');
  // "a.b.c" becomes the quoted "c".
  return quote(dot == std::string_view::npos ? qualifiedName : qualifiedName.substr(dot + 1));
}

std::string SqliteDialect::instring(const std::string& needle, const std::string& text) const {
  return "instr(" + text + ", " + needle + ")";
}

std::string SqliteDialect::realDivide(const std::string& a, const std::string& b) const {
  return "(CAST(" + a + " AS REAL) / " + b + ")";
}

std::string SqliteDialect::formatNumber(const std::string& number, int decimals) const {
  // Two decimals give printf('%.2f', x).
  return "printf('%." + std::to_string(decimals) + "f', " + number + ")";
}

std::string SqliteDialect::sameValue(const std::string& a, const std::string& b) const {
  // SQLite's IS compares NULLs as equal, like IS NOT DISTINCT FROM.
  return "(" + a + " IS " + b + ")";
}

// last_insert_rowid() is the connection's most recent rowid insert.
std::string SqliteDialect::lastIdentityQuery() const { return "SELECT last_insert_rowid()"; }

// ODBC markers are positional, so the number goes unused.
std::string SqlServerDialect::placeholder(int) const { return "?"; }

std::string SqlServerDialect::tableName(std::string_view qualifiedName) const {
  // A table without an owner is the dbo schema's, as the program's owners are.
  std::size_t dot = qualifiedName.rfind('.');
  // "Orders" gives [dbo].[Orders], and "sales.Orders" gives [sales].[Orders].
  if (dot == std::string_view::npos) return quote("dbo") + "." + quote(qualifiedName);
  return quote(qualifiedName.substr(0, dot)) + "." + quote(qualifiedName.substr(dot + 1));
}

std::string SqlServerDialect::quote(std::string_view identifier) const {
  std::string out = "[";
  for (char c : identifier) {
    // A closing bracket inside the name is doubled, so a]b becomes [a]]b].
    if (c == ']') out += "]]";
    else out.push_back(c);
  }
  return out + "]";
}

std::string SqlServerDialect::instring(const std::string& needle, const std::string& text) const {
  // CHARINDEX takes the needle first, the reverse of strpos and instr.
  return "CHARINDEX(" + needle + ", " + text + ")";
}

std::string SqlServerDialect::realDivide(const std::string& a, const std::string& b) const {
  return "(CAST(" + a + " AS float) / " + b + ")";
}

std::string SqlServerDialect::formatNumber(const std::string& number, int decimals) const {
  // The cast to decimal rounds half away from zero, as round() does elsewhere.
  return "CAST(CAST(" + number + " AS decimal(38, " + std::to_string(decimals) + ")) AS varchar(64))";
}

std::string SqlServerDialect::sameValue(const std::string& a, const std::string& b) const {
  return "(EXISTS (SELECT " + a + " INTERSECT SELECT " + b + "))";
}

std::string SqlServerDialect::lastIdentityQuery() const { return "SELECT @@IDENTITY"; }

// The trailing space lets the column list follow directly: 10 gives "TOP 10 ".
std::string SqlServerDialect::firstRows(std::size_t n) const { return "TOP " + std::to_string(n) + " "; }

// Empty because firstRows already limits the rows.
std::string SqlServerDialect::rowLimit(std::size_t) const { return {}; }

std::string SqlServerDialect::outputClause(const std::vector<std::string>& columns) const {
  std::string out = " OUTPUT ";
  // Column texts go in as given: {Id, Name} gives " OUTPUT INSERTED.Id, INSERTED.Name".
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? ", INSERTED." : "INSERTED.") + columns[i];
  return out;
}

// Empty, since OUTPUT INSERTED hands back the written row instead.
std::string SqlServerDialect::returningClause(const std::vector<std::string>&) const { return {}; }

std::string SqlServerDialect::identityInsertBefore(const std::string& table) const {
  // Used with identityInsertAfter to wrap an insert, so explicit values are allowed in the
  // identity column only between the two. The table text is used as given.
  return "SET IDENTITY_INSERT " + table + " ON; ";
}

std::string SqlServerDialect::identityInsertAfter(const std::string& table) const {
  return "; SET IDENTITY_INSERT " + table + " OFF";
}

std::string SqlServerDialect::concat(const std::string& a, const std::string& b) const {
  // + joins texts in SQL Server.
  return "(" + a + " + " + b + ")";
}

std::string SqlServerDialect::substring(const std::string& text, const std::string& start,
                                        const std::string& length) const {
  return "SUBSTRING(" + text + ", " + start + ", " + length + ")";
}

std::string SqlServerDialect::castText(const std::string& value) const {
  // 8000 is the longest varchar short of varchar(max).
  return "CAST(" + value + " AS varchar(8000))";
}

}  // namespace rt
