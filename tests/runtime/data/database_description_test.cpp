// The database the program tells the user it works on: the SQLite file, or
// the database and its server, never a password.
#include <gtest/gtest.h>

#include "runtime/data/database_location.h"

namespace rt {
namespace {

TEST(DatabaseDescription, NamesTheFileOrTheDatabaseAndServerWithoutAPassword) {
  struct Case {
    DatabaseTarget target;
    const char* expected;
  };
  const Case cases[] = {
      {{"sqlite", "/home/ann/.local/share/tarsk/SQL7Test.sqlite"}, "/home/ann/.local/share/tarsk/SQL7Test.sqlite"},
      {{"postgresql", "postgresql://ann:hunter22@db1:5432/office?sslmode=disable"}, "office on db1:5432"},
      {{"postgresql", "postgresql://ann@/office?host=/tmp/pg-sock"}, "office on /tmp/pg-sock"},
      {{"postgresql", "postgres:///office"}, "office on this machine"},
      {{"odbc", "DSN=Shop;UID=sa;PWD=hunter22;Database=SQL7Test"}, "SQL7Test on Shop"},
      {{"odbc", "Driver=x;Server=db2;pwd=hunter22"}, "ODBC on db2"},
  };
  for (const Case& c : cases) {
    const std::string shown = describeDatabase(c.target);
    EXPECT_EQ(shown, c.expected) << c.target.location;
    EXPECT_EQ(shown.find("hunter22"), std::string::npos);
  }
}

}  // namespace
}  // namespace rt
