/*
 * Maps an ODBC driver's DBMS name to one of three known servers and builds the matching SQL
 * dialect. It also turns a handle's first diagnostic record into the runtime's error code and
 * message. A failing ODBC call is reported through odbcFailed, which reads the record with
 * readDiagnostic, classifies it with runtimeCode and sets the runtime error. Standard SQLSTATEs
 * are tested before any server's own error numbers or message text.
 */
#include "runtime/data/odbc/odbc_server.h"

#include <sqlext.h>

#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/sql_dialects.h"

namespace rt {

std::optional<OdbcServer> serverNamed(const std::string& dbmsName) {
  // The name is matched by lowercase substring, so a name with other words around it still
  // matches; the first test that hits wins.
  const std::string name = lowerText(dbmsName);
  if (name.find("sql server") != std::string::npos) return OdbcServer::SqlServer;
  if (name.find("postgresql") != std::string::npos) return OdbcServer::PostgreSQL;
  if (name.find("sqlite") != std::string::npos) return OdbcServer::SQLite;
  return std::nullopt;
}

std::unique_ptr<SqlDialect> dialectFor(OdbcServer server) {
  switch (server) {
    case OdbcServer::SqlServer: return std::make_unique<SqlServerDialect>();
    case OdbcServer::PostgreSQL: return std::make_unique<PostgresDialect>(DriverPath::Odbc);
    case OdbcServer::SQLite: return std::make_unique<SqliteDialect>(DriverPath::Odbc);
  }
  // Reached only for a value outside the three enumerators; callers then get null.
  return nullptr;
}

OdbcDiagnostic readDiagnostic(SQLSMALLINT handleType, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR text[2048] = {};
  SQLSMALLINT length = 0;
  OdbcDiagnostic d;
  // Only record 1 is read, and its text is capped at the buffer's 2048 bytes. When no record can
  // be read, the general-error state HY000 is reported with a fixed text, so callers always get a
  // state and a text.
  if (!SQL_SUCCEEDED(SQLGetDiagRec(handleType, handle, 1, state, &native, text, sizeof text, &length))) {
    d.state = "HY000";
    d.text = "The ODBC driver reported a failure without a diagnostic";
    return d;
  }
  d.state = reinterpret_cast<const char*>(state);
  d.native = native;
  d.text = reinterpret_cast<const char*>(text);
  while (!d.text.empty() && (d.text.back() == '\n' || d.text.back() == ' ')) d.text.pop_back();
  return d;
}

int runtimeCode(const OdbcDiagnostic& d, OdbcServer server) {
  // SQLSTATEs come first because they mean the same on every server. Only when none of them
  // matches do the server's native numbers or message texts decide.
  if (d.state == "23505") return DuplicateKey;
  if (d.state == "55P03" || d.state == "HYT00") return RecordHeld;  // a lock wait that ran out
  if (d.state == "42P01" || d.state == "42S02") return FileNotFound;
  if (d.state == "42501") return AccessDenied;
  switch (server) {
    case OdbcServer::SqlServer:
      if (d.native == 2627 || d.native == 2601) return DuplicateKey;  // unique constraint, unique index
      if (d.native == 1222) return RecordHeld;                         // lock request time-out
      if (d.native == 229 || d.native == 230) return AccessDenied;     // permission denied
      break;
    case OdbcServer::SQLite:
      // The driver passes SQLite's own text; a primary key's clash reads the same.
      if (d.text.find("UNIQUE constraint failed") != std::string::npos) return DuplicateKey;
      if (d.text.find("readonly database") != std::string::npos) return AccessDenied;
      break;
    case OdbcServer::PostgreSQL: break;
  }
  // Anything not recognised above becomes the general driver error.
  return FileDriverError;
}

bool odbcFailed(SQLSMALLINT handleType, SQLHANDLE handle, OdbcServer server) {
  OdbcDiagnostic d = readDiagnostic(handleType, handle);
  setError(runtimeCode(d, server), {}, d.state, d.text);
  // It always returns false, so a caller can write return odbcFailed(...) after a failed call.
  return false;
}

}  // namespace rt
