#pragma once
// Holds kept inside this program, for a database that has no row locks to
// offer (SQLite, natively or through ODBC): one table for every connection
// of the program, by database and record. A connection's holds go when it
// does. Holds are taken and let go by program code only, so the runtime
// lock guards the table (threads.h).
#include <set>
#include <string>

namespace rt {

class LocalHolds {
 public:
  explicit LocalHolds(std::string database) : database_(std::move(database)) {}
  ~LocalHolds();
  LocalHolds(const LocalHolds&) = delete;
  LocalHolds& operator=(const LocalHolds&) = delete;

  // False with code 43 when another connection holds the record.
  [[nodiscard]] bool hold(const std::string& table, const std::string& recordKey);
  void release(const std::string& table, const std::string& recordKey);

 private:
  std::string keyOf(const std::string& table, const std::string& recordKey) const;

  std::string database_;
  std::set<std::string> mine_;
};

}  // namespace rt
