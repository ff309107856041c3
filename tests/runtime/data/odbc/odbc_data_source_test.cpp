// A data source set up as the README says: an entry of a private odbc.ini
// that ODBCINI names, and TARSK_ODBC_SOURCE naming the entry. What the
// entry names wins over the owner string; a SQLite file without tables gets
// the program's; the PostgreSQL driver keeps no communication log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/sql_fragment.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

class OdbcDataSource : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerOdbcBackend(); }

  void SetUp() override {
    if (std::getenv("TARSK_DATABASE_URL")) GTEST_SKIP() << "TARSK_DATABASE_URL is set and goes first";
    char pattern[] = "/tmp/tarsk-odbc-source-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ::setenv("ODBCINI", (folder_ / "odbc.ini").c_str(), 1);
  }

  void TearDown() override {
    closeThreadConnections();
    ::unsetenv("ODBCINI");
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }

  // The program's own target for its owner string with TARSK_ODBC_SOURCE naming the entry.
  DatabaseTarget programTarget(const std::string& dataSource, const std::string& entry) {
    std::ofstream(folder_ / "odbc.ini") << "[" << dataSource << "]\n" << entry;
    ::setenv("TARSK_ODBC_SOURCE", dataSource.c_str(), 1);
    DatabaseTarget target = resolveDatabase("(LOCAL),SQL7Test,sa,");
    ::unsetenv("TARSK_ODBC_SOURCE");
    return target;
  }

  std::vector<std::string> firstRow(Connection& c, const std::string& query) {
    std::vector<SqlRow> rows;
    EXPECT_TRUE(c.runText(query, &rows)) << fileErrorText();
    std::vector<std::string> out;
    if (!rows.empty())
      for (const SqlValue& v : rows[0]) out.push_back(v.isNumber() ? std::to_string(v.integer) : v.text);
    return out;
  }

  fs::path folder_;
};

TEST_F(OdbcDataSource, ASqliteSourceKeepsItsFileAndAFileWithoutTablesGetsThem) {
  const fs::path file = folder_ / "records.sqlite";
  const DatabaseTarget target = programTarget("TarskSqlite", "Driver = SQLite3\nDatabase = " + file.string() + "\n");
  EXPECT_EQ(target.location, "DSN=TarskSqlite;UID=sa") << "no database of the owner string's";
  auto c = threadConnection(target);
  ASSERT_TRUE(c) << fileErrorText();
  EXPECT_TRUE(fs::exists(file));
  std::vector<ColumnInfo> columns;
  ASSERT_TRUE(c->columns("dbo.Parent", columns)) << fileErrorText();
  EXPECT_EQ(columns.size(), 2u) << "the tables as the native driver makes them";
  EXPECT_EQ(firstRow(*c, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                         "('Parent', 'child', 'dummy')"),
            std::vector<std::string>{"3"});
}

TEST_F(OdbcDataSource, APostgresqlSourceKeepsItsDatabaseAndUserAndWritesNoCommunicationLog) {
  const char* url = std::getenv("TARSK_TEST_POSTGRES_URL");
  if (!url) {
    const char* ci = std::getenv("CI");
    if (ci && std::strcmp(ci, "true") == 0) GTEST_FAIL() << "TARSK_TEST_POSTGRES_URL is not set";
    GTEST_SKIP() << "TARSK_TEST_POSTGRES_URL is not set";
  }
  // The entry as the README writes it, from the test server's URL.
  const DatabaseTarget native = throughOdbc({"postgresql", url}, TARSK_ODBC_DRIVER_DIR);
  std::string entry = "Driver = PostgreSQL Unicode\n", database, user;
  std::istringstream parts(native.location);
  for (std::string part; std::getline(parts, part, ';');) {
    const std::string keyword = part.substr(0, part.find('=')), value = part.substr(part.find('=') + 1);
    if (keyword == "Driver") continue;
    if (keyword == "Database") database = value;
    if (keyword == "Username") user = value;
    entry += keyword + " = " + value + "\n";
  }
  const DatabaseTarget target = programTarget("TarskPostgres", entry);
  EXPECT_EQ(target.location, "DSN=TarskPostgres;CommLog=0");
  auto c = threadConnection(target);
  ASSERT_TRUE(c) << fileErrorText();
  const std::string marker = "tarsk-log-marker-" + std::to_string(::getpid());
  EXPECT_EQ(firstRow(*c, "SELECT current_database(), current_user, '" + marker + "'"),
            (std::vector<std::string>{database, user, marker}));
  closeThreadConnections();
  // The driver names its log after the program and the process.
  const std::string ending = std::to_string(::getpid()) + ".log";
  for (const auto& f : fs::directory_iterator("/tmp")) {
    const std::string name = f.path().filename().string();
    if (name.rfind("psqlodbc_", 0) != 0 || name.size() < ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    std::stringstream log;
    log << std::ifstream(f.path()).rdbuf();
    EXPECT_EQ(log.str().find(marker), std::string::npos) << f.path() << " logs the program's statements";
    std::error_code ignored;
    fs::remove(f.path(), ignored);  // this process's own
  }
}

}  // namespace
}  // namespace rt
