#pragma once
// The SQL that each kind of server needs beyond its dialect: a table's
// columns and indexes read from the server's catalog, a record held without
// waiting, and a table's indexes rebuilt. Written on the Connection
// interface alone, so that a native driver and the ODBC driver that reach
// the same kind of server share one text of each.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/connection.h"

namespace rt {

[[nodiscard]] bool readPostgresColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out);
[[nodiscard]] bool readPostgresIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out);
// Whether the session may add, change and delete the table's rows (its
// grants, and a session or server that is not read-only).
bool postgresMayWrite(Connection& c, std::string_view table);
[[nodiscard]] bool readSqliteColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out);
[[nodiscard]] bool readSqliteIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out);
[[nodiscard]] bool readSqlServerColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out);
[[nodiscard]] bool readSqlServerIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out);

// Statements that hold and let go of a record for the connection's whole
// session, never waiting: the hold's one row has one value, true when the
// record is now this connection's. PostgreSQL's are advisory locks;
// SQL Server's are application locks owned by the session (sp_getapplock
// with no time-out), which outlive transactions as a hold must.
SqlFragment postgresHoldStatement(const std::string& table, const std::string& recordKey);
SqlFragment postgresReleaseStatement(const std::string& table, const std::string& recordKey);
SqlFragment sqlServerHoldStatement(const std::string& table, const std::string& recordKey);
SqlFragment sqlServerReleaseStatement(const std::string& table, const std::string& recordKey);
// Runs a hold statement: false with code 43 when another connection holds the record.
[[nodiscard]] bool takeHold(Connection& c, const SqlFragment& holdStatement);

std::string postgresRebuildIndexes(const SqlDialect& d, std::string_view table);
std::string sqliteRebuildIndexes(const SqlDialect& d, std::string_view table);
std::string sqlServerRebuildIndexes(const SqlDialect& d, std::string_view table);

}  // namespace rt
