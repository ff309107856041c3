#pragma once
// The PostgreSQL backend: one connection to a server named by a libpq URL.
// Texts travel as UTF-8; holds are the server's advisory locks, taken
// without waiting, so another station's hold answers 43 at once.
// A connection that broke (the server went away) is opened again by the
// next operation outside a transaction; inside one, every operation fails
// with 90 until COMMIT (which then fails) or ROLLBACK ends it, because the
// server has already rolled it back. Connecting gives up after
// connect_timeout (10 s unless the URL says otherwise), and TCP keep-alives
// and a TCP user time-out end a statement whose server no longer answers.
#include <map>
#include <memory>
#include <string>

#include "runtime/data/connection.h"
#include "runtime/data/sql_dialects.h"

struct pg_conn;
struct pg_result;

namespace rt {

class PostgresConnection : public Connection {
 public:
  // Null with code 90 and the server's text when it cannot be reached.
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
  struct ConnectionCloser {
    void operator()(pg_conn* c) const;
  };
  struct ResultClearer {
    void operator()(pg_result* r) const;
  };
  using Result = std::unique_ptr<pg_result, ResultClearer>;

  explicit PostgresConnection(pg_conn* connection);
  Result execute(const SqlFragment& statement);
  bool take(Result result, RowReceiver* receiver, std::int64_t* changed);
  bool connectionFailed();
  // Whether the connection can take a statement, after opening it again if
  // it broke outside a transaction; false with the error set otherwise.
  bool usable();

  PostgresDialect dialect_;
  std::unique_ptr<pg_conn, ConnectionCloser> connection_;
  // Statements prepared on this connection, by their text and the types of
  // their values (a value's type is fixed when the statement is prepared).
  std::map<std::string, std::string, std::less<>> prepared_;
  unsigned long nextStatement_ = 1;
  // BEGIN ran and neither COMMIT nor ROLLBACK has yet; the server's own
  // state cannot tell once the connection is gone.
  bool transactionOpen_ = false;
};

}  // namespace rt
