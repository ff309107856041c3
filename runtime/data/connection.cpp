/*
 * Keeps the registry of backends by name, each thread's cache of open connections, and the default
 * SQL spellings of SqlDialect and the default query of Connection. registerBackend fills the
 * name-to-connect map at start-up. threadConnection first looks in the calling thread's cache by
 * the target's key; on a miss it finds the backend, remembers the target's passwords, connects and
 * caches the result if it succeeded. closeThreadConnections resets that per-thread cache.
 */
#include "runtime/data/connection.h"

#include <map>

#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_copies.h"

namespace rt {
namespace {

// Filled at start-up, before any thread opens a file, and only read after:
// it needs no lock of its own.
std::map<std::string, ConnectFunction>& backends() {
  static std::map<std::string, ConnectFunction> b;
  return b;
}

// Each thread's connections, by database.
using ConnectionList = std::map<std::string, std::shared_ptr<Connection>>;

ThreadCopies<ConnectionList>& connections() {
  static ThreadCopies<ConnectionList> c;
  return c;
}

}  // namespace

// Wraps the identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
std::string SqlDialect::quote(std::string_view identifier) const {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  return out + "\"";
}

// Empty by default: the limit then comes only from rowLimit at the statement's end.
std::string SqlDialect::firstRows(std::size_t) const { return {}; }

std::string SqlDialect::rowLimit(std::size_t n) const { return " LIMIT " + std::to_string(n); }

std::string SqlDialect::outputClause(const std::vector<std::string>&) const { return {}; }

std::string SqlDialect::returningClause(const std::vector<std::string>& columns) const {
  // With no returned rows the clause is empty. Otherwise the names are joined with commas: {"a",
  // "b"} gives " RETURNING a, b".
  if (!returnsWrittenRows()) return {};
  std::string out = " RETURNING ";
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i ? ", " : "") + columns[i];
  return out;
}

std::string SqlDialect::identityInsertBefore(const std::string&) const { return {}; }

std::string SqlDialect::identityInsertAfter(const std::string&) const { return {}; }

std::string SqlDialect::concat(const std::string& a, const std::string& b) const { return "(" + a + " || " + b + ")"; }

std::string SqlDialect::substring(const std::string& text, const std::string& start, const std::string& length) const {
  return "substr(" + text + ", " + start + ", " + length + ")";
}

std::string SqlDialect::castText(const std::string& value) const { return "CAST(" + value + " AS TEXT)"; }

std::string SqlDialect::caseMapped(const std::string& text, bool upper) const {
  return (upper ? "upper(" : "lower(") + text + ")";
}

// The default collects every row through run before handing any on, so the receiver sees rows only
// after the statement has finished. A failed run hands over no rows at all. Each value is moved
// into the receiver's slot, not copied.
bool Connection::query(const SqlFragment& statement, RowReceiver& receiver) {
  std::vector<SqlRow> rows;
  if (!run(statement, &rows)) return false;
  for (auto& row : rows) {
    receiver.beginRow(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) receiver.value(i) = std::move(row[i]);
    receiver.endRow();
  }
  return true;
}

void registerBackend(const std::string& name, ConnectFunction connect) { backends()[name] = std::move(connect); }

ConnectFunction registeredBackend(const std::string& name) {
  auto found = backends().find(name);
  return found == backends().end() ? ConnectFunction{} : found->second;
}

std::shared_ptr<Connection> threadConnection(const DatabaseTarget& target) {
  // The key joins backend and location, so the same location under another backend is a separate
  // connection.
  const std::string key = target.key();
  ConnectionList& mine = connections().get();
  auto it = mine.find(key);
  // A cached connection is returned without looking at the backend registry again.
  if (it != mine.end()) return it->second;
  auto found = backends().find(target.backend);
  if (found == backends().end()) {
    setError(FileDriverError, {}, "no driver", "No database driver for \"" + target.backend + "\" is built in");
    return nullptr;
  }
  // Before the driver sees the target, so that none of its texts can show them.
  rememberPasswordsOf(target);
  std::shared_ptr<Connection> c = found->second(target);
  // Only a connection that opened is cached. A null result keeps the driver's error, and the next
  // call tries to connect again.
  if (c) mine[key] = c;
  return c;
}

void closeThreadConnections() { connections().reset(); }

}  // namespace rt
