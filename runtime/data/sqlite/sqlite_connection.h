#pragma once
// The SQLite backend: one connection to one database file, in WAL mode with
// a busy time-out so that the connections of several threads and programs
// work side by side. A missing file is created with the program's schema.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/connection.h"
#include "runtime/data/local_holds.h"
#include "runtime/data/sql_dialects.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class SqliteConnection : public Connection {
 public:
  // Null with code 90 and SQLite's text when the file cannot be opened.
  static std::shared_ptr<Connection> connect(const DatabaseTarget& target);

  const SqlDialect& dialect() const override { return dialect_; }
  bool run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) override;
  bool query(const SqlFragment& statement, RowReceiver& receiver) override;
  bool runText(const std::string& sql, std::vector<SqlRow>* rows) override;
  bool columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) override;
  bool begin(int waitSeconds) override;
  bool commit() override;
  bool rollback() override;
  bool inTransaction() const override;
  bool hold(const std::string& table, const std::string& recordKey) override;
  void release(const std::string& table, const std::string& recordKey) override;
  bool rebuildIndexes(std::string_view qualifiedName) override;
  bool indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) override;
  bool mayWrite(std::string_view qualifiedName) override;

 private:
  struct DatabaseCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  SqliteConnection(sqlite3* db, const std::string& path);
  bool fail(int code);  // sets the runtime error from the connection's state
  // The prepared statement for a fragment's text (its markers not yet
  // numbered), with the fragment's values bound.
  sqlite3_stmt* prepared(const SqlFragment& statement);
  bool bind(sqlite3_stmt* statement, const std::vector<SqlValue>& values);
  bool step(sqlite3_stmt* statement, RowReceiver* receiver);
  bool exec(const char* sql);
  // Whether text up to end holds another statement (not only blanks and comments).
  bool hasStatement(const char* text, const char* end);
  // Undoes the statements of a text run as one unit; false, with the error kept.
  bool undoUnit();

  SqliteDialect dialect_;
  std::unique_ptr<sqlite3, DatabaseCloser> db_;  // declared before the statements: closed after them
  std::map<std::string, Statement, std::less<>> statements_;  // by the fragment's text
  LocalHolds holds_;
};

}  // namespace rt
