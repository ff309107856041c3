#pragma once
// Where a table's database really is. The program names databases with the
// owner strings of its tables ("server,database,login,password"); a setting
// outside the program maps them: by default every database is an embedded
// SQLite file named after the database in the data folder, and the
// environment variable TARSK_DATABASE_URL (a PostgreSQL URL) sends them all
// to that server instead, and TARSK_ODBC_SOURCE (an ODBC data source's name
// or a whole connection string) to an ODBC data source, with the owner
// string supplying what the setting leaves out.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct OwnerString {
  std::string server, database, login, password;
  static OwnerString parse(std::string_view text);  // blanks around parts ignored
};

struct DatabaseTarget {
  std::string backend;   // "sqlite", "postgresql" or "odbc"
  std::string location;  // the file path, the connection URL, or the ODBC connection string
  std::string key() const { return backend + '|' + location; }
};

// The database for a table's owner string. An empty owner (or one without a
// database part) means the database that the first owner string named.
DatabaseTarget resolveDatabase(std::string_view owner);

// The ODBC connection string for an owner string: the setting (a data
// source's name, or a connection string) with the owner's database, login
// and password added where it names none, and the owner's server where it
// names neither a data source nor a server ("(LOCAL)" is this machine).
std::string odbcConnectionString(std::string_view setting, const OwnerString& owner);

// Sends every database to one target instead (tests, tools); nullopt goes
// back to the environment's setting.
void overrideDatabase(std::optional<DatabaseTarget> target);

// A server URL naming another database on the same server
// ("postgresql://u@host/a?x=1" with "b" gives "postgresql://u@host/b?x=1"),
// for tests and tools that make a database of their own.
std::string withDatabaseName(std::string_view url, std::string_view database);

// The same database as a native target, reached through its server's ODBC
// driver, named by the driver's installed file in driverFolder so that no
// odbcinst.ini entry is needed; for tests and tools that read one database
// both ways. A PostgreSQL URL's user, password, host (or socket folder from
// "?host="), port and database carry over; an ODBC target comes back as it is.
DatabaseTarget throughOdbc(const DatabaseTarget& native, std::string_view driverFolder);

}  // namespace rt
