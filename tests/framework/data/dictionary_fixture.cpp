/*
 * Sets up and tears down the dictionary fixture on top of the backend fixture, and reads rows and
 * message titles back for assertions. SetUp sends headless-screen failures to Google Test before
 * the global errors and the dictionary start. TearDown closes every manager's open count down to
 * zero before the dictionary is killed, then ends the identity file and releases the errors, and
 * the backend fixture tears down last.
 */
#include "dictionary_fixture.h"

#include "app/globals.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/headless/gtest_failures.h"

namespace fwtest {

void DictionaryTest::SetUp() {
  BackendTest::SetUp();
  // A skipped backend or a failed base setup stops here, so nothing of the dictionary is started.
  if (IsSkipped() || HasFatalFailure()) return;
  rt::reportFailuresToGoogleTest(screen);
  GlobalErrors.Initialise();
  DictionaryInit();
}

void DictionaryTest::TearDown() {
  // Each Close lowers the open count by one, so a manager is closed until OPENED is zero; a null
  // manager is passed over.
  for (FileManager* m : {FileParentManager, ChildManager})
    while (m && m->SelectThread().OPENED) m->Close();
  DictionaryKill();
  // The identity file stays open for the program's life; a test ends it.
  if (IdentityManager.FILEOPEN) {
    while (IdentityManager.SelectThread().OPENED) IdentityManager.Close();
    IdentityManager.Kill();
    IdentityManager.FILEOPEN = 0;
  }
  GlobalErrors.Release();
  BackendTest::TearDown();
}

std::vector<std::string> DictionaryTest::parentRows() {
  // Name and number are joined into one text, so the result compares directly with a vector of
  // "name:number" strings.
  return column("SELECT \"ParName\" || ':' || CAST(\"SysId\" AS TEXT) FROM " + tableName("dbo.Parent") +
                " ORDER BY \"SysId\"");
}

std::vector<std::string> DictionaryTest::childRows() {
  return column("SELECT \"ChiName\" || ':' || CAST(\"Sysid\" AS TEXT) FROM " + tableName("dbo.child") +
                " ORDER BY \"Sysid\"");
}

// `from` is the message count taken before the action; a `from` at or past the end gives an empty
// list.
std::vector<std::string> DictionaryTest::titlesFrom(std::size_t from) const {
  std::vector<std::string> out;
  const auto all = screen.messages();
  for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].title);
  return out;
}

}  // namespace fwtest
