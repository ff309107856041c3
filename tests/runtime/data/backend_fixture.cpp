#include "backend_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_copies.h"
#include "runtime/core/thread_number.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/data/sql_value.h"
#include "runtime/data/transaction.h"

namespace rt::test {
namespace {

FieldDescription field(std::string label, std::string column, FieldType type, std::size_t offset, std::size_t size) {
  FieldDescription f;
  f.label = std::move(label);
  f.column = std::move(column);
  f.type = type;
  f.offset = offset;
  f.size = size;
  return f;
}

KeyDescription key(std::string label, std::string name, std::vector<int> fields, bool primary, bool unique) {
  KeyDescription k;
  k.label = std::move(label);
  k.name = std::move(name);
  for (int f : fields) k.components.push_back({f, true});
  k.primary = primary;
  k.unique = unique;
  return k;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One database per test program on the shared server, so that programs
// running side by side never meet; dropped when the program ends.
class PostgresDatabase : public ::testing::Environment {
 public:
  static PostgresDatabase* instance;
  std::string url;

  bool ensure(const std::string& serverUrl) {
    if (!url.empty()) return true;
    auto admin = threadConnection({"postgresql", serverUrl});
    if (!admin) return false;
    name_ = "tarsk_test_" + std::to_string(::getpid());
    if (!admin->runText("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", nullptr)) return false;
    if (!admin->runText("CREATE DATABASE " + name_, nullptr)) return false;
    serverUrl_ = serverUrl;
    url = withDatabaseName(serverUrl, name_);
    return true;
  }

  void TearDown() override {
    if (url.empty()) return;
    closeThreadConnections();
    if (auto admin = threadConnection({"postgresql", serverUrl_})) {
      EXPECT_TRUE(admin->runText("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", nullptr)) << fileErrorText();
    }
    closeThreadConnections();
  }

 private:
  std::string name_, serverUrl_;
};

// Every program that uses the fixture reaches both backends.
class Backends : public ::testing::Environment {
 public:
  void SetUp() override {
    registerSqliteBackend();
    registerPostgresBackend();
    registerOdbcBackend();
  }
};

[[maybe_unused]] ::testing::Environment* const backends = ::testing::AddGlobalTestEnvironment(new Backends);

PostgresDatabase* PostgresDatabase::instance =
    static_cast<PostgresDatabase*>(::testing::AddGlobalTestEnvironment(new PostgresDatabase));

std::atomic<int> fileCounter{0};

}  // namespace

RecordDescription parentRecord() {
  return layOutRecord("FILE_Parent", {textField("FIL:PARNAME", "ParName", FieldType::CString, 10),
                                      numberField("FIL:SYSID", "SysId", FieldType::Long)});
}

RecordDescription childRecord() {
  return layOutRecord("child", {textField("CHI:CHINAME", "ChiName", FieldType::String, 10),
                                numberField("CHI:PARSYSID", "ParSysid", FieldType::Long),
                                numberField("CHI:SYSID", "Sysid", FieldType::Long)});
}

RecordDescription dummyRecord() {
  RecordDescription r;
  r.name = "dummy";
  r.size = 4;
  r.fields = {field("INCFLD", "dummy_col", FieldType::Long, 0, 4)};
  return r;
}

TableDescription parentTable() {
  TableDescription t;
  t.name = "dbo.Parent";
  t.owner = "(LOCAL),SQL7Test,sa,";
  t.keys = {key("FIL:PK_PARENT", "PK_Parent", {1}, true, true)};
  return t;
}

TableDescription childTable() {
  TableDescription t;
  t.name = "dbo.child";
  t.owner = "(LOCAL),SQL7Test,sa,";
  t.keys = {key("CHI:PK_CHILD", "PK_child", {2}, true, true),
            key("CHI:K_CHILD", "K_child", {1, 0, 2}, false, true),
            key("CHI:FK_CHILD_PARENT", "FK_child_Parent", {1}, false, false)};
  return t;
}

TableDescription dummyTable() {
  TableDescription t;
  t.name = "dummy";
  return t;
}

std::string text(Record& r, int f) {
  return readField(r.data(), r.description().fields[static_cast<std::size_t>(f)]).asText();
}

std::int32_t number(Record& r, int f) {
  return static_cast<std::int32_t>(readField(r.data(), r.description().fields[static_cast<std::size_t>(f)]).asInteger());
}

void setText(Record& r, int f, const std::string& value) {
  writeField(r.data(), r.description().fields[static_cast<std::size_t>(f)], SqlValue::ofText(value));
}

void setNumber(Record& r, int f, std::int32_t value) {
  writeField(r.data(), r.description().fields[static_cast<std::size_t>(f)], SqlValue::ofInteger(value));
}

Station::Station(int threadNumber)
    : thread_([this, threadNumber] {
        detail::setCurrentThreadNumber(threadNumber);
        std::unique_lock lock(mutex_);
        while (true) {
          cv_.wait(lock, [this] { return busy_ || stop_; });
          if (stop_) break;
          lock.unlock();
          work_();
          lock.lock();
          busy_ = false;
          cv_.notify_all();
        }
        dropThreadCopies(threadNumber);  // as the runtime does when a thread ends
      }) {}

Station::~Station() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void Station::run(const std::function<void()>& work) {
  std::unique_lock lock(mutex_);
  work_ = work;
  busy_ = true;
  cv_.notify_all();
  cv_.wait(lock, [this] { return !busy_; });
}

StatementLogging::StatementLogging() {
  for (const char* name : {"sqlite", "postgresql"}) {
    original_.emplace_back(name, registeredBackend(name));
    registerBackend(name, loggedConnections(original_.back().second, log));
  }
}

StatementLogging::~StatementLogging() {
  for (auto& [name, connect] : original_) registerBackend(name, std::move(connect));
}

void BackendTest::SetUp() {
  if (postgres()) {
    const char* url = std::getenv("TARSK_TEST_POSTGRES_URL");
    if (!url || !*url) {
      const char* ci = std::getenv("CI");
      if (ci && std::strcmp(ci, "true") == 0) GTEST_FAIL() << "TARSK_TEST_POSTGRES_URL is not set: the PostgreSQL runs cannot be skipped in CI";
      GTEST_SKIP() << "TARSK_TEST_POSTGRES_URL is not set; PostgreSQL runs skipped (scripts/run-tests.sh starts a server)";
    }
    ASSERT_TRUE(PostgresDatabase::instance->ensure(url)) << fileErrorText();
    DatabaseTarget target{"postgresql", PostgresDatabase::instance->url};
    auto c = threadConnection(target);
    ASSERT_TRUE(c) << fileErrorText();
    ASSERT_TRUE(c->runText("DROP SCHEMA IF EXISTS dbo CASCADE", nullptr)) << fileErrorText();
    std::string schema = readFile(std::string(TARSK_SOURCE_DIR) + "/schema/postgresql.sql");
    ASSERT_FALSE(schema.empty());
    ASSERT_TRUE(c->runText(schema, nullptr)) << fileErrorText();
    if (odbc()) target = throughOdbc(target, TARSK_ODBC_DRIVER_DIR);
    overrideDatabase(target);
  } else {
    sqliteFile_ = ::testing::TempDir() + "tarsk-data-" + std::to_string(::getpid()) + "-" +
                  std::to_string(fileCounter++) + ".sqlite";
    std::filesystem::remove(sqliteFile_);
    DatabaseTarget target{"sqlite", sqliteFile_};
    // The driver makes a missing file from schema/sqlite.sql, as on a first run.
    ASSERT_TRUE(threadConnection(target)) << fileErrorText();
    if (odbc()) {
      closeThreadConnections();
      target = throughOdbc(target, TARSK_ODBC_DRIVER_DIR);
    }
    overrideDatabase(target);
  }
  clearError();
}

void BackendTest::TearDown() {
  rollback();
  parents.close();
  children.close();
  identity.close();
  closeThreadConnections();
  overrideDatabase(std::nullopt);
  if (!sqliteFile_.empty()) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(sqliteFile_ + suffix);
  }
}

void BackendTest::openFile(File& f) {
  f.open();
  ASSERT_EQ(errorCode(), 0) << f.name() << ": " << errorText() << " " << fileErrorText();
}

std::int32_t BackendTest::addParent(const std::string& name) {
  parent.clear();
  setText(parent, 0, name);
  parents.add();
  EXPECT_EQ(errorCode(), 0) << fileErrorText();
  return number(parent, 1);
}

std::int32_t BackendTest::addChild(std::int32_t parentId, const std::string& name) {
  child.clear();
  setText(child, 0, name);
  setNumber(child, 1, parentId);
  children.add();
  EXPECT_EQ(errorCode(), 0) << fileErrorText();
  return number(child, 2);
}

void BackendTest::sql(const std::string& text) {
  auto c = threadConnection(resolveDatabase(""));
  ASSERT_TRUE(c) << fileErrorText();
  ASSERT_TRUE(c->runText(text, nullptr)) << text << ": " << fileErrorText();
}

std::vector<std::string> BackendTest::column(const std::string& query) {
  std::vector<SqlRow> rows;
  auto c = threadConnection(resolveDatabase(""));
  EXPECT_TRUE(c && c->runText(query, &rows)) << query << ": " << fileErrorText();
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.empty() ? std::string() : row[0].asText());
  return out;
}

std::string BackendTest::tableName(const std::string& table) {
  return threadConnection(resolveDatabase(""))->dialect().tableName(table);
}

DatabaseTarget BackendTest::unreachableTarget() const {
  const std::string url = "postgresql://nobody@/nodb?host=/nonexistent-tarsk-socket";
  const std::string file = "/proc/nonexistent-tarsk/SQL7Test.sqlite";
  if (GetParam() == "postgresql") return {"postgresql", url};
  if (GetParam() == "odbc-postgresql") return throughOdbc({"postgresql", url}, TARSK_ODBC_DRIVER_DIR);
  if (GetParam() == "odbc-sqlite") return throughOdbc({"sqlite", file}, TARSK_ODBC_DRIVER_DIR);
  return {"sqlite", file};
}

std::string backendName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace(name.begin(), name.end(), '-', '_');  // a test name has no dashes
  return name;
}

std::vector<std::string> allBackends() { return {"sqlite", "postgresql", "odbc-sqlite", "odbc-postgresql"}; }

}  // namespace rt::test
