// The ODBC setting and the owner string together make the connection string.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "runtime/data/database_location.h"

namespace rt {
namespace {

TEST(OdbcSource, TheOwnerStringFillsInWhatTheSettingLeavesOut) {
  struct Case {
    const char* setting;
    const char* owner;
    const char* expected;
  };
  const Case cases[] = {
      // A data source's name: its odbc.ini entry names the server.
      {"MSSQL", "(LOCAL),SQL7Test,sa,", "DSN=MSSQL;Database=SQL7Test;UID=sa"},
      {" MSSQL ", "(LOCAL),SQL7Test,sa,secret", "DSN=MSSQL;Database=SQL7Test;UID=sa;PWD=secret"},
      // A connection string without a server: "(LOCAL)" is this machine.
      {"Driver=FreeTDS;Port=1433", "(LOCAL),SQL7Test,sa,", "Driver=FreeTDS;Port=1433;Server=localhost;Database=SQL7Test;UID=sa"},
      {"Driver=FreeTDS;", "OFFICE1, SQL7Test , sa , pw", "Driver=FreeTDS;Server=OFFICE1;Database=SQL7Test;UID=sa;PWD=pw"},
      // What the setting names stays, whatever case its keywords are in.
      {"Driver=FreeTDS;server=db1;database=Other;uid=me;pwd=x", "(LOCAL),SQL7Test,sa,", "Driver=FreeTDS;server=db1;database=Other;uid=me;pwd=x"},
      {"Driver=psql;Servername=/run/pg;Username=me", "(LOCAL),SQL7Test,sa,", "Driver=psql;Servername=/run/pg;Username=me;Database=SQL7Test"},
      // A value with a ";" of its own is braced.
      {"MSSQL", "(LOCAL),SQL7Test,sa,a;b", "DSN=MSSQL;Database=SQL7Test;UID=sa;PWD={a;b}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(odbcConnectionString(c.setting, OwnerString::parse(c.owner), {}), c.expected);
  }
}

TEST(OdbcSource, WhatTheDataSourcesEntryNamesWinsOverTheOwnerString) {
  // Entries as odbc.ini would hold them.
  const std::map<std::pair<std::string, std::string>, std::string> entries = {
      {{"PG", "Driver"}, "PostgreSQL Unicode"}, {{"PG", "Database"}, "tarskdb"}, {{"PG", "Username"}, "postgres"},
      {{"LITE", "Driver"}, "SQLite3"},          {{"LITE", "Database"}, "/data/records.sqlite"},
      {{"LOGGED", "Driver"}, "PostgreSQL ANSI"}, {{"LOGGED", "CommLog"}, "1"},
      {{"TDS", "Driver"}, "FreeTDS"},            {{"TDS", "PWD"}, "pw"},
  };
  const DataSourceReader reader = [&](std::string_view dataSource, std::string_view keyword) {
    const auto found = entries.find({std::string(dataSource), std::string(keyword)});
    return found == entries.end() ? std::string() : found->second;
  };
  struct Case {
    const char* setting;
    const char* expected;
  };
  const Case cases[] = {
      {"PG", "DSN=PG;CommLog=0"},
      {"LITE", "DSN=LITE;UID=sa;PWD=pw0"},
      {"LOGGED", "DSN=LOGGED;Database=SQL7Test;UID=sa;PWD=pw0"},
      {"TDS", "DSN=TDS;Database=SQL7Test;UID=sa"},
      // The setting's own keywords win too, and may ask for the log.
      {"DSN=PG;CommLog=1;Database=other", "DSN=PG;CommLog=1;Database=other"},
      {"Driver=/usr/lib/odbc/psqlodbcw.so;Servername=/run/pg;Username=me;Password=x",
       "Driver=/usr/lib/odbc/psqlodbcw.so;Servername=/run/pg;Username=me;Password=x;Database=SQL7Test;CommLog=0"},
      // A data source nobody has set up names nothing.
      {"NOSUCH", "DSN=NOSUCH;Database=SQL7Test;UID=sa;PWD=pw0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(odbcConnectionString(c.setting, OwnerString::parse("(LOCAL),SQL7Test,sa,pw0"), reader), c.expected);
  }
}

TEST(OdbcSource, ANativeTargetIsReachedThroughItsServersOdbcDriver) {
  struct Case {
    DatabaseTarget native;
    const char* expected;
  };
  const Case cases[] = {
      {{"sqlite", "/data/SQL7Test.sqlite"}, "Driver=/d/libsqlite3odbc.so;Database=/data/SQL7Test.sqlite"},
      {{"sqlite", "/odd;folder/x.sqlite"}, "Driver=/d/libsqlite3odbc.so;Database={/odd;folder/x.sqlite}"},
      // The test server's form: a socket folder in the query, no host.
      {{"postgresql", "postgresql://tarsk@/sql7test?host=/tmp/pg"},
       "Driver=/d/psqlodbcw.so;Database=sql7test;Servername=/tmp/pg;Username=tarsk"},
      {{"postgresql", "postgresql://me:pw@db1:5433/office?sslmode=disable"},
       "Driver=/d/psqlodbcw.so;Database=office;Servername=db1;Port=5433;Username=me;Password=pw"},
      {{"postgresql", "postgresql://db1/office"}, "Driver=/d/psqlodbcw.so;Database=office;Servername=db1"},
      {{"postgresql", "postgresql://me:a;b@db1/office"}, "Driver=/d/psqlodbcw.so;Database=office;Servername=db1;Username=me;Password={a;b}"},
      {{"odbc", "DSN=MSSQL"}, "DSN=MSSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.native.location);
    const DatabaseTarget odbc = throughOdbc(c.native, "/d");
    EXPECT_EQ(odbc.backend, "odbc");
    EXPECT_EQ(odbc.location, c.expected);
  }
}

TEST(OdbcSource, TheSettingSendsTheProgramsDatabasesToTheDataSource) {
  if (std::getenv("TARSK_DATABASE_URL")) GTEST_SKIP() << "TARSK_DATABASE_URL is set and goes first";
  ::setenv("TARSK_ODBC_SOURCE", "MSSQL", 1);
  const DatabaseTarget named = resolveDatabase("(LOCAL),SQL7Test,sa,");
  const DatabaseTarget unnamed = resolveDatabase("");  // the first owner string's database
  ::unsetenv("TARSK_ODBC_SOURCE");
  EXPECT_EQ(named.backend, "odbc");
  EXPECT_EQ(named.location, "DSN=MSSQL;Database=SQL7Test;UID=sa");
  EXPECT_EQ(unnamed.location, named.location);
  EXPECT_EQ(resolveDatabase("(LOCAL),SQL7Test,sa,").backend, "sqlite");
}

}  // namespace
}  // namespace rt
