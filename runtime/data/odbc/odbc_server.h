#pragma once
// The kinds of server this program speaks to through ODBC, as the driver
// names them (SQLGetInfo SQL_DBMS_NAME), and how each one's errors become
// the runtime's codes: the one place that turns an ODBC diagnostic into ours.
#include <sql.h>

#include <memory>
#include <optional>
#include <string>

#include "runtime/data/connection.h"

namespace rt {

enum class OdbcServer { SqlServer, PostgreSQL, SQLite };

// Nothing for a server whose SQL this program does not write.
std::optional<OdbcServer> serverNamed(const std::string& dbmsName);
std::unique_ptr<SqlDialect> dialectFor(OdbcServer server);

struct OdbcDiagnostic {
  std::string state;  // SQLSTATE
  long native = 0;    // the server's own error number
  std::string text;
};

// The first diagnostic record of a handle.
OdbcDiagnostic readDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle);
// The runtime code for a server's diagnostic (90 for all that the framework does not test).
int runtimeCode(const OdbcDiagnostic& d, OdbcServer server);
// Sets the runtime error from the handle's diagnostic; always false.
bool odbcFailed(SQLSMALLINT handleType, SQLHANDLE handle, OdbcServer server);

}  // namespace rt
