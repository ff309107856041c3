#include "runtime/data/postgres/postgres_connection.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core/runtime_error.h"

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

std::string PostgresDialect::placeholder(int number) const { return "$" + std::to_string(number); }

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

bool PostgresConnection::take(Result result, std::vector<SqlRow>* rows, std::int64_t* changed) {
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
  if (rows && status == PGRES_TUPLES_OK) {
    const int n = PQntuples(result.get()), columns = PQnfields(result.get());
    for (int r = 0; r < n; ++r) {
      SqlRow row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(result.get(), r, c)) {
          row.push_back(SqlValue::null());
          continue;
        }
        const char* v = PQgetvalue(result.get(), r, c);
        switch (PQftype(result.get(), c)) {
          case kInt2:
          case kInt4:
          case kInt8:
          case kOid: row.push_back(SqlValue::ofInteger(std::strtoll(v, nullptr, 10))); break;
          case kBool: row.push_back(SqlValue::ofInteger(v[0] == 't' ? 1 : 0)); break;
          case kFloat4:
          case kFloat8:
          case kNumeric: row.push_back(SqlValue::ofReal(std::strtod(v, nullptr))); break;
          default:
            row.push_back(SqlValue::ofText(
                utf8ToLatin1(std::string_view(v, static_cast<std::size_t>(PQgetlength(result.get(), r, c))))));
        }
      }
      rows->push_back(std::move(row));
    }
  }
  return true;
}

bool PostgresConnection::run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) {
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
  Result result(PQexecParams(connection_.get(), sql.c_str(), static_cast<int>(n), types.data(), values.data(), nullptr,
                             nullptr, 0));
  return take(std::move(result), rows, changed);
}

bool PostgresConnection::runText(const std::string& sql, std::vector<SqlRow>* rows) {
  return take(Result(PQexec(connection_.get(), sql.c_str())), rows, nullptr);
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
    runText("ROLLBACK", nullptr);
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

}  // namespace rt

// Registers the backend before main; the build names this symbol so that
// the linker keeps it.
extern "C" {
int tarsk_postgres_backend = [] {
  rt::registerBackend("postgresql", &rt::PostgresConnection::connect);
  return 1;
}();
}
