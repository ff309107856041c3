// What the ODBC backend answers before any table is read: a data source
// that cannot be reached, and one whose server it writes no SQL for.
#include <gtest/gtest.h>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/odbc/odbc_server.h"

namespace rt {
namespace {

class OdbcConnect : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerOdbcBackend(); }
  void TearDown() override { closeThreadConnections(); }
};

TEST_F(OdbcConnect, AnUnreachableSourceGives90WithTheOdbcLayersOwnText) {
  struct Case {
    const char* location;
    const char* text;  // found in the error text
  };
  const Case cases[] = {
      // The driver manager's own answer: no such data source in odbc.ini.
      {"NoSuchTarskSource", "Data source name not found"},
      {"Driver=/nonexistent/tarsk-odbc-driver.so;Database=x", "Can't open lib"},
      // PostgreSQL's ODBC driver, to a server that is not there.
      {"Driver=" TARSK_ODBC_DRIVER_DIR "/psqlodbcw.so;Servername=/nonexistent-tarsk-socket;Database=x;Username=x",
       "/nonexistent-tarsk-socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    EXPECT_EQ(threadConnection({"odbc", c.location}), nullptr);
    EXPECT_EQ(errorCode(), FileDriverError);
    EXPECT_NE(fileErrorText().find(c.text), std::string::npos) << fileErrorText();
    EXPECT_FALSE(fileErrorCode().empty());
  }
}

TEST(OdbcServer, TheServerTheDriverNamesChoosesTheDialect) {
  EXPECT_EQ(serverNamed("Microsoft SQL Server"), OdbcServer::SqlServer);
  EXPECT_EQ(serverNamed("PostgreSQL"), OdbcServer::PostgreSQL);
  EXPECT_EQ(serverNamed("SQLite"), OdbcServer::SQLite);
  EXPECT_EQ(serverNamed("Oracle"), std::nullopt);
  EXPECT_EQ(dialectFor(OdbcServer::SqlServer)->placeholder(2), "?");
  EXPECT_EQ(dialectFor(OdbcServer::PostgreSQL)->placeholder(2), "?");
  EXPECT_EQ(dialectFor(OdbcServer::SQLite)->tableName("dbo.Parent"), "\"Parent\"");
}

TEST(OdbcServer, DiagnosticsBecomeTheCodesTheFrameworkTests) {
  struct Case {
    OdbcServer server;
    OdbcDiagnostic diagnostic;
    int code;
  };
  const Case cases[] = {
      {OdbcServer::PostgreSQL, {"23505", 7, "duplicate key value"}, DuplicateKey},
      {OdbcServer::PostgreSQL, {"55P03", 7, "could not obtain lock"}, RecordHeld},
      {OdbcServer::PostgreSQL, {"42P01", 7, "relation does not exist"}, FileNotFound},
      {OdbcServer::PostgreSQL, {"42501", 7, "permission denied"}, AccessDenied},
      {OdbcServer::PostgreSQL, {"23503", 7, "foreign key"}, FileDriverError},
      {OdbcServer::SqlServer, {"23000", 2627, "Violation of PRIMARY KEY constraint"}, DuplicateKey},
      {OdbcServer::SqlServer, {"23000", 2601, "Cannot insert duplicate key row"}, DuplicateKey},
      {OdbcServer::SqlServer, {"23000", 547, "conflicted with the FOREIGN KEY constraint"}, FileDriverError},
      {OdbcServer::SqlServer, {"HY000", 1222, "Lock request time out period exceeded"}, RecordHeld},
      {OdbcServer::SqlServer, {"HYT00", 0, "Timeout expired"}, RecordHeld},
      {OdbcServer::SqlServer, {"42S02", 208, "Invalid object name"}, FileNotFound},
      {OdbcServer::SqlServer, {"42000", 229, "The SELECT permission was denied"}, AccessDenied},
      {OdbcServer::SqlServer, {"08S01", 0, "Communication link failure"}, FileDriverError},
      {OdbcServer::SQLite, {"HY000", 19, "UNIQUE constraint failed: child.Sysid"}, DuplicateKey},
      {OdbcServer::SQLite, {"HY000", 19, "CHECK constraint failed"}, FileDriverError},
      {OdbcServer::SQLite, {"HY000", 8, "attempt to write a readonly database"}, AccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diagnostic.text);
    EXPECT_EQ(runtimeCode(c.diagnostic, c.server), c.code);
  }
}

}  // namespace
}  // namespace rt
