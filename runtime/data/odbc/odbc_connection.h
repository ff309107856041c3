#pragma once
// The ODBC backend: one connection through the ODBC driver manager to a
// data source named by a DSN or a full connection string. The SQL follows
// the server the driver reports (SQL Server, PostgreSQL or SQLite; another
// server is refused with code 90): the same dialect and catalog reads as
// the native drivers, with "?" placeholders.
//
// Values are always bound, statements prepared once per connection, and a
// page is one execution. Texts travel as UTF-16 where the driver takes it
// (SQL Server, PostgreSQL) and as UTF-8 to SQLite, whose driver has no
// wide calls. Holds: PostgreSQL's advisory locks, SQL Server's session
// application locks (server_sql.h), and for SQLite this program's own
// hold table, as the native drivers do; none of them waits.
//
// Transactions: SQLite's are begun by SQL text (BEGIN IMMEDIATE, as the
// native driver does, so two stations never deadlock upgrading their read
// locks); the others by turning the connection's autocommit off, with the
// server's lock wait set for the transaction.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/connection.h"
#include "runtime/data/local_holds.h"
#include "runtime/data/odbc/odbc_handle.h"
#include "runtime/data/odbc/odbc_server.h"

namespace rt {

class OdbcConnection : public Connection {
 public:
  // Null with code 90 and the ODBC driver's text when it cannot be reached.
  static std::shared_ptr<Connection> connect(const DatabaseTarget& target);
  ~OdbcConnection() override;

  const SqlDialect& dialect() const override { return *dialect_; }
  bool run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) override;
  bool query(const SqlFragment& statement, RowReceiver& receiver) override;
  bool runText(const std::string& sql, std::vector<SqlRow>* rows) override;
  bool columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) override;
  bool begin(int waitSeconds) override;
  bool commit() override;
  bool rollback() override;
  bool inTransaction() const override { return inTransaction_; }
  bool hold(const std::string& table, const std::string& recordKey) override;
  void release(const std::string& table, const std::string& recordKey) override;
  bool rebuildIndexes(std::string_view qualifiedName) override;
  bool indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) override;

 private:
  // One bound value's storage, kept until the statement has run.
  struct Parameter {
    std::int64_t integer = 0;
    double real = 0;
    std::string narrow;
    std::u16string wide;
    SQLLEN indicator = 0;
  };
  enum class ColumnKind { Integer, Real, Text };

  OdbcConnection(OdbcEnvironment environment, OdbcLink link, OdbcServer server, std::string location);
  bool failed(SQLSMALLINT handleType, SQLHANDLE handle);
  bool failedOn(SQLHSTMT statement);  // the statement's error; its cursor closed
  // The prepared statement for a fragment's text, with its values bound.
  SQLHSTMT prepared(const SqlFragment& statement);
  bool bind(SQLHSTMT statement, const std::vector<SqlValue>& values);
  // Reads every result of an executed statement, then closes its cursor:
  // rows go to the receiver, or only the last result's to lastRows.
  bool readResults(SQLHSTMT statement, SQLRETURN executed, RowReceiver* receiver, std::vector<SqlRow>* lastRows);
  bool readRows(SQLHSTMT statement, SQLSMALLINT columns, RowReceiver& receiver);
  bool readText(SQLHSTMT statement, SQLUSMALLINT column, SqlValue& value);
  bool execute(const SqlFragment& statement, RowReceiver* receiver, std::int64_t* changed);
  // Runs statement text as it is, without values; the last result's rows.
  bool runDirect(const std::string& sql, std::vector<SqlRow>& rows);
  // Ends the unit that runText makes of several statements: kept when ok,
  // else undone with the statement's error kept.
  bool endUnit(bool ok);
  bool setAutocommit(bool on);
  bool endTransaction(SQLSMALLINT completion);
  bool wide() const { return server_ != OdbcServer::SQLite; }

  OdbcEnvironment environment_;  // declared first: freed last
  OdbcLink link_;
  OdbcServer server_;
  std::unique_ptr<SqlDialect> dialect_;
  std::map<std::string, OdbcStatement, std::less<>> statements_;  // by the fragment's text
  std::vector<Parameter> parameters_;
  std::vector<ColumnKind> kinds_;
  std::u16string wideBuffer_;
  std::string narrowBuffer_;
  bool inTransaction_ = false;
  LocalHolds localHolds_;
};

}  // namespace rt
