#pragma once
// For tests that must see the SQL the program sends: wraps a backend so that
// every connection it makes notes the text of each statement it runs (with
// the backend's placeholders, never the values) in a shared log, and then
// does exactly what the backend's own connection would.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/data/connection.h"

namespace rt {

class StatementLog {
 public:
  void add(std::string statement);
  std::vector<std::string> statements() const;
  void clear();

 private:
  // Connections of several program threads write while the test's own
  // thread, which does not take the runtime lock, reads.
  mutable std::mutex mutex_;
  std::vector<std::string> statements_;
};

// The backend's connections, each noting its statements in the log.
ConnectFunction loggedConnections(ConnectFunction connect, std::shared_ptr<StatementLog> log);

}  // namespace rt
