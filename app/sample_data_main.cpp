// Fills an empty database with sample records to try the program on:
//
//   tarsk_sample_data <parents> [children per parent, default 3]
//
// The database is the program's own (the SQLite file in the data folder, or
// the server TARSK_DATABASE_URL names). Parents are named P1, P2, ..., but
// for every fifth (P3, P8, ...), which takes a name in another script from
// ScriptNames in turn; each gets its children "first", "second", ... The
// work is done inside the
// database by two statements, so a million parents take seconds. A database
// that already holds parents is left as it is.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"

namespace {

constexpr const char* Owner = "(LOCAL),SQL7Test,sa,";
const char* const ChildNames[] = {"first", "second", "third", "fourth", "fifth",
                                  "sixth", "seventh", "eighth", "ninth", "tenth"};
// Names of at most ten characters in the scripts people write them in.
const char* const ScriptNames[] = {"Dvořák", "Ελένη", "Мария", "東京", "Zoë €5", "İpek Şahin", "القاهرة", "שרה",
                                   "नमस्ते", "Straße", "😀 Joy"};

// The parent's name for its number i, in SQL.
std::string parentName() {
  std::string sql = "CASE WHEN i % 5 = 3 THEN CASE (i / 5) % " + std::to_string(std::size(ScriptNames));
  for (std::size_t k = 0; k < std::size(ScriptNames); ++k)
    sql += " WHEN " + std::to_string(k) + " THEN '" + ScriptNames[k] + "'";
  return sql + " END ELSE 'P' || CAST(i AS TEXT) END";
}

bool run(rt::Connection& connection, const std::string& statement, std::vector<rt::SqlRow>* rows = nullptr) {
  if (connection.runText(statement, rows)) return true;
  std::fprintf(stderr, "tarsk_sample_data: %s\n  %s\n", rt::fileErrorText().c_str(), statement.c_str());
  return false;
}

// Where the records went, as it may be shown: the password of a server URL
// or of an ODBC connection string is left out.
std::string printable(const rt::DatabaseTarget& target) {
  static const std::regex urlPassword("(://[^:/@]*):[^@/]*@");
  static const std::regex odbcPassword("(\\b(PWD|PASSWORD)=)(\\{[^}]*\\}|[^;]*)", std::regex::icase);
  return std::regex_replace(std::regex_replace(target.location, urlPassword, "$1:***@"), odbcPassword, "$1***");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarsk_sample_data <parents> [children per parent]\n");
    return 2;
  }
  const long parents = std::strtol(argv[1], nullptr, 10);
  const long children = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 3;
  if (parents < 0 || children < 0 || children > static_cast<long>(std::size(ChildNames))) {
    std::fprintf(stderr, "tarsk_sample_data: parents >= 0, 0 to %zu children each\n", std::size(ChildNames));
    return 2;
  }
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  const rt::DatabaseTarget target = rt::resolveDatabase(Owner);
  auto connection = rt::threadConnection(target);
  if (!connection) {
    std::fprintf(stderr, "tarsk_sample_data: %s\n", rt::fileErrorText().c_str());
    return 1;
  }
  const bool postgres = target.backend == "postgresql";
  const std::string parentTable = connection->dialect().tableName("dbo.Parent");
  const std::string childTable = connection->dialect().tableName("dbo.child");

  std::vector<rt::SqlRow> rows;
  if (!run(*connection, "SELECT 1 FROM " + parentTable + " LIMIT 1", &rows)) return 1;
  if (!rows.empty()) {
    std::printf("The database already holds parents; nothing added.\n");
    return 0;
  }
  const std::string n = std::to_string(parents);
  const std::string numbers =
      postgres ? "SELECT i FROM generate_series(1, " + n + ") AS n(i)"
               : "WITH RECURSIVE n(i) AS (SELECT 1 WHERE " + n + " > 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                     ") SELECT i FROM n";
  if (!run(*connection, "INSERT INTO " + parentTable + " (\"ParName\") SELECT " + parentName() + " FROM (" + numbers +
                            ") AS numbers"))
    return 1;
  if (children > 0) {
    std::string names;
    for (long k = 0; k < children; ++k) names += std::string(k ? " UNION ALL " : "") + "SELECT '" + ChildNames[k] + "' AS name";
    if (!run(*connection, "INSERT INTO " + childTable + " (\"ChiName\", \"ParSysid\") SELECT c.name, p.\"SysId\" FROM " +
                              parentTable + " AS p CROSS JOIN (" + names + ") AS c"))
      return 1;
  }
  std::printf("Added %ld parents with %ld children each to %s.\n", parents, children, printable(target).c_str());
  return 0;
}
