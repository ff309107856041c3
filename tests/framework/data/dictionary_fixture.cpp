#include "dictionary_fixture.h"

#include "app/globals.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/headless/gtest_failures.h"

namespace fwtest {

void DictionaryTest::SetUp() {
  BackendTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  rt::reportFailuresToGoogleTest(screen);
  GlobalErrors.Initialise();
  DictionaryInit();
}

void DictionaryTest::TearDown() {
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

void DictionaryTest::sql(const std::string& text) {
  auto c = rt::threadConnection(rt::resolveDatabase(""));
  ASSERT_TRUE(c && c->runText(text, nullptr)) << text << ": " << rt::fileErrorText();
}

std::vector<std::string> DictionaryTest::column(const std::string& query) {
  std::vector<rt::SqlRow> rows;
  auto c = rt::threadConnection(rt::resolveDatabase(""));
  EXPECT_TRUE(c && c->runText(query, &rows)) << query << ": " << rt::fileErrorText();
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.empty() ? std::string() : row[0].asText());
  return out;
}

std::string DictionaryTest::table(const std::string& name) {
  return rt::threadConnection(rt::resolveDatabase(""))->dialect().tableName(name);
}

std::vector<std::string> DictionaryTest::parentRows() {
  return column("SELECT \"ParName\" || ':' || CAST(\"SysId\" AS TEXT) FROM " + table("dbo.Parent") +
                " ORDER BY \"SysId\"");
}

std::vector<std::string> DictionaryTest::childRows() {
  return column("SELECT \"ChiName\" || ':' || CAST(\"Sysid\" AS TEXT) FROM " + table("dbo.child") +
                " ORDER BY \"Sysid\"");
}

std::vector<std::string> DictionaryTest::titlesFrom(std::size_t from) const {
  std::vector<std::string> out;
  const auto all = screen.messages();
  for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].title);
  return out;
}

}  // namespace fwtest
