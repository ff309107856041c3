#include "runtime/data/postgres/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "runtime/core/runtime_error.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/postgres/postgres_change_source.h"

namespace rt {
namespace {

// Type numbers of the server's built-in types.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

int runtimeCode(const char* state) {
  if (!state) return FileDriverError;
  if (std::strcmp(state, "23505") == 0) return DuplicateKey;
  if (std::strcmp(state, "55P03") == 0) return RecordHeld;
  if (std::strcmp(state, "42P01") == 0) return FileNotFound;
  if (std::strcmp(state, "42501") == 0) return AccessDenied;
  return FileDriverError;
}

std::string withoutNewline(const char* text) {
  std::string s = text ? text : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

std::string PostgresDialect::placeholder(int number) const {
  std::string text(1, '$');
  return text += std::to_string(number);
}

std::string PostgresDialect::tableName(std::string_view qualifiedName) const {
  std::size_t dot = qualifiedName.rfind('.');
  if (dot == std::string_view::npos) return quote(qualifiedName);
  return quote(qualifiedName.substr(0, dot)) + "." + quote(qualifiedName.substr(dot + 1));
}

std::string PostgresDialect::instring(const std::string& needle, const std::string& text) const {
  return "strpos(" + text + ", " + needle + ")";
}

std::string PostgresDialect::realDivide(const std::string& a, const std::string& b) const {
  return "(CAST(" + a + " AS double precision) / " + b + ")";
}

std::string PostgresDialect::formatNumber(const std::string& number, int decimals) const {
  return "CAST(round(CAST(" + number + " AS numeric), " + std::to_string(decimals) + ") AS text)";
}

std::string PostgresDialect::sameValue(const std::string& a, const std::string& b) const {
  return "(" + a + " IS NOT DISTINCT FROM " + b + ")";
}

std::string PostgresDialect::lastIdentityQuery() const { return "SELECT lastval()"; }

void PostgresConnection::ConnectionCloser::operator()(pg_conn* c) const { PQfinish(c); }
void PostgresConnection::ResultClearer::operator()(pg_result* r) const { PQclear(r); }

PostgresConnection::PostgresConnection(pg_conn* connection) : connection_(connection) {}

std::shared_ptr<Connection> PostgresConnection::connect(const DatabaseTarget& target) {
  std::unique_ptr<pg_conn, ConnectionCloser> c(PQconnectdb(target.location.c_str()));
  if (!c || PQstatus(c.get()) != CONNECTION_OK) {
    setError(FileDriverError, {}, "08001", withoutNewline(c ? PQerrorMessage(c.get()) : "out of memory"));
    return nullptr;
  }
  PQsetClientEncoding(c.get(), "UTF8");
  // The server's notices ("drop cascades to ...") are not errors: nobody shows them.
  PQsetNoticeProcessor(c.get(), [](void*, const char*) {}, nullptr);
  std::shared_ptr<PostgresConnection> connection(new PostgresConnection(c.release()));
  // Unqualified names ("dummy") are found where the owner "dbo" keeps the tables.
  if (!connection->runText("SET search_path = dbo, public", nullptr)) return nullptr;
  clearError();
  return connection;
}

bool PostgresConnection::connectionFailed() {
  setError(FileDriverError, {}, "08006", withoutNewline(PQerrorMessage(connection_.get())));
  return false;
}

bool PostgresConnection::take(Result result, RowReceiver* receiver, std::int64_t* changed) {
  if (!result) return connectionFailed();
  ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    std::string text = withoutNewline(PQresultErrorMessage(result.get()));
    if (text.empty()) text = withoutNewline(PQerrorMessage(connection_.get()));
    setError(runtimeCode(state), {}, state ? state : "", text);
    return false;
  }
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
            utf8ToLatin1(std::string_view(v, static_cast<std::size_t>(PQgetlength(result.get(), r, c))),
                         value.setText());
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
        texts[i] = latin1ToUtf8(v.text);
        types[i] = kText;
        break;
    }
    if (v.kind != SqlValue::Kind::Null) values[i] = texts[i].c_str();
  }
  // Prepared once per connection: the server parses and plans a page's
  // statement the first time only.
  std::string key = sql;
  key.push_back('\0');
  for (Oid t : types) key += std::to_string(t) + ",";
  auto it = prepared_.find(key);
  if (it == prepared_.end()) {
    if (prepared_.size() >= 200) {
      Result cleared(PQexec(connection_.get(), "DEALLOCATE ALL"));
      if (PQresultStatus(cleared.get()) != PGRES_COMMAND_OK) return cleared;
      prepared_.clear();
    }
    std::string name = "tarsk_" + std::to_string(nextStatement_++);
    Result made(PQprepare(connection_.get(), name.c_str(), sql.c_str(), static_cast<int>(n), types.data()));
    if (!made || PQresultStatus(made.get()) != PGRES_COMMAND_OK) return made;
    it = prepared_.emplace(std::move(key), std::move(name)).first;
  }
  return Result(
      PQexecPrepared(connection_.get(), it->second.c_str(), static_cast<int>(n), values.data(), nullptr, nullptr, 0));
}

bool PostgresConnection::run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) {
  std::optional<RowList> list;
  if (rows) list.emplace(*rows);
  return take(execute(statement), list ? &*list : nullptr, changed);
}

bool PostgresConnection::query(const SqlFragment& statement, RowReceiver& receiver) {
  return take(execute(statement), &receiver, nullptr);
}

bool PostgresConnection::runText(const std::string& sql, std::vector<SqlRow>* rows) {
  std::optional<RowList> list;
  if (rows) list.emplace(*rows);
  return take(Result(PQexec(connection_.get(), sql.c_str())), list ? &*list : nullptr, nullptr);
}

bool PostgresConnection::columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) {
  out.clear();
  SqlFragment sql(
      "SELECT a.attname, (a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%')"
      " FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
      " WHERE a.attrelid = to_regclass(");
  sql += SqlFragment::parameter(SqlValue::ofText(dialect_.tableName(qualifiedName)));
  sql += ") AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";
  std::vector<SqlRow> rows;
  if (!run(sql, &rows, nullptr)) return false;
  for (const auto& r : rows) out.push_back({r[0].asText(), r[1].asInteger() != 0});
  return true;
}

bool PostgresConnection::begin(int waitSeconds) {
  if (!runText("BEGIN", nullptr)) return false;
  // The wait is the program's own number, never user text.
  std::string timeout = "SET LOCAL lock_timeout = '" + std::to_string(waitSeconds > 0 ? waitSeconds : 0) + "s'";
  if (!runText(timeout, nullptr)) {
    (void)runText("ROLLBACK", nullptr);  // the error to report is the SET's
    return false;
  }
  return true;
}

bool PostgresConnection::commit() { return runText("COMMIT", nullptr); }

bool PostgresConnection::rollback() {
  if (!inTransaction()) return true;
  return runText("ROLLBACK", nullptr);
}

bool PostgresConnection::inTransaction() const {
  PGTransactionStatusType s = PQtransactionStatus(connection_.get());
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

bool PostgresConnection::hold(const std::string& table, const std::string& recordKey) {
  SqlFragment sql("SELECT pg_try_advisory_lock(hashtext(");
  sql += SqlFragment::parameter(SqlValue::ofText(table));
  sql += "), hashtext(";
  sql += SqlFragment::parameter(SqlValue::ofText(recordKey));
  sql += "))";
  std::vector<SqlRow> rows;
  if (!run(sql, &rows, nullptr)) return false;
  if (rows.empty() || rows[0].empty() || rows[0][0].asInteger() == 0) {
    setError(RecordHeld);
    return false;
  }
  return true;
}

void PostgresConnection::release(const std::string& table, const std::string& recordKey) {
  SqlFragment sql("SELECT pg_advisory_unlock(hashtext(");
  sql += SqlFragment::parameter(SqlValue::ofText(table));
  sql += "), hashtext(";
  sql += SqlFragment::parameter(SqlValue::ofText(recordKey));
  sql += "))";
  run(sql, nullptr, nullptr);
}

bool PostgresConnection::rebuildIndexes(std::string_view qualifiedName) {
  return runText("REINDEX TABLE " + dialect_.tableName(qualifiedName), nullptr);
}

bool PostgresConnection::indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) {
  out.clear();
  // One row per key column of each index (pg_indexes by way of pg_index,
  // which has the columns); an expression has no column name.
  SqlFragment sql(
      "SELECT i.relname, x.indisunique, x.indisprimary, coalesce(a.attname, '')"
      " FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid"
      " CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)"
      " LEFT JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum AND k.attnum > 0"
      " WHERE x.indrelid = to_regclass(");
  sql += SqlFragment::parameter(SqlValue::ofText(dialect_.tableName(qualifiedName)));
  sql += ") AND k.n <= x.indnkeyatts ORDER BY i.relname, k.n";
  std::vector<SqlRow> rows;
  if (!run(sql, &rows, nullptr)) return false;
  for (const auto& r : rows) {
    const std::string name = r[0].asText();
    if (out.empty() || out.back().name != name) out.push_back({name, {}, r[1].asInteger() != 0, r[2].asInteger() != 0});
    out.back().columns.push_back(r[3].asText());
  }
  return true;
}

void registerPostgresBackend() {
  registerBackend("postgresql", &PostgresConnection::connect);
  registerChangeSource("postgresql", &PostgresChangeSource::start);
}

}  // namespace rt
