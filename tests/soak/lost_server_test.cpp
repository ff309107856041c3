// The PostgreSQL server goes away while the program has files and a view
// open, and comes back. While it is down every operation fails with 90 and
// the driver's text (the user sees it in the framework's message); once it
// is back the next operation outside a transaction works without reopening
// anything; a transaction cut off by the loss is reported as failed and
// leaves nothing behind. The suite runs a throw-away server of its own, so
// that the server the other tests share is never stopped.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/transaction.h"
#include "runtime/data/view.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/data/backend_fixture.h"

namespace {

using namespace rt::test;

std::string script() { return std::string(TARSK_SOURCE_DIR) + "/scripts/pg-test-server.sh"; }

// Runs the test server script; its output's first line.
std::string serverScript(const std::string& command, const std::string& folder) {
  std::string line;
  if (FILE* out = ::popen(("bash '" + script() + "' " + command + " '" + folder + "'").c_str(), "r")) {
    std::array<char, 512> buffer{};
    if (std::fgets(buffer.data(), buffer.size(), out)) line = buffer.data();
    ::pclose(out);
  }
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// The parent file under the framework's managers, as a form saves it, over
// the headless screen whose messages the tests read.
struct ManagedParents {
  ManagedParents(rt::File& file, rt::Record& buffer) {
    errors.Initialise();
    manager.Init(file, errors);
    manager.BUFFER = &buffer;
    manager.CREATE = 0;
    manager.AddKey(0, "FIL:PK_Parent");
    relations.Init(manager, true);
  }
  ~ManagedParents() {
    relations.Close();
    relations.Kill();
    manager.Kill();
    errors.Release();
  }
  rt::HeadlessScreen screen;
  ErrorManager errors;
  FileManager manager;
  RelationManager relations;
};

class LostServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/tarsk-pg-lost.XXXXXX";
    if (!::mkdtemp(folder)) return;
    folder_ = folder;
    url_ = serverScript("start", folder_);
  }
  static void TearDownTestSuite() {
    rt::closeThreadConnections();
    if (folder_.empty()) return;
    serverScript("stop", folder_);
    std::filesystem::remove_all(folder_);
  }

  void SetUp() override {
    ASSERT_FALSE(url_.empty()) << "the throw-away server did not start";
    rt::overrideDatabase(rt::DatabaseTarget{"postgresql", url_});
    auto c = rt::threadConnection(rt::resolveDatabase(""));
    ASSERT_TRUE(c) << rt::fileErrorText();
    std::ifstream in(std::string(TARSK_SOURCE_DIR) + "/schema/postgresql.sql");
    std::stringstream schema;
    schema << in.rdbuf();
    ASSERT_TRUE(c->runText("DROP SCHEMA IF EXISTS dbo CASCADE", nullptr)) << rt::fileErrorText();
    ASSERT_TRUE(c->runText(schema.str(), nullptr)) << rt::fileErrorText();
    parents.open();
    ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  }
  void TearDown() override {
    if (down_) startServer();  // a failed test may have left it down
    rt::rollback();
    parents.close();
    rt::closeThreadConnections();
    rt::overrideDatabase(std::nullopt);
  }

  static void stopServer() {
    serverScript("stop", folder_);
    down_ = true;
  }
  static void startServer() {
    serverScript("start", folder_);
    down_ = false;
  }

  std::int32_t addParent(const std::string& name) {
    parent.clear();
    setText(parent, 0, name);
    parents.add();
    EXPECT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
    return number(parent, 1);
  }
  // The parents' names as stored, on a connection of its own.
  std::vector<std::string> storedNames() {
    std::vector<std::string> out;
    rt::test::Station other(90);
    other.run([&] {
      std::vector<rt::SqlRow> rows;
      auto c = rt::threadConnection(rt::resolveDatabase(""));
      EXPECT_TRUE(c && c->runText("SELECT \"ParName\" FROM dbo.\"Parent\" ORDER BY \"SysId\"", &rows))
          << rt::fileErrorText();
      for (const auto& r : rows) out.push_back(r[0].asText());
      rt::closeThreadConnections();
    });
    return out;
  }

  static std::string folder_, url_;
  static bool down_;
  rt::Record parent{parentRecord()};
  rt::File parents{parentTable(), parent};
};

std::string LostServerTest::folder_, LostServerTest::url_;
bool LostServerTest::down_ = false;

TEST_F(LostServerTest, WhileTheServerIsDownEveryOperationFailsWithTheDriversTextAndAfterwardsTheNextOneWorks) {
  const std::int32_t first = addParent("first");
  addParent("second");
  rt::View view(parents);
  view.open();
  view.setOrder("FIL:SYSID");
  view.set();
  view.next();
  ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();

  stopServer();
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"GET by key", [&] { setNumber(parent, 1, first); parents.get(0); }},
      {"NEXT of the view", [&] { view.flush(); view.next(); }},
      {"SET and NEXT of the file", [&] { parents.set(); parents.next(); }},
      {"ADD", [&] { parent.clear(); setText(parent, 0, "while down"); parents.add(); }},
      {"PUT", [&] { setNumber(parent, 1, first); setText(parent, 0, "changed"); parents.put(); }},
      {"LOGOUT", [&] { parents.enlist(); rt::logout(1); }},
  };
  for (const auto& [what, operation] : operations) {
    operation();
    EXPECT_EQ(rt::errorCode(), rt::FileDriverError) << what;
    EXPECT_FALSE(rt::fileErrorText().empty()) << what;
  }
  EXPECT_FALSE(rt::inTransaction());

  startServer();
  // The next operation connects again by itself; nothing was reopened.
  setNumber(parent, 1, first);
  parents.get(0);
  ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  EXPECT_EQ(text(parent, 0), "first");
  view.flush();
  view.set();
  view.next();
  EXPECT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  EXPECT_EQ(text(parent, 0), "first");
  addParent("third");
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"first", "second", "third"}));
  view.close();
}

TEST_F(LostServerTest, ATransactionCutOffIsReportedAsFailedAndLeavesNothingBehind) {
  const std::int32_t first = addParent("first");
  parents.enlist();
  rt::logout(1);
  ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  addParent("inside");
  setNumber(parent, 1, first);
  parents.get(0);
  setText(parent, 0, "changed");
  parents.put();
  ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();

  stopServer();
  startServer();
  // Back again, but the transaction is gone with its connection: what is
  // left of it fails instead of landing on a new connection without it.
  parent.clear();
  setText(parent, 0, "after");
  parents.add();
  EXPECT_EQ(rt::errorCode(), rt::FileDriverError);
  rt::commit();
  EXPECT_EQ(rt::errorCode(), rt::FileDriverError);
  EXPECT_NE(rt::fileErrorText().find("transaction"), std::string::npos) << rt::fileErrorText();
  EXPECT_FALSE(rt::inTransaction());
  EXPECT_EQ(storedNames(), std::vector<std::string>{"first"});

  // The next transaction runs on a connection made afresh.
  parents.enlist();
  rt::logout(1);
  ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  addParent("next");
  rt::commit();
  EXPECT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"first", "next"}));
}

TEST_F(LostServerTest, TheUserSeesTheDriversTextAndTheNextSaveLands) {
  ManagedParents form(parents, parent);
  rt::HeadlessScreen& screen = form.screen;
  ErrorManager& errors = form.errors;
  FileManager& manager = form.manager;
  RelationManager& relations = form.relations;
  const std::int32_t first = addParent("first");
  parents.close();  // the manager opens it
  ASSERT_EQ(relations.Open(), LevelSilent);
  setNumber(parent, 1, first);
  ASSERT_EQ(manager.Fetch(0), LevelSilent);
  setText(parent, 0, "changed");

  rt::Record childBuffer{childRecord()};
  rt::File childFile{childTable(), childBuffer};
  FileManager childManager;
  childManager.Init(childFile, errors);
  childManager.BUFFER = &childBuffer;
  childManager.CREATE = 0;
  childManager.LAZYOPEN = 0;

  stopServer();
  struct Case {
    const char* what;
    std::function<ErrorLevel()> operation;
    const char* title;
  };
  const Case cases[] = {
      {"a save framed in a transaction", [&] { return relations.Update(false); }, "Transaction cancelled"},
      {"a save", [&] { return manager.Update(); }, "Record was not updated"},
      {"an insert", [&] { return manager.Insert(); }, "Record Insert Error"},
      {"opening a file", [&] { return childManager.Open(); }, "File Access Error"},
  };
  for (const Case& c : cases) {
    const std::size_t before = screen.messages().size();
    screen.answerNextMessage(rt::ButtonOk);
    EXPECT_NE(c.operation(), LevelSilent) << c.what;
    const auto shown = screen.messages();
    ASSERT_EQ(shown.size(), before + 1) << c.what;
    EXPECT_EQ(shown.back().title, c.title) << c.what;
    EXPECT_NE(shown.back().text.find(rt::fileErrorText()), std::string::npos)
        << c.what << ": " << shown.back().text << " / " << rt::fileErrorText();
  }

  startServer();
  setNumber(parent, 1, first);
  ASSERT_EQ(manager.Fetch(0), LevelSilent);
  setText(parent, 0, "changed");
  EXPECT_EQ(relations.Update(false), LevelSilent);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"changed"});
  EXPECT_EQ(screen.messages().size(), 4u);
  EXPECT_EQ(screen.halts().size(), 1u);  // the program ends after a file it needs cannot be opened
  childManager.Kill();
}

// A COMMIT can fail too: after a statement in the transaction failed (the
// server answers it with a rollback), or for a check the server makes only
// at COMMIT. The save has not landed, so the user is told instead of the
// form closing.
TEST_F(LostServerTest, ASaveWhoseCommitFailsIsReportedAndNothingOfItLands) {
  parents.enlist();
  rt::logout(1);
  addParent("undone");
  parents.sendSql("SELECT 1 / 0");
  EXPECT_EQ(rt::errorCode(), rt::FileDriverError);
  rt::commit();
  EXPECT_EQ(rt::errorCode(), rt::FileDriverError);
  EXPECT_EQ(rt::fileErrorCode(), "25P02");
  EXPECT_TRUE(storedNames().empty());

  auto c = rt::threadConnection(rt::resolveDatabase(""));
  ASSERT_TRUE(c->runText(R"(
    CREATE FUNCTION dbo.refuse() RETURNS trigger LANGUAGE plpgsql AS $$
    BEGIN
      IF NEW."ParName" = 'refused' THEN RAISE EXCEPTION 'names may not be refused'; END IF;
      RETURN NULL;
    END $$;
    CREATE CONSTRAINT TRIGGER refuse AFTER UPDATE ON dbo."Parent" DEFERRABLE INITIALLY DEFERRED
      FOR EACH ROW EXECUTE FUNCTION dbo.refuse())",
                         nullptr))
      << rt::fileErrorText();
  ManagedParents form(parents, parent);
  rt::HeadlessScreen& screen = form.screen;
  FileManager& manager = form.manager;
  RelationManager& relations = form.relations;
  const std::int32_t first = addParent("first");
  parents.close();
  ASSERT_EQ(relations.Open(), LevelSilent);
  setNumber(parent, 1, first);
  ASSERT_EQ(manager.Fetch(0), LevelSilent);
  setText(parent, 0, "refused");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_NE(relations.Update(false), LevelSilent);
  ASSERT_EQ(screen.messages().size(), 1u);
  EXPECT_EQ(screen.messages()[0].title, "Record was not updated");
  EXPECT_NE(screen.messages()[0].text.find("names may not be refused"), std::string::npos) << screen.messages()[0].text;
  EXPECT_FALSE(rt::inTransaction());
  EXPECT_EQ(storedNames(), std::vector<std::string>{"first"});

  setNumber(parent, 1, first);
  ASSERT_EQ(manager.Fetch(0), LevelSilent);
  setText(parent, 0, "accepted");
  EXPECT_EQ(relations.Update(false), LevelSilent);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"accepted"});
}

}  // namespace
