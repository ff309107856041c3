#pragma once
// Where a table's database really is. The program names databases with the
// owner strings of its tables ("server,database,login,password"); a setting
// outside the program maps them: by default every database is an embedded
// SQLite file named after the database in the data folder, and the
// environment variable TARSK_DATABASE_URL (a PostgreSQL URL) sends them all
// to that server instead, and TARSK_ODBC_SOURCE (an ODBC data source's name
// or a whole connection string) to an ODBC data source, with the owner
// string supplying what the setting leaves out.
#include <functional>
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

// What an ODBC data source's own entry (odbc.ini) says for a keyword;
// empty when it says nothing. The ODBC backend installs its reader when it
// is registered; until then a data source names nothing.
using DataSourceReader = std::function<std::string(std::string_view dataSource, std::string_view keyword)>;
void setDataSourceReader(DataSourceReader reader);

// The ODBC connection string for an owner string. What the setting (a data
// source's name, or a connection string) or the data source's own entry
// names wins; the owner's database and login fill in only what neither
// names (its password only with its login), and the owner's server only
// where neither names a data source nor a server ("(LOCAL)" is this machine). A PostgreSQL driver is
// asked for no communication log unless one of them asks for it.
std::string odbcConnectionString(std::string_view setting, const OwnerString& owner,
                                 const DataSourceReader& dataSource);

// Makes the passwords a target carries known to the runtime error
// (runtime/core/passwords.h), so that no text of its driver can show them:
// a URL's user information or password, an ODBC PWD or Password, or that
// of the data source the ODBC setting names. Called before connecting.
void rememberPasswordsOf(const DatabaseTarget& target);

// The database as the user is told it: the SQLite file, or the database and
// its server; never a login's password.
std::string describeDatabase(const DatabaseTarget& target);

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
