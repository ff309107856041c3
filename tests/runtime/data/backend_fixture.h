#pragma once
// The conformance fixture: each test runs once on SQLite and once on
// PostgreSQL, on fresh tables made from schema/, natively and (for the
// conformance suites and the framework's data tests) once more on each
// through the ODBC driver. PostgreSQL comes from
// TARSK_TEST_POSTGRES_URL; without it the PostgreSQL runs fail in CI and are
// skipped elsewhere. Also the two tables and "dummy" as the program lays
// them out, and a Station: a thread of its own (its own connection) that
// stands for another workstation.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/record.h"
#include "runtime/data/database_location.h"
#include "runtime/data/file.h"
#include "runtime/data/statement_log.h"

namespace rt::test {

RecordDescription parentRecord();
RecordDescription childRecord();
RecordDescription dummyRecord();
TableDescription parentTable();
TableDescription childTable();
TableDescription dummyTable();

// Field access on the calling thread's buffer.
std::string text(Record& r, int field);
std::int32_t number(Record& r, int field);
void setText(Record& r, int field, const std::string& value);
void setNumber(Record& r, int field, std::int32_t value);

class Station {
 public:
  explicit Station(int threadNumber);
  ~Station();
  // Runs the work on the station's thread and waits for it.
  void run(const std::function<void()>& work);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::function<void()> work_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

// While it lives, every connection either backend makes notes its
// statements in `log`. Made before the fixture connects and dropped after it
// has closed its connections, while no other thread runs.
class StatementLogging {
 public:
  StatementLogging();
  ~StatementLogging();
  StatementLogging(const StatementLogging&) = delete;
  StatementLogging& operator=(const StatementLogging&) = delete;

  std::shared_ptr<StatementLog> log = std::make_shared<StatementLog>();

 private:
  std::vector<std::pair<std::string, ConnectFunction>> original_;
};

class BackendTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The server is PostgreSQL (natively or through ODBC): its SQL, not SQLite's.
  bool postgres() const { return GetParam() == "postgresql" || GetParam() == "odbc-postgresql"; }
  bool odbc() const { return GetParam().rfind("odbc-", 0) == 0; }
  // A database of this backend that cannot be reached.
  DatabaseTarget unreachableTarget() const;
  // Opens a file on the calling thread and checks that it opened.
  void openFile(File& f);

  Record parent{parentRecord()};
  Record child{childRecord()};
  Record dummy{dummyRecord()};
  File parents{parentTable(), parent};
  File children{childTable(), child};
  File identity{dummyTable(), dummy};

  // Adds a parent with this name; its number.
  std::int32_t addParent(const std::string& name);
  std::int32_t addChild(std::int32_t parentId, const std::string& name);

  // On this thread's connection to the test database: runs statement text;
  // one column of a query, as texts, in row order; a table's name as this
  // backend's SQL writes it.
  void sql(const std::string& text);
  std::vector<std::string> column(const std::string& query);
  std::string tableName(const std::string& table);

 private:
  std::string sqliteFile_;
};

std::string backendName(const ::testing::TestParamInfo<std::string>& info);

// Every backend: "sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql".
std::vector<std::string> allBackends();

}  // namespace rt::test
