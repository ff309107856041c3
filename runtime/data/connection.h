#pragma once
// The driver interface: one connection to one database, as each backend
// offers it, and the SQL dialect it speaks. The tables, keys and views of
// this folder are written on it alone, so a backend is one class of each.
// Every operation that fails sets the runtime error (rt::setError) with the
// code the framework tests and the backend's own code and text, and returns
// false; nothing throws.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/database_location.h"
#include "runtime/data/sql_fragment.h"
#include "runtime/data/sql_value.h"

namespace rt {

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;
  virtual std::string placeholder(int number) const = 0;  // 1-based
  // "owner.table" as this backend names it, quoted.
  virtual std::string tableName(std::string_view qualifiedName) const = 0;
  virtual std::string quote(std::string_view identifier) const;
  // The position of `needle` in `text` (1-based, 0 when absent).
  virtual std::string instring(const std::string& needle, const std::string& text) const = 0;
  // Division that keeps fractions, as the 4GL divides.
  virtual std::string realDivide(const std::string& a, const std::string& b) const = 0;
  // A number as text with `decimals` digits after the point ("-12.50"), as
  // FORMAT renders it with a number picture in a filter.
  virtual std::string formatNumber(const std::string& number, int decimals) const = 0;
  // Equality that holds for two nulls too.
  virtual std::string sameValue(const std::string& a, const std::string& b) const = 0;
  // The statement that reads the number this connection's last insert got.
  virtual std::string lastIdentityQuery() const = 0;

  // Whether "(a, b) > (x, y)" compares row values (SQL Server has no such comparison).
  virtual bool comparesRowValues() const { return true; }
  // A statement's first n rows: firstRows stands right after SELECT,
  // rowLimit at the statement's end (TOP n or LIMIT n, as the server has it).
  virtual std::string firstRows(std::size_t n) const;
  virtual std::string rowLimit(std::size_t n) const;
  // The row that an INSERT or UPDATE wrote, handed back: outputClause
  // stands before VALUES (or an UPDATE's WHERE), returningClause at the
  // end. `columns` are quoted names. Where the way to the server cannot
  // hand rows back from a change, the file reads the row back instead.
  virtual bool returnsWrittenRows() const { return true; }
  virtual std::string outputClause(const std::vector<std::string>& columns) const;
  virtual std::string returningClause(const std::vector<std::string>& columns) const;
  // Statement text around an INSERT that gives an identity column its
  // number itself (SQL Server takes one only when told so).
  virtual std::string identityInsertBefore(const std::string& table) const;
  virtual std::string identityInsertAfter(const std::string& table) const;
  // Text joined, a part of a text (1-based start), and a value as text.
  virtual std::string concat(const std::string& a, const std::string& b) const;
  virtual std::string substring(const std::string& text, const std::string& start, const std::string& length) const;
  virtual std::string castText(const std::string& value) const;
  // A text upper- or lower-cased, compared byte-wise afterwards: as the
  // program maps case (Unicode's full mapping in the root locale) where
  // mapsCaseAsTheProgram, else the server's own mapping, which agrees for
  // ASCII letters. A filter leaves the latter to the program.
  virtual std::string caseMapped(const std::string& text, bool upper) const;
  virtual bool mapsCaseAsTheProgram() const { return true; }
  // Whether texts compare by code point (UTF-8's byte order), so that a
  // range of texts holds exactly those that begin with a given text.
  virtual bool ordersTextByCodePoint() const { return true; }
  // Whether "x LIKE '%...%'" may be served by an index (trigrams), so that
  // a filter for a contained text is worth saying that way too.
  virtual bool indexesContainedText() const { return false; }
};

// Takes a query's rows value by value into storage the receiver keeps, so
// that a reader that reuses its rows allocates nothing per row once warm.
// The statement is still running meanwhile: a receiver never uses the
// connection itself.
class RowReceiver {
 public:
  virtual ~RowReceiver() = default;
  // A new row of `columns` values; value(i) then answers the slot of each.
  virtual void beginRow(std::size_t columns) = 0;
  virtual SqlValue& value(std::size_t column) = 0;
  virtual void endRow() = 0;
};

// Appends each row to a list, for callers that want them all at once.
class RowList : public RowReceiver {
 public:
  explicit RowList(std::vector<SqlRow>& rows) : rows_(rows) {}
  void beginRow(std::size_t columns) override { rows_.emplace_back(columns); }
  SqlValue& value(std::size_t column) override { return rows_.back()[column]; }
  void endRow() override {}

 private:
  std::vector<SqlRow>& rows_;
};

struct ColumnInfo {
  std::string name;
  bool identity = false;  // numbered by the database
};

struct IndexInfo {
  std::string name;
  std::vector<std::string> columns;  // in key order; empty text for an expression
  bool unique = false;
  bool primary = false;   // the table's primary key (or SQLite's rowid column)
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual const SqlDialect& dialect() const = 0;

  // Runs one statement with its values. Rows, when asked for, are appended
  // with one value per result column; `changed` gets the rows changed.
  [[nodiscard]] virtual bool run(const SqlFragment& statement, std::vector<SqlRow>* rows = nullptr,
                                 std::int64_t* changed = nullptr) = 0;
  // Runs one statement and hands its rows to the receiver as they come.
  // Statements of the same text are prepared once per connection.
  [[nodiscard]] virtual bool query(const SqlFragment& statement, RowReceiver& receiver);
  // Runs statement text that the program wrote itself, without values. A
  // text of several statements runs them all, outside a transaction as one
  // unit (a failing statement leaves none done); rows are the last one's.
  [[nodiscard]] virtual bool runText(const std::string& sql, std::vector<SqlRow>* rows = nullptr) = 0;

  // The columns of a table; an empty list when it does not exist.
  [[nodiscard]] virtual bool columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) = 0;

  // A transaction whose lock waits give up after waitSeconds.
  [[nodiscard]] virtual bool begin(int waitSeconds) = 0;
  [[nodiscard]] virtual bool commit() = 0;
  virtual bool rollback() = 0;
  virtual bool inTransaction() const = 0;

  // Holds a record for this connection without waiting: false with code 43
  // when another connection holds it.
  [[nodiscard]] virtual bool hold(const std::string& table, const std::string& recordKey) = 0;
  virtual void release(const std::string& table, const std::string& recordKey) = 0;

  // Rebuilds the indexes of a table.
  [[nodiscard]] virtual bool rebuildIndexes(std::string_view qualifiedName) = 0;

  // The indexes of a table as the database has them; an empty list when
  // the table has none (or does not exist).
  [[nodiscard]] virtual bool indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) = 0;

  // False when this connection may only read the table: a database file
  // the user may not write, a role without the grants to change it. When
  // the database cannot say, true: the write itself then tells.
  virtual bool mayWrite(std::string_view /*qualifiedName*/) { return true; }
};

// A backend connects to a target; on failure it sets the error (code 90
// with the backend's text) and returns null. Each backend offers a call
// that registers it (registerSqliteBackend, ...): the program, its tests and
// its tools make it at start-up, before any thread opens a file, so the
// program links exactly the backends it names.
using ConnectFunction = std::function<std::shared_ptr<Connection>(const DatabaseTarget&)>;
void registerBackend(const std::string& name, ConnectFunction connect);
// The connect function registered under the name; empty when there is none.
ConnectFunction registeredBackend(const std::string& name);

// The calling thread's connection to a database, opened on first use and
// kept until the thread ends (or closeThreadConnections). Null with the
// error set when it cannot be opened.
std::shared_ptr<Connection> threadConnection(const DatabaseTarget& target);
void closeThreadConnections();

}  // namespace rt
