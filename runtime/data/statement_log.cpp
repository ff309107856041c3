/*
 * Wraps a connect function so that each connection it returns is a LoggedConnection that forwards
 * every call to the backend's connection. Only run and query, which log the statement as
 * finishStatement renders it in the inner dialect, and runText, which logs its text as given, add
 * to the log. All connections made through one wrapper share one log, and a mutex guards it.
 */
#include "runtime/data/statement_log.h"

#include <utility>

namespace rt {
namespace {

class LoggedConnection : public Connection {
 public:
  // Shares ownership of the log, so the log lives as long as any connection that writes to it.
  LoggedConnection(std::shared_ptr<Connection> inner, std::shared_ptr<StatementLog> log)
      : inner_(std::move(inner)), log_(std::move(log)) {}

  const SqlDialect& dialect() const override { return inner_->dialect(); }
  bool run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) override {
    // Logged before the call runs, so a statement that fails is in the log too.
    log_->add(finishStatement(statement, dialect()));
    return inner_->run(statement, rows, changed);
  }
  bool query(const SqlFragment& statement, RowReceiver& receiver) override {
    log_->add(finishStatement(statement, dialect()));
    return inner_->query(statement, receiver);
  }
  bool runText(const std::string& sql, std::vector<SqlRow>* rows) override {
    log_->add(sql);
    return inner_->runText(sql, rows);
  }
  bool columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) override {
    return inner_->columns(qualifiedName, out);
  }
  bool begin(int waitSeconds) override { return inner_->begin(waitSeconds); }
  bool commit() override { return inner_->commit(); }
  bool rollback() override { return inner_->rollback(); }
  bool inTransaction() const override { return inner_->inTransaction(); }
  bool hold(const std::string& table, const std::string& recordKey) override { return inner_->hold(table, recordKey); }
  void release(const std::string& table, const std::string& recordKey) override { inner_->release(table, recordKey); }
  bool rebuildIndexes(std::string_view qualifiedName) override { return inner_->rebuildIndexes(qualifiedName); }
  bool indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) override {
    return inner_->indexes(qualifiedName, out);
  }

 private:
  std::shared_ptr<Connection> inner_;
  std::shared_ptr<StatementLog> log_;
};

}  // namespace

void StatementLog::add(std::string statement) {
  std::lock_guard lock(mutex_);
  statements_.push_back(std::move(statement));
}

// Returns a copy taken under the lock, so the caller can read it while connections keep appending.
std::vector<std::string> StatementLog::statements() const {
  std::lock_guard lock(mutex_);
  return statements_;
}

void StatementLog::clear() {
  std::lock_guard lock(mutex_);
  statements_.clear();
}

ConnectFunction loggedConnections(ConnectFunction connect, std::shared_ptr<StatementLog> log) {
  // Each call of the returned function wraps a new connection around the same log.
  return [connect = std::move(connect), log = std::move(log)](const DatabaseTarget& target) -> std::shared_ptr<Connection> {
    std::shared_ptr<Connection> inner = connect(target);
    // A failed connect gives null back unwrapped, just as the backend returned it.
    if (!inner) return nullptr;
    return std::make_shared<LoggedConnection>(std::move(inner), log);
  };
}

}  // namespace rt
