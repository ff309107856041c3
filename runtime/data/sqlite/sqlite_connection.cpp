#include "runtime/data/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include "runtime/core/text.h"
#include "runtime/core/private_files.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/data/sqlite/sqlite_change_source.h"
#include "runtime/data/sqlite/sqlite_schema.h"
#include "runtime/data/sqlite/sqlite_text_functions.h"
#include "runtime/data/server_sql.h"

namespace rt {
namespace {

constexpr int kDefaultBusyMilliseconds = 5000;

int runtimeCode(int extended) {
  switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: return DuplicateKey;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return AccessDenied;
    default: break;
  }
  switch (extended & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return AccessDenied;
    default: return FileDriverError;
  }
}

}  // namespace

void SqliteConnection::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteConnection::StatementFinalizer::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

SqliteConnection::SqliteConnection(sqlite3* db, const std::string& path) : db_(db), holds_(path) {}

std::shared_ptr<Connection> SqliteConnection::connect(const DatabaseTarget& target) {
  const std::string& path = target.location;
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec);
  // A new file is made private before SQLite opens it: its journal files
  // take its permissions. Should either step fail, the open below reports it.
  if (!exists) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    if (makePrivateFolder(parent)) (void)makePrivateFile(path);
  }
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
  if (rc != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc);
    setError(FileDriverError, {}, std::to_string(rc), text + ": " + path);
    return nullptr;
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kDefaultBusyMilliseconds);
  if (!registerTextFunctions(db.get())) {
    setError(FileDriverError, {}, std::to_string(sqlite3_errcode(db.get())), sqlite3_errmsg(db.get()));
    return nullptr;
  }
  std::shared_ptr<SqliteConnection> c(new SqliteConnection(db.release(), path));
  // A new file gets the program's tables (the only tables it ever creates).
  if (!exists && !c->exec(sqliteSchema())) return nullptr;
  if (!c->exec("PRAGMA journal_mode = WAL")) return nullptr;
  clearError();
  return c;
}

// SQLite opens a file it may not write for reading, without a word.
bool SqliteConnection::mayWrite(std::string_view /*qualifiedName*/) {
  return sqlite3_db_readonly(db_.get(), "main") != 1;
}

bool SqliteConnection::fail(int code) {
  // Taken first: SQLite keeps no system error of a failed write, and the
  // calls below leave errno alone.
  const int cause = errno;
  int extended = sqlite3_extended_errcode(db_.get());
  if (extended == SQLITE_OK) extended = code;
  std::string text = sqlite3_errmsg(db_.get());
  // A write refused for want of room (a file grown past the size it may
  // have, a quota) comes back as a plain I/O error; the user is told what
  // it is, as SQLite itself does for a full disk.
  if (extended == SQLITE_IOERR_WRITE && (cause == ENOSPC || cause == EFBIG || cause == EDQUOT)) {
    extended = SQLITE_FULL;
    text = std::string(sqlite3_errstr(SQLITE_FULL)) + " (" + std::strerror(cause) + ")";
  }
  setError(runtimeCode(extended), {}, std::to_string(extended), text);
  return false;
}

bool SqliteConnection::exec(const char* sql) {
  int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || fail(rc);
}

sqlite3_stmt* SqliteConnection::prepared(const SqlFragment& statement) {
  auto it = statements_.find(statement.text);
  if (it == statements_.end()) {
    const std::string sql = finishStatement(statement, dialect_);
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                                nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      return nullptr;
    }
    if (!raw) {
      setError(FileDriverError, {}, "empty", "Empty statement");
      return nullptr;
    }
    // Keep only the statements this program builds over and over.
    if (statements_.size() > 200) statements_.clear();
    it = statements_.emplace(statement.text, Statement(raw)).first;
  }
  sqlite3_stmt* s = it->second.get();
  return bind(s, statement.params) ? s : nullptr;
}

bool SqliteConnection::bind(sqlite3_stmt* s, const std::vector<SqlValue>& values) {
  // Texts are UTF-8 already and bound where they lie (SQLITE_STATIC): the
  // values outlive the step.
  for (std::size_t i = 0; i < values.size(); ++i) {
    const SqlValue& v = values[i];
    const int n = static_cast<int>(i + 1);
    int rc = SQLITE_OK;
    switch (v.kind) {
      case SqlValue::Kind::Null: rc = sqlite3_bind_null(s, n); break;
      case SqlValue::Kind::Integer: rc = sqlite3_bind_int64(s, n, v.integer); break;
      case SqlValue::Kind::Real: rc = sqlite3_bind_double(s, n, v.real); break;
      case SqlValue::Kind::Text:
        rc = sqlite3_bind_text(s, n, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
        break;
    }
    if (rc != SQLITE_OK) {
      fail(rc);
      sqlite3_clear_bindings(s);
      return false;
    }
  }
  return true;
}

bool SqliteConnection::step(sqlite3_stmt* s, RowReceiver* receiver) {
  bool ok = true;
  while (true) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      ok = fail(rc);
      break;
    }
    if (!receiver) continue;
    const int n = sqlite3_column_count(s);
    receiver->beginRow(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      SqlValue& v = receiver->value(static_cast<std::size_t>(i));
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: v.setInteger(sqlite3_column_int64(s, i)); break;
        case SQLITE_FLOAT: v.setReal(sqlite3_column_double(s, i)); break;
        case SQLITE_NULL: v.setNull(); break;
        case SQLITE_TEXT: {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
          v.setText().assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
          break;
        }
        default: {
          const char* blob = static_cast<const char*>(sqlite3_column_blob(s, i));
          v.setText().assign(blob ? blob : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
        }
      }
    }
    receiver->endRow();
  }
  sqlite3_reset(s);
  // No bound pointer outlives the values it points into.
  sqlite3_clear_bindings(s);
  return ok;
}

bool SqliteConnection::run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) {
  sqlite3_stmt* s = prepared(statement);
  if (!s) return false;
  std::optional<RowList> list;
  if (rows) list.emplace(*rows);
  if (!step(s, list ? &*list : nullptr)) return false;
  if (changed) *changed = sqlite3_changes64(db_.get());
  return true;
}

bool SqliteConnection::query(const SqlFragment& statement, RowReceiver& receiver) {
  sqlite3_stmt* s = prepared(statement);
  return s && step(s, &receiver);
}

bool SqliteConnection::runText(const std::string& sql, std::vector<SqlRow>* rows) {
  // A text of several statements runs them all, as the server backend does:
  // outside a transaction as one unit, so that a failing statement leaves
  // none of them done; the rows are those of the last statement.
  const char* next = sql.c_str();
  const char* const end = next + sql.size();
  bool unit = false;
  std::vector<SqlRow> last;
  while (next < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), next, static_cast<int>(end - next), &raw, &tail);
    Statement s(raw);
    if (rc != SQLITE_OK) {
      fail(rc);
      return unit ? undoUnit() : false;
    }
    next = tail;
    if (!s) continue;  // blanks or a comment after the last ";"
    if (!unit && sqlite3_get_autocommit(db_.get()) && hasStatement(next, end)) {
      if (!exec("SAVEPOINT tarsk_text")) return false;
      unit = true;
    }
    last.clear();
    RowList list(last);
    if (!step(s.get(), &list)) return unit ? undoUnit() : false;
  }
  if (unit && !exec("RELEASE tarsk_text")) return undoUnit();
  if (rows) rows->insert(rows->end(), std::make_move_iterator(last.begin()), std::make_move_iterator(last.end()));
  return true;
}

bool SqliteConnection::hasStatement(const char* text, const char* end) {
  while (text < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_.get(), text, static_cast<int>(end - text), &raw, &tail) != SQLITE_OK) return true;
    Statement s(raw);
    if (s) return true;
    if (tail == text) return false;
    text = tail;
  }
  return false;
}

bool SqliteConnection::undoUnit() {
  // The statement's error is the one to report, not the undo's.
  RuntimeError failure = lastError();
  sqlite3_exec(db_.get(), "ROLLBACK TO tarsk_text; RELEASE tarsk_text", nullptr, nullptr, nullptr);
  setError(failure.code, failure.text, failure.fileCode, failure.fileText);
  return false;
}

bool SqliteConnection::columns(std::string_view qualifiedName, std::vector<ColumnInfo>& out) {
  return readSqliteColumns(*this, qualifiedName, out);
}

bool SqliteConnection::begin(int waitSeconds) {
  sqlite3_busy_timeout(db_.get(), waitSeconds > 0 ? waitSeconds * 1000 : kDefaultBusyMilliseconds);
  // IMMEDIATE takes the write lock now, so two transactions never deadlock
  // trying to turn their read locks into write locks.
  bool ok = exec("BEGIN IMMEDIATE");
  sqlite3_busy_timeout(db_.get(), kDefaultBusyMilliseconds);
  return ok;
}

bool SqliteConnection::commit() { return exec("COMMIT"); }

bool SqliteConnection::rollback() {
  if (sqlite3_get_autocommit(db_.get())) return true;
  return exec("ROLLBACK");
}

bool SqliteConnection::inTransaction() const { return !sqlite3_get_autocommit(db_.get()); }

bool SqliteConnection::hold(const std::string& table, const std::string& recordKey) {
  return holds_.hold(table, recordKey);
}

void SqliteConnection::release(const std::string& table, const std::string& recordKey) {
  holds_.release(table, recordKey);
}

bool SqliteConnection::rebuildIndexes(std::string_view qualifiedName) {
  return exec(sqliteRebuildIndexes(dialect_, qualifiedName).c_str());
}

bool SqliteConnection::indexes(std::string_view qualifiedName, std::vector<IndexInfo>& out) {
  return readSqliteIndexes(*this, qualifiedName, out);
}

void registerSqliteBackend() {
  registerBackend("sqlite", &SqliteConnection::connect);
  registerChangeSource("sqlite", &SqliteChangeSource::start);
}

}  // namespace rt
