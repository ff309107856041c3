/*
 * Implements the runtime's Connection for PostgreSQL over libpq. connect opens the session with
 * fixed defaults and sets the search path. run, query and runText first call usable(), which
 * reconnects a dropped session outside a transaction. The statement then goes through execute() or
 * PQexec, and take() turns the result into rows, a changed count or a runtime error. Parameterised
 * statements are prepared once per connection and cached in prepared_ by SQL text and parameter
 * types. transactionOpen_ follows begin/commit/rollback, so a connection lost during a transaction
 * is reported rather than quietly reset.
 */
#include "runtime/data/postgres/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "runtime/core/runtime_error.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/postgres/postgres_change_source.h"
#include "runtime/data/server_sql.h"

namespace rt {
namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

// Maps the few SQLSTATEs the runtime tells apart. A missing state and every other state give the
// general driver error.
int runtimeCode(const char* state) {
  if (!state) return FileDriverError;
  if (std::strcmp(state, "23505") == 0) return DuplicateKey;
  if (std::strcmp(state, "55P03") == 0) return RecordHeld;
  if (std::strcmp(state, "42P01") == 0) return FileNotFound;
  if (std::strcmp(state, "42501") == 0) return AccessDenied;
  return FileDriverError;
}

std::string withoutNewline(const char* text) {
  // Trims the trailing newline libpq puts on its messages; null becomes an empty string.
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

void PostgresConnection::ConnectionCloser::operator()(pg_conn* c) const { PQfinish(c); }
void PostgresConnection::ResultClearer::operator()(pg_result* r) const { PQclear(r); }

PostgresConnection::PostgresConnection(pg_conn* connection) : connection_(connection) {}

std::shared_ptr<Connection> PostgresConnection::connect(const DatabaseTarget& target) {
  // The URL comes last, so that what it says overrides these defaults. They
  // are connection parameters, so a reset connection keeps them too.
  const char* const keys[] = {"connect_timeout", "keepalives", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "client_encoding", "dbname", nullptr};
  // The values pair with the keys by index. They give a 10-second connect timeout, and keepalives
  // after 30 seconds idle, sent every 10 seconds, with 3 probes. tcp_user_timeout is in
  // milliseconds, so 30000 is 30 seconds.
  const char* const values[] = {"10", "1", "30", "10", "3", "30000", "UTF8", target.location.c_str(), nullptr};
  // The final 1 is expand_dbname, which makes libpq read the dbname value as a connection string
  // when it is one.
  std::unique_ptr<pg_conn, ConnectionCloser> c(PQconnectdbParams(keys, values, 1));
  if (!c || PQstatus(c.get()) != CONNECTION_OK) {
    setError(FileDriverError, {}, "08001", withoutNewline(c ? PQerrorMessage(c.get()) : "out of memory"));
    return nullptr;
  }
  // The server's notices ("drop cascades to ...") are not errors: nobody shows them.
  PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
  std::shared_ptr<PostgresConnection> connection(new PostgresConnection(c.release()));
  // Unqualified names ("dummy") are found where the owner "dbo" keeps the tables.
  if (!connection->runText("SET search_path = dbo, public", nullptr)) return nullptr;
  // Success is returned with no error pending.
  clearError();
  return connection;
}

bool PostgresConnection::connectionFailed() {
  // Always returns false, so callers can return it directly. The text is libpq's last message for
  // this connection.
  setError(FileDriverError, {}, "08006", withoutNewline(PQerrorMessage(connection_.get())));
  return false;
}

bool PostgresConnection::usable() {
  if (PQstatus(connection_.get()) == CONNECTION_OK) return true;
  // A lost transaction cannot be reconnected, because its uncommitted work is gone. The connection
  // stays down until rollback clears transactionOpen_.
  if (transactionOpen_) {
    setError(FileDriverError, {}, "08006",
             "The connection to the server was lost during the transaction, which was not committed: " +
                 withoutNewline(PQerrorMessage(connection_.get())));
    return false;
  }
  // The server forgot this connection's prepared statements with it.
  prepared_.clear();
  PQreset(connection_.get());
  if (PQstatus(connection_.get()) != CONNECTION_OK) return connectionFailed();
  // search_path is a session setting, not a connection parameter, so it is set again after the
  // reset.
  return runText("SET search_path = dbo, public", nullptr);
}

bool PostgresConnection::take(Result result, RowReceiver* receiver, std::int64_t* changed) {
  // A null result means libpq got no reply, so the connection's own message is reported.
  if (!result) return connectionFailed();
  ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    std::string text = withoutNewline(PQresultErrorMessage(result.get()));
    // Some failures carry no message on the result; the connection's message is used instead.
    if (text.empty()) text = withoutNewline(PQerrorMessage(connection_.get()));
    setError(runtimeCode(state), {}, state ? state : "", text);
    return false;
  }
  // PQcmdTuples gives the affected row count as text, empty for statements that report none, and
  // atoll turns that into 0.
  if (changed) *changed = std::atoll(PQcmdTuples(result.get()));
  if (receiver && status == PGRES_TUPLES_OK) {
    const int n = PQntuples(result.get()), columns = PQnfields(result.get());
    for (int r = 0; r < n; ++r) {
      receiver->beginRow(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        SqlValue& value = receiver->value(static_cast<std::size_t>(c));
        if (PQgetisnull(result.get(), r, c)) {
          value.setNull();
          continue;
        }
        const char* v = PQgetvalue(result.get(), r, c);
        // Values arrive as text. Integer types, oid included, become integers. bool becomes 1 or 0
        // from 't'/'f'. float and numeric become reals, and every other type stays text.
        switch (PQftype(result.get(), c)) {
          case kInt2:
          case kInt4:
          case kInt8:
          case kOid: value.setInteger(std::strtoll(v, nullptr, 10)); break;
          case kBool: value.setInteger(v[0] == 't' ? 1 : 0); break;
          case kFloat4:
          case kFloat8:
          case kNumeric: value.setReal(std::strtod(v, nullptr)); break;
          default:
            // Text is copied by the length PQgetlength gives, not up to the first NUL.
            value.setText().assign(v, static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
        }
      }
      receiver->endRow();
    }
  }
  return true;
}

PostgresConnection::Result PostgresConnection::execute(const SqlFragment& statement) {
  const std::string sql = finishStatement(statement, dialect_);
  const std::size_t n = statement.params.size();
  std::vector<std::string> texts(n);
  std::vector<const char*> values(n, nullptr);
  std::vector<Oid> types(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const SqlValue& v = statement.params[i];
    switch (v.kind) {
      case SqlValue::Kind::Null: break;
      case SqlValue::Kind::Integer:
        texts[i] = std::to_string(v.integer);
        // Parameters are sent as text with an explicit type: integers as int8, reals as float8 in
        // %.17g so they round-trip, and text as text. A null keeps type 0 and a null value
        // pointer, which leaves its type to the server.
        types[i] = kInt8;
        break;
      case SqlValue::Kind::Real: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v.real);
        texts[i] = buf;
        types[i] = kFloat8;
        break;
      }
      case SqlValue::Kind::Text:
        texts[i] = v.text;
        types[i] = kText;
        break;
    }
    // values points into texts, which must stay alive until PQexecPrepared below returns.
    if (v.kind != SqlValue::Kind::Null) values[i] = texts[i].c_str();
  }
  // Prepared once per connection: the server parses and plans a page's
  // statement the first time only.
  std::string key = sql;
  // The NUL separates the SQL from the type list, so the same SQL with other parameter types gets
  // its own entry. An int8 then a text parameter append 20,25, to the key.
  key.push_back('\0');
  for (Oid t : types) key += std::to_string(t) + ",";
  auto it = prepared_.find(key);
  if (it == prepared_.end()) {
    // At 200 cached statements, all are dropped on the server and in the map at once. If
    // DEALLOCATE fails, its result is returned for take() to report.
    if (prepared_.size() >= 200) {
      Result cleared(PQexec(connection_.get(), "DEALLOCATE ALL"));
      if (PQresultStatus(cleared.get()) != PGRES_COMMAND_OK) return cleared;
      prepared_.clear();
    }
    // The counter is never reset, so a name is not reused, even after DEALLOCATE ALL or a
    // reconnect.
    std::string name = "tarsk_" + std::to_string(nextStatement_++);
    Result made(PQprepare(connection_.get(), name.c_str(), sql.c_str(), static_cast<int>(n), types.data()));
    // A failed PREPARE is not cached, so the next call tries again; take() reports its error.
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) return made;
    it = prepared_.emplace(std::move(key), std::move(name)).first;
  }
  return Result(
      PQexecPrepared(connection_.get(), it->second.c_str(), static_cast<int>(n), values.data(), nullptr, nullptr, 0));
}

bool PostgresConnection::run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) {
  if (!usable()) return false;
  std::optional<RowList> list;
  // When rows is given, it receives the result through a RowList; when it is null, no rows are
  // delivered.
  if (rows) list.emplace(*rows);
  return take(execute(statement), list ? &*list : nullptr, changed);
}

bool PostgresConnection::query(const SqlFragment& statement, RowReceiver& receiver) {
  if (!usable()) return false;
  return take(execute(statement), &receiver, nullptr);
}

bool PostgresConnection::runText(const std::string& sql, std::vector<SqlRow>* rows) {
  if (!usable()) return false;
  std::optional<RowList> list;
  if (rows) list.emplace(*rows);
  // PQexec takes no parameters, so sql is sent as it stands and bypasses the prepared-statement
  // cache.
  return take(Result(PQexec(connection_.get(), sql.c_str())), list ? &*list : nullptr, nullptr);
}

bool PostgresConnection::columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) {
  return readPostgresColumns(*this, qualifiedName, out);
}

bool PostgresConnection::mayWrite(std::string_view qualifiedName) { return postgresMayWrite(*this, qualifiedName); }

bool PostgresConnection::begin(int waitSeconds) {
  if (!runText("BEGIN", nullptr)) return false;
  // The wait is the program's own number, never user text.
  std::string timeout = "SET LOCAL lock_timeout = '" + std::to_string(waitSeconds > 0 ? waitSeconds : 0) + "s'";
  if (!runText(timeout, nullptr)) {
    (void)runText("ROLLBACK", nullptr);  // the error to report is the SET's
    return false;
  }
  // Set only after both steps succeed, so a failed begin leaves usable() free to reconnect.
  transactionOpen_ = true;
  return true;
}

bool PostgresConnection::commit() {
  // Asked while the transaction still counts as open, so a lost one fails.
  const bool connected = usable();
  // Cleared in every case, since after a COMMIT, successful or not, no transaction remains open on
  // this side.
  transactionOpen_ = false;
  if (!connected) return false;
  Result result(PQexec(connection_.get(), "COMMIT"));
  // COMMIT of a transaction in which a statement failed answers "ROLLBACK".
  if (result && PQresultStatus(result.get()) == PGRES_COMMAND_OK &&
      std::strcmp(PQcmdStatus(result.get()), "ROLLBACK") == 0) {
    // 25P02 is the SQLSTATE for a transaction in a failed state.
    setError(FileDriverError, {}, "25P02", "The transaction was rolled back: a statement in it had failed");
    return false;
  }
  // Otherwise take() reports any error from the COMMIT itself.
  return take(std::move(result), nullptr, nullptr);
}

bool PostgresConnection::rollback() {
  transactionOpen_ = false;
  // A transaction whose connection is gone has ended on the server.
  if (PQstatus(connection_.get()) != CONNECTION_OK || !inTransaction()) return true;
  // ROLLBACK also ends a transaction that the server holds in an error state.
  return runText("ROLLBACK", nullptr);
}

bool PostgresConnection::inTransaction() const {
  PGTransactionStatusType s = PQtransactionStatus(connection_.get());
  // The runtime's own flag counts as well as libpq's status, so a transaction stays open from
  // begin() even while the connection is down. PQTRANS_INERROR is an aborted transaction awaiting
  // ROLLBACK.
  return transactionOpen_ || s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

bool PostgresConnection::hold(const std::string& table, const std::string& recordKey) {
  return takeHold(*this, postgresHoldStatement(table, recordKey));
}

void PostgresConnection::release(const std::string& table, const std::string& recordKey) {
  (void)run(postgresReleaseStatement(table, recordKey), nullptr, nullptr);
}

bool PostgresConnection::rebuildIndexes(std::string_view qualifiedName) {
  return runText(postgresRebuildIndexes(dialect_, qualifiedName), nullptr);
}

bool PostgresConnection::indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) {
  return readPostgresIndexes(*this, qualifiedName, out);
}

void registerPostgresBackend() {
  // Both are registered under the same name, so a postgresql target gets its connections and its
  // change watch from this backend.
  registerBackend("postgresql", &PostgresConnection::connect);
  registerChangeSource("postgresql", &PostgresChangeSource::start);
}

}  // namespace rt
