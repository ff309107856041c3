/*
 * Connects through the ODBC driver manager, picks the SQL by the DBMS name the driver reports, and
 * runs statements through a per-connection cache of prepared handles keyed by fragment text.
 * Values are copied into reused parameter storage and bound on each call; results are read column
 * by column into a receiver or a row list, with texts read in pieces. runText and endUnit make
 * several statements succeed or fail together, and begin, commit and rollback keep inTransaction_
 * in step with the driver's state.
 */
#include "runtime/data/odbc/odbc_connection.h"

#include <odbcinst.h>

#include <algorithm>

#include "runtime/core/runtime_error.h"
#include "runtime/core/text.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/odbc/statement_split.h"
#include "runtime/data/server_sql.h"
#include "runtime/data/sqlite/sqlite_schema.h"

namespace rt {
namespace {

constexpr int kDefaultBusyMilliseconds = 5000;  // SQLite's wait outside transactions, as natively
// Cap on cached prepared statements; reaching it drops the whole cache at once.
constexpr std::size_t kKeptStatements = 200;

// Both point into the string's own buffer, so the string must stay alive for as long as the driver
// may read it.
SQLWCHAR* wideText(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }
SQLCHAR* narrowText(std::string& text) { return reinterpret_cast<SQLCHAR*>(text.data()); }

// SQLite's driver takes a ";" in a comment for the start of a second
// statement; the schema's comments are whole lines.
std::string withoutCommentLines(const std::string& sql) {
  std::string out;
  // Each line is trimmed and dropped when it then starts with "--"; kept lines end in "\n", so
  // "a\n  -- x\nb" gives "a\nb\n". On the last line find gives npos, which min turns into the
  // size.
  for (std::size_t start = 0; start < sql.size();) {
    const std::size_t end = std::min(sql.find('\n', start), sql.size());
    const std::string_view line = trimBlanks(std::string_view(sql).substr(start, end - start));
    if (line.rfind("--", 0) != 0) out.append(line).push_back('\n');
    start = end + 1;
  }
  return out;
}

// A data source's entry as the driver manager finds it: the user's odbc.ini
// (or the one ODBCINI names), then the machine's.
std::string dataSourceEntry(std::string_view dataSource, std::string_view keyword) {
  char value[1024] = {};
  const std::string section(dataSource), entry(keyword);
  const int length = SQLGetPrivateProfileString(section.c_str(), entry.c_str(), "", value, sizeof value, "odbc.ini");
  // A missing keyword or data source gives an empty string; a longer value is cut to the 1023
  // characters that fit before the terminator.
  return length > 0 ? std::string(value, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof value - 1))
                    : std::string();
}

}  // namespace

OdbcConnection::OdbcConnection(OdbcEnvironment environment, OdbcLink link, OdbcServer server, std::string location)
    : environment_(std::move(environment)),
      link_(std::move(link)),
      server_(server),
      dialect_(dialectFor(server)),
      localHolds_(std::move(location)) {}

OdbcConnection::~OdbcConnection() {
  // Cached statements are freed first, while the link is still connected.
  statements_.clear();
  // A driver refuses to disconnect in the middle of a transaction; the
  // thread's error stays whatever its last verb left.
  if (inTransaction_) {
    // rollback may set an error of its own; the one from before is put back.
    const RuntimeError kept = lastError();
    rollback();
    setError(kept.code, kept.text, kept.fileCode, kept.fileText);
  }
  SQLDisconnect(link_.get());
}

std::shared_ptr<Connection> OdbcConnection::connect(const DatabaseTarget& target) {
  OdbcEnvironment environment;
  // ODBC 3 behaviour must be set on the environment before a connection handle is allocated from
  // it.
  if (!environment.allocate(SQL_NULL_HANDLE)) {
    setError(FileDriverError, {}, "HY001", "The ODBC driver manager cannot make an environment");
    return nullptr;
  }
  SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  OdbcLink link;
  if (!link.allocate(environment.get())) {
    OdbcDiagnostic d = readDiagnostic(SQL_HANDLE_ENV, environment.get());
    setError(FileDriverError, {}, d.state, d.text);
    return nullptr;
  }
  SQLSetConnectAttr(link.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0);
  // A connection string has its keywords; a bare name is a data source of odbc.ini.
  std::string text = target.location.find('=') != std::string::npos ? target.location : "DSN=" + target.location;
  // "Driver=X;Database=y" is passed as it stands, while "sales" becomes "DSN=sales".
  SQLRETURN rc = SQLDriverConnect(link.get(), nullptr, narrowText(text), SQL_NTS, nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // Whatever the driver's state, a database that cannot be reached is 90.
    OdbcDiagnostic d = readDiagnostic(SQL_HANDLE_DBC, link.get());
    setError(FileDriverError, {}, d.state, d.text);
    return nullptr;
  }
  SQLCHAR name[256] = {};
  SQLSMALLINT length = 0;
  std::optional<OdbcServer> server;
  // When SQLGetInfo fails, name stays zeroed and no server is found.
  if (SQL_SUCCEEDED(SQLGetInfo(link.get(), SQL_DBMS_NAME, name, sizeof name, &length)))
    server = serverNamed(reinterpret_cast<const char*>(name));
  if (!server) {
    // No OdbcConnection owns the link yet, so nothing else would disconnect it.
    SQLDisconnect(link.get());
    setError(FileDriverError, {}, "IM001",
             std::string("This program writes no SQL for the ODBC data source's server \"") +
                 reinterpret_cast<const char*>(name) + "\"");
    return nullptr;
  }
  // The constructor is private, so std::make_shared cannot reach it.
  std::shared_ptr<OdbcConnection> c(
      new OdbcConnection(std::move(environment), std::move(link), *server, target.location));
  std::vector<SqlRow> none;
  // On a failed step c is dropped, its destructor disconnects, and the error runDirect set is what
  // the caller sees.
  switch (*server) {
    // Unqualified names ("dummy") are found where the owner "dbo" keeps the tables.
    case OdbcServer::PostgreSQL:
      if (!c->runDirect("SET search_path = dbo, public", none)) return nullptr;
      break;
    // Row counts of a batch's inner statements would stand before its rows.
    case OdbcServer::SqlServer:
      if (!c->runDirect("SET NOCOUNT ON", none)) return nullptr;
      break;
    // The driver's own wait is long; the program waits as its native driver
    // does, and a file without tables (the driver makes a missing one
    // empty) gets the program's, as from the native driver.
    case OdbcServer::SQLite:
      if (!c->runDirect("PRAGMA busy_timeout = " + std::to_string(kDefaultBusyMilliseconds), none)) return nullptr;
      if (!c->runDirect("SELECT count(*) FROM sqlite_master", none)) return nullptr;
      // The count may arrive as a number or as text, depending on the driver; zero tables means a
      // new file, which gets each schema statement in turn.
      if (none.size() == 1 && none[0].size() == 1 &&
          (none[0][0].isNumber() ? none[0][0].integer == 0 : none[0][0].text == "0"))
        for (const std::string& statement : splitStatements(sqliteSchema()))
          if (!c->runDirect(withoutCommentLines(statement), none)) return nullptr;
      break;
  }
  // Every step succeeded; the code is cleared so the caller reads success.
  clearError();
  return c;
}

bool OdbcConnection::failed(SQLSMALLINT handleType, SQLHANDLE handle) {
  return odbcFailed(handleType, handle, server_);
}

// Always false, so a caller can end with return failedOn(s); closing the cursor lets a cached
// handle run again.
bool OdbcConnection::failedOn(SQLHSTMT statement) {
  failed(SQL_HANDLE_STMT, statement);  // read before the close clears it
  SQLFreeStmt(statement, SQL_CLOSE);
  return false;
}

SQLHSTMT OdbcConnection::prepared(const SqlFragment& statement) {
  // Keyed by the fragment's text alone; its values differ per call and are bound anew on every
  // return from here, cached or not.
  auto it = statements_.find(statement.text);
  if (it == statements_.end()) {
    if (statements_.size() >= kKeptStatements) statements_.clear();  // keep what is built over and over
    OdbcStatement s;
    if (!s.allocate(link_.get())) {
      failed(SQL_HANDLE_DBC, link_.get());
      return SQL_NULL_HSTMT;
    }
    // What is prepared is finishStatement's SQL for this connection's dialect, not the fragment's
    // text.
    std::string sql = finishStatement(statement, *dialect_);
    SQLRETURN rc;
    if (wide()) {
      std::u16string text = utf16Of(sql);
      rc = SQLPrepareW(s.get(), wideText(text), static_cast<SQLINTEGER>(text.size()));
    } else {
      rc = SQLPrepare(s.get(), narrowText(sql), static_cast<SQLINTEGER>(sql.size()));
    }
    if (!SQL_SUCCEEDED(rc)) {
      failed(SQL_HANDLE_STMT, s.get());
      return SQL_NULL_HSTMT;
    }
    it = statements_.emplace(statement.text, std::move(s)).first;
  }
  SQLHSTMT s = it->second.get();
  return bind(s, statement.params) ? s : SQL_NULL_HSTMT;
}

bool OdbcConnection::bind(SQLHSTMT s, const std::vector<SqlValue>& values) {
  // The driver reads bound buffers at SQLExecute, after bind returns, so each value is copied into
  // parameters_[i], which serves parameter i + 1.
  if (parameters_.size() < values.size()) parameters_.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SqlValue& v = values[i];
    Parameter& p = parameters_[i];
    const auto n = static_cast<SQLUSMALLINT>(i + 1);
    p.indicator = 0;
    SQLRETURN rc = SQL_SUCCESS;
    switch (v.kind) {
      case SqlValue::Kind::Null:
        // NULL goes through the indicator; the buffer is only a placeholder.
        p.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, &p.integer, 0, &p.indicator);
        break;
      case SqlValue::Kind::Integer:
        p.integer = v.integer;
        rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.integer, 0, &p.indicator);
        break;
      case SqlValue::Kind::Real:
        p.real = v.real;
        rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &p.real, 0, &p.indicator);
        break;
      case SqlValue::Kind::Text:
        if (wide()) {
          // The indicator holds the byte length: "héllo" is 5 UTF-16 units, so 10 bytes with
          // column size 5. Empty text gets column size 1 and indicator 0.
          p.wide = utf16Of(v.text);
          p.indicator = static_cast<SQLLEN>(p.wide.size() * sizeof(char16_t));
          rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(p.wide.size(), 1),
                                0, wideText(p.wide), p.indicator, &p.indicator);
        } else {
          p.narrow = v.text;
          p.indicator = static_cast<SQLLEN>(p.narrow.size());
          rc = SQLBindParameter(s, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(p.narrow.size(), 1),
                                0, narrowText(p.narrow), p.indicator, &p.indicator);
        }
        break;
    }
    if (!SQL_SUCCEEDED(rc)) return failed(SQL_HANDLE_STMT, s);
  }
  return true;
}

bool OdbcConnection::readText(SQLHSTMT s, SQLUSMALLINT column, SqlValue& value) {
  // Read in pieces: a driver tells how much is left, or only that more is.
  if (wide()) {
    char16_t piece[512];
    wideBuffer_.clear();
    while (true) {
      SQLLEN available = 0;
      SQLRETURN rc = SQLGetData(s, column, SQL_C_WCHAR, piece, sizeof piece, &available);
      if (rc == SQL_NO_DATA) break;
      if (!SQL_SUCCEEDED(rc)) return failedOn(s);
      if (available == SQL_NULL_DATA) {
        value.setNull();
        return true;
      }
      // Each piece ends with a terminator, leaving 1022 bytes of text. For 3000 bytes the driver
      // reports 3000, 1978, then 956 left: pieces of 511, 511 and 478 units.
      const SQLLEN room = sizeof piece - sizeof(char16_t);
      // SQL_NO_TOTAL says only that more follows: the full piece is taken and reading goes on
      // until SQL_NO_DATA.
      const bool more = available == SQL_NO_TOTAL || available > room;
      wideBuffer_.append(piece, static_cast<std::size_t>(more ? room : available) / sizeof(char16_t));
      if (!more) break;
    }
    value.setText() = utf8Of(wideBuffer_);
    return true;
  }
  char piece[1024];
  narrowBuffer_.clear();
  while (true) {
    SQLLEN available = 0;
    SQLRETURN rc = SQLGetData(s, column, SQL_C_CHAR, piece, sizeof piece, &available);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return failedOn(s);
    if (available == SQL_NULL_DATA) {
      value.setNull();
      return true;
    }
    // Same scheme with 1023 bytes of text per piece.
    const SQLLEN room = sizeof piece - 1;
    const bool more = available == SQL_NO_TOTAL || available > room;
    narrowBuffer_.append(piece, static_cast<std::size_t>(more ? room : available));
    if (!more) break;
  }
  value.setText().assign(narrowBuffer_);
  return true;
}

bool OdbcConnection::readRows(SQLHSTMT s, SQLSMALLINT columns, RowReceiver& receiver) {
  // Kinds are chosen once per result from the SQL type; every type not listed, dates included, is
  // read as text. DECIMAL and NUMERIC come back as doubles, so digits past a double's precision
  // are rounded.
  kinds_.assign(static_cast<std::size_t>(columns), ColumnKind::Text);
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLCHAR name[128];
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(s, static_cast<SQLUSMALLINT>(c + 1), name, sizeof name, &nameLength, &type, &size,
                                      &digits, &nullable)))
      return failedOn(s);
    switch (type) {
      case SQL_BIT:
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT: kinds_[static_cast<std::size_t>(c)] = ColumnKind::Integer; break;
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_DECIMAL:
      case SQL_NUMERIC: kinds_[static_cast<std::size_t>(c)] = ColumnKind::Real; break;
      default: break;
    }
  }
  while (true) {
    SQLRETURN rc = SQLFetch(s);
    if (rc == SQL_NO_DATA) return true;
    if (!SQL_SUCCEEDED(rc)) return failedOn(s);
    // The receiver gets the column count, then each value through value(c), then endRow.
    receiver.beginRow(static_cast<std::size_t>(columns));
    for (SQLSMALLINT c = 0; c < columns; ++c) {
      const auto column = static_cast<SQLUSMALLINT>(c + 1);
      SqlValue& value = receiver.value(static_cast<std::size_t>(c));
      SQLLEN indicator = 0;
      switch (kinds_[static_cast<std::size_t>(c)]) {
        case ColumnKind::Integer: {
          SQLBIGINT v = 0;
          if (!SQL_SUCCEEDED(SQLGetData(s, column, SQL_C_SBIGINT, &v, 0, &indicator))) return failedOn(s);
          if (indicator == SQL_NULL_DATA) value.setNull();
          else value.setInteger(v);
          break;
        }
        case ColumnKind::Real: {
          double v = 0;
          if (!SQL_SUCCEEDED(SQLGetData(s, column, SQL_C_DOUBLE, &v, 0, &indicator))) return failedOn(s);
          if (indicator == SQL_NULL_DATA) value.setNull();
          else value.setReal(v);
          break;
        }
        case ColumnKind::Text:
          if (!readText(s, column, value)) return false;
          break;
      }
    }
    receiver.endRow();
  }
}

bool OdbcConnection::readResults(SQLHSTMT s, SQLRETURN executed, RowReceiver* receiver,
                                 std::vector<SqlRow>* lastRows) {
  // An execution that found no rows (SQL_NO_DATA) has none to fetch, even
  // where its result has columns (an UPDATE ... RETURNING that met no row).
  bool fetchable = executed != SQL_NO_DATA;
  while (true) {
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(s, &columns))) return failedOn(s);
    // Each result with columns first clears lastRows, so only the last such result remains:
    // "SELECT 1; SELECT 2" leaves [[2]]. Given both, lastRows is filled and the receiver gets
    // nothing.
    if (columns > 0 && lastRows) {
      lastRows->clear();
      RowList list(*lastRows);
      if (fetchable && !readRows(s, columns, list)) return false;
    } else if (columns > 0 && receiver && fetchable) {
      if (!readRows(s, columns, *receiver)) return false;
    }
    // A batch's later statements report here, their errors too.
    SQLRETURN rc = SQLMoreResults(s);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return failedOn(s);
    // Results after the first can be fetched whatever the execution returned.
    fetchable = true;
  }
  SQLFreeStmt(s, SQL_CLOSE);
  return true;
}

bool OdbcConnection::execute(const SqlFragment& statement, RowReceiver* receiver, std::int64_t* changed) {
  SQLHSTMT s = prepared(statement);
  if (!s) return false;
  SQLRETURN rc = SQLExecute(s);
  // SQL_NO_DATA is no failure: an UPDATE or DELETE that matched no row returns it.
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) return failedOn(s);
  if (changed) {
    SQLLEN n = 0;
    // After SQL_NO_DATA the count is not asked and stays 0; the driver's -1 for "no count" also
    // becomes 0.
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(s, &n))) return failedOn(s);
    *changed = n < 0 ? 0 : n;
  }
  return readResults(s, rc, receiver, nullptr);
}

bool OdbcConnection::run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) {
  // RowList fills the caller's vector; without one the rows are discarded, though the cursor is
  // still closed.
  std::optional<RowList> list;
  if (rows) list.emplace(*rows);
  return execute(statement, list ? &*list : nullptr, changed);
}

bool OdbcConnection::query(const SqlFragment& statement, RowReceiver& receiver) {
  return execute(statement, &receiver, nullptr);
}

bool OdbcConnection::runDirect(const std::string& sql, std::vector<SqlRow>& rows) {
  // A handle of its own, not kept in the prepared-statement cache.
  OdbcStatement s;
  if (!s.allocate(link_.get())) return failed(SQL_HANDLE_DBC, link_.get());
  SQLRETURN rc;
  if (wide()) {
    std::u16string text = utf16Of(sql);
    rc = SQLExecDirectW(s.get(), wideText(text), static_cast<SQLINTEGER>(text.size()));
  } else {
    std::string text = sql;
    rc = SQLExecDirect(s.get(), narrowText(text), static_cast<SQLINTEGER>(text.size()));
  }
  if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) return failedOn(s.get());
  return readResults(s.get(), rc, nullptr, &rows);
}

bool OdbcConnection::runText(const std::string& sql, std::vector<SqlRow>* rows) {
  // SQLite's driver takes one statement at a time.
  const std::vector<std::string> statements =
      server_ == OdbcServer::SQLite ? splitStatements(sql) : std::vector<std::string>{sql};
  // Outside a transaction the statements are one unit, so a failing one
  // leaves none done. PostgreSQL's driver sends the text as one implicit
  // transaction itself; SQL Server would run each on its own.
  const bool unit = !inTransaction_ && (server_ == OdbcServer::SqlServer ||
                                        (server_ == OdbcServer::SQLite && statements.size() > 1));
  // SQLite text "A; B" outside a transaction runs SAVEPOINT, A, B, RELEASE; if B fails, ROLLBACK
  // TO undoes A. One SQLite statement, PostgreSQL text or any text inside a transaction gets no
  // unit of its own.
  std::vector<SqlRow> last, none;
  // SQL Server's unit is autocommit turned off until endUnit.
  if (unit && !(server_ == OdbcServer::SQLite ? runDirect("SAVEPOINT tarsk_text", none) : setAutocommit(false)))
    return false;
  bool ok = true;
  // Stops at the first failure. last is cleared only by results with columns, so it ends with the
  // latest such result's rows.
  for (const auto& statement : statements)
    if (!(ok = runDirect(statement, last))) break;
  if (unit && !endUnit(ok)) ok = false;
  if (!ok) return false;
  // Appended to what the caller's vector already holds.
  if (rows) rows->insert(rows->end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
  return true;
}

bool OdbcConnection::endUnit(bool ok) {
  std::vector<SqlRow> none;
  if (ok) {
    ok = server_ == OdbcServer::SQLite ? runDirect("RELEASE tarsk_text", none) : endTransaction(SQL_COMMIT);
  }
  if (!ok) {
    // The rollback statements below ignore their own errors, which could otherwise replace this
    // one.
    RuntimeError failure = lastError();  // the statement's error is the one to report
    if (server_ == OdbcServer::SQLite) {
      (void)runDirect("ROLLBACK TO tarsk_text", none);
      (void)runDirect("RELEASE tarsk_text", none);
    } else {
      (void)endTransaction(SQL_ROLLBACK);
    }
    setError(failure.code, failure.text, failure.fileCode, failure.fileText);
  }
  // Autocommit goes back on even after a failure; if that fails, false is returned though the work
  // may be committed.
  if (server_ != OdbcServer::SQLite && !setAutocommit(true)) return false;
  return ok;
}

bool OdbcConnection::setAutocommit(bool on) {
  SQLRETURN rc = SQLSetConnectAttr(link_.get(), SQL_ATTR_AUTOCOMMIT,
                                   reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
  return SQL_SUCCEEDED(rc) || failed(SQL_HANDLE_DBC, link_.get());
}

bool OdbcConnection::endTransaction(SQLSMALLINT completion) {
  return SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, link_.get(), completion)) || failed(SQL_HANDLE_DBC, link_.get());
}

// columns, indexes and rebuildIndexes dispatch on the server found at connect; rebuild text goes
// through runText, so it runs as a unit where runText makes one.
bool OdbcConnection::columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) {
  switch (server_) {
    case OdbcServer::SqlServer: return readSqlServerColumns(*this, qualifiedName, out);
    case OdbcServer::PostgreSQL: return readPostgresColumns(*this, qualifiedName, out);
    case OdbcServer::SQLite: return readSqliteColumns(*this, qualifiedName, out);
  }
  return false;
}

bool OdbcConnection::indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) {
  switch (server_) {
    case OdbcServer::SqlServer: return readSqlServerIndexes(*this, qualifiedName, out);
    case OdbcServer::PostgreSQL: return readPostgresIndexes(*this, qualifiedName, out);
    case OdbcServer::SQLite: return readSqliteIndexes(*this, qualifiedName, out);
  }
  return false;
}

bool OdbcConnection::rebuildIndexes(std::string_view qualifiedName) {
  switch (server_) {
    case OdbcServer::SqlServer: return runText(sqlServerRebuildIndexes(*dialect_, qualifiedName), nullptr);
    case OdbcServer::PostgreSQL: return runText(postgresRebuildIndexes(*dialect_, qualifiedName), nullptr);
    case OdbcServer::SQLite: return runText(sqliteRebuildIndexes(*dialect_, qualifiedName), nullptr);
  }
  return false;
}

bool OdbcConnection::begin(int waitSeconds) {
  // Negative waits count as 0.
  const int wait = waitSeconds > 0 ? waitSeconds : 0;
  std::vector<SqlRow> none;
  if (server_ == OdbcServer::SQLite) {
    // IMMEDIATE takes the write lock now, so two transactions never
    // deadlock trying to turn their read locks into write locks.
    const int busy = waitSeconds > 0 ? waitSeconds * 1000 : kDefaultBusyMilliseconds;
    // waitSeconds 3 gives busy_timeout 3000; 0 or less keeps 5000. It is set back to 5000 whether
    // BEGIN succeeded or not, and inTransaction_ follows BEGIN alone.
    if (!runDirect("PRAGMA busy_timeout = " + std::to_string(busy), none)) return false;
    const bool ok = runDirect("BEGIN IMMEDIATE", none);
    (void)runDirect("PRAGMA busy_timeout = " + std::to_string(kDefaultBusyMilliseconds), none);
    inTransaction_ = ok;
    return ok;
  }
  if (!setAutocommit(false)) return false;
  // Set before the wait statement, so the rollback below acts and turns autocommit back on.
  inTransaction_ = true;
  // The wait is the program's own number, never user text.
  const std::string waitStatement = server_ == OdbcServer::PostgreSQL
                                        ? "SET LOCAL lock_timeout = '" + std::to_string(wait) + "s'"
                                        : "SET LOCK_TIMEOUT " + std::to_string(wait * 1000);
  // waitSeconds 3 gives "SET LOCAL lock_timeout = '3s'" on PostgreSQL, lasting for the transaction
  // only, or "SET LOCK_TIMEOUT 3000" on SQL Server, which commit and rollback set back to -1.
  if (!runDirect(waitStatement, none)) {
    RuntimeError failure = lastError();  // the error to report is the wait's
    rollback();
    setError(failure.code, failure.text, failure.fileCode, failure.fileText);
    return false;
  }
  return true;
}

bool OdbcConnection::commit() {
  std::vector<SqlRow> none;
  if (server_ == OdbcServer::SQLite) {
    if (!runDirect("COMMIT", none)) return false;  // still open, as natively: a busy commit can be tried again
    inTransaction_ = false;
    return true;
  }
  if (!endTransaction(SQL_COMMIT)) return false;
  // Cleared once the commit went through, even if the steps below fail.
  inTransaction_ = false;
  bool ok = setAutocommit(true);
  // runDirect stands before && ok, so the lock wait is reset even when turning autocommit on
  // failed; -1 is SQL Server's wait without limit.
  if (server_ == OdbcServer::SqlServer) ok = runDirect("SET LOCK_TIMEOUT -1", none) && ok;
  return ok;
}

bool OdbcConnection::rollback() {
  // Outside a transaction there is nothing to undo, so a second call does nothing.
  if (!inTransaction_) return true;
  std::vector<SqlRow> none;
  // Cleared before trying, so even a failed rollback leaves the connection out of its transaction.
  inTransaction_ = false;
  if (server_ == OdbcServer::SQLite) return runDirect("ROLLBACK", none);
  bool ok = endTransaction(SQL_ROLLBACK);
  ok = setAutocommit(true) && ok;
  if (server_ == OdbcServer::SqlServer) ok = runDirect("SET LOCK_TIMEOUT -1", none) && ok;
  return ok;
}

bool OdbcConnection::hold(const std::string& table, const std::string& recordKey) {
  switch (server_) {
    case OdbcServer::SqlServer: return takeHold(*this, sqlServerHoldStatement(table, recordKey));
    case OdbcServer::PostgreSQL: return takeHold(*this, postgresHoldStatement(table, recordKey));
    // SQLite holds live in LocalHolds under this connection's location, so only connections of
    // this program to that location collide.
    case OdbcServer::SQLite: return localHolds_.hold(table, recordKey);
  }
  return false;
}

void OdbcConnection::release(const std::string& table, const std::string& recordKey) {
  switch (server_) {
    case OdbcServer::SqlServer: (void)run(sqlServerReleaseStatement(table, recordKey), nullptr, nullptr); break;
    case OdbcServer::PostgreSQL: (void)run(postgresReleaseStatement(table, recordKey), nullptr, nullptr); break;
    case OdbcServer::SQLite: localHolds_.release(table, recordKey); break;
  }
}

void registerOdbcBackend() {
  // Also hands the odbc.ini reader to setDataSourceReader.
  registerBackend("odbc", &OdbcConnection::connect);
  setDataSourceReader(&dataSourceEntry);
}

}  // namespace rt
