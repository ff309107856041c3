#include "runtime/data/connection.h"

#include <map>
#include <mutex>

#include "runtime/core/runtime_error.h"

namespace rt {
namespace {

struct Backends {
  std::mutex mutex;
  std::map<std::string, ConnectFunction> connect;
};

Backends& backends() {
  static Backends b;
  return b;
}

thread_local std::map<std::string, std::shared_ptr<Connection>> connections;

}  // namespace

std::string SqlDialect::quote(std::string_view identifier) const {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += "\"\"";
    else out.push_back(c);
  }
  return out + "\"";
}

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

void registerBackend(const std::string& name, ConnectFunction connect) {
  Backends& b = backends();
  std::lock_guard lock(b.mutex);
  b.connect[name] = std::move(connect);
}

std::shared_ptr<Connection> threadConnection(const DatabaseTarget& target) {
  const std::string key = target.key();
  auto it = connections.find(key);
  if (it != connections.end()) return it->second;
  ConnectFunction connect;
  {
    Backends& b = backends();
    std::lock_guard lock(b.mutex);
    auto found = b.connect.find(target.backend);
    if (found != b.connect.end()) connect = found->second;
  }
  if (!connect) {
    setError(FileDriverError, {}, "no driver", "No database driver for \"" + target.backend + "\" is built in");
    return nullptr;
  }
  std::shared_ptr<Connection> c = connect(target);
  if (c) connections[key] = c;
  return c;
}

void closeThreadConnections() { connections.clear(); }

}  // namespace rt
