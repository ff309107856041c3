// A target that cannot be reached gives the driver's own text, without the
// password the target carries, however the driver came to quote it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "tests/runtime/data/backend_fixture.h"

namespace rt {
namespace {

TEST(ConnectPasswords, NoDriversTextShowsThePasswordOfTheTarget) {
  struct Case {
    DatabaseTarget target;
    const char* reason;                // found in the driver's text
    std::vector<std::string> secrets;  // none of them found
  };
  const Case cases[] = {
      // Malformed URLs, whose text the client library quotes back.
      {{"postgresql", "postgresql://user:Secr%ZZet-4821@127.0.0.1/db"}, "percent-encoded", {"Secr", "ZZet", "4821"}},
      {{"postgresql", "postgresql://user:Rw@Secret-4821@127.0.0.1/db"}, "could not translate host name", {"Secret", "4821"}},
      // An ODBC connection string whose password ended up in the server's name too.
      {{"odbc", "Driver=" TARSK_ODBC_DRIVER_DIR "/psqlodbcw.so;Servername=/nonexistent-Secret-4821;Database=x;"
                "Username=x;PWD=Secret-4821"},
       "nonexistent", {"Secret", "4821"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.location);
    EXPECT_EQ(threadConnection(c.target), nullptr);
    EXPECT_EQ(errorCode(), FileDriverError);
    EXPECT_NE(fileErrorText().find(c.reason), std::string::npos) << fileErrorText();
    for (const std::string& secret : c.secrets) {
      EXPECT_EQ(fileErrorText().find(secret), std::string::npos) << fileErrorText();
      EXPECT_EQ(errorText().find(secret), std::string::npos) << errorText();
    }
  }
  closeThreadConnections();
}

}  // namespace
}  // namespace rt
