#pragma once
// The SQL dialects of the servers the drivers speak to. They are text only
// (no server library), so that a native driver and the ODBC driver that
// reaches the same kind of server write the same SQL. Only what the way
// to the server allows differs: the native libraries number their values,
// ODBC marks each "?".
#include "runtime/data/connection.h"

namespace rt {

// How the server is reached: through its own C library, or through ODBC.
enum class DriverPath { Native, Odbc };

class PostgresDialect : public SqlDialect {
 public:
  explicit PostgresDialect(DriverPath path = DriverPath::Native) : path_(path) {}
  std::string placeholder(int number) const override;
  std::string tableName(std::string_view qualifiedName) const override;
  std::string instring(const std::string& needle, const std::string& text) const override;
  std::string realDivide(const std::string& a, const std::string& b) const override;
  std::string formatNumber(const std::string& number, int decimals) const override;
  std::string sameValue(const std::string& a, const std::string& b) const override;
  std::string lastIdentityQuery() const override;
  // ICU's mapping under the root collation, then byte order again.
  std::string caseMapped(const std::string& text, bool upper) const override;
  // The schema gives the parent's name a trigram index where the server has the extension.
  bool indexesContainedText() const override { return true; }

 private:
  DriverPath path_;
};

class SqliteDialect : public SqlDialect {
 public:
  explicit SqliteDialect(DriverPath path = DriverPath::Native) : path_(path) {}
  std::string placeholder(int number) const override;
  std::string tableName(std::string_view qualifiedName) const override;
  std::string instring(const std::string& needle, const std::string& text) const override;
  std::string realDivide(const std::string& a, const std::string& b) const override;
  std::string formatNumber(const std::string& number, int decimals) const override;
  std::string sameValue(const std::string& a, const std::string& b) const override;
  std::string lastIdentityQuery() const override;
  // SQLite's ODBC driver takes only a statement that begins with SELECT
  // for one that gives rows, so an INSERT's RETURNING would be lost.
  bool returnsWrittenRows() const override { return path_ == DriverPath::Native; }
  // The native driver gives each connection the program's own upper and
  // lower; SQLite's ODBC driver keeps SQLite's, which map ASCII only.
  bool mapsCaseAsTheProgram() const override { return path_ == DriverPath::Native; }

 private:
  DriverPath path_;
};

// SQL Server as it is reached through ODBC: "?" placeholders, bracketed
// names in the dbo schema, TOP n instead of LIMIT, the written row handed
// back by OUTPUT INSERTED, and @@IDENTITY for the last number (the
// connection's own, as SCOPE_IDENTITY() would not see an insert that an
// earlier prepared statement made in a scope of its own).
class SqlServerDialect : public SqlDialect {
 public:
  std::string placeholder(int number) const override;
  std::string tableName(std::string_view qualifiedName) const override;
  std::string quote(std::string_view identifier) const override;
  std::string instring(const std::string& needle, const std::string& text) const override;
  std::string realDivide(const std::string& a, const std::string& b) const override;
  std::string formatNumber(const std::string& number, int decimals) const override;
  // NULL-safe without naming b twice (b is often a single bound value).
  std::string sameValue(const std::string& a, const std::string& b) const override;
  std::string lastIdentityQuery() const override;
  bool comparesRowValues() const override { return false; }
  std::string firstRows(std::size_t n) const override;
  std::string rowLimit(std::size_t n) const override;
  std::string outputClause(const std::vector<std::string>& columns) const override;
  std::string returningClause(const std::vector<std::string>& columns) const override;
  std::string identityInsertBefore(const std::string& table) const override;
  std::string identityInsertAfter(const std::string& table) const override;
  std::string concat(const std::string& a, const std::string& b) const override;
  std::string substring(const std::string& text, const std::string& start, const std::string& length) const override;
  std::string castText(const std::string& value) const override;
  // Its UPPER follows the column's collation, with Unicode's simple mapping.
  bool mapsCaseAsTheProgram() const override { return false; }
  // Binary collations compare UTF-16 units: a character beyond U+FFFF sorts
  // before U+E000..U+FFFF.
  bool ordersTextByCodePoint() const override { return false; }
};

}  // namespace rt
