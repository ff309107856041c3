// The statements the files and views send to a SQL Server. No SQL Server
// runs here: a connection that speaks the SQL Server dialect records what it
// is sent and answers with rows a test gives it, and each verb and view
// operation is checked by the statement it wrote.
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "../backend_fixture.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/server_sql.h"
#include "runtime/data/sql_dialects.h"
#include "runtime/data/view.h"

namespace rt::test {
namespace {

// A statement as the server would get it: its text, then its values.
std::string shown(const SqlFragment& statement, const SqlDialect& dialect) {
  std::string out = finishStatement(statement, dialect);
  for (const auto& v : statement.params) out += v.isText() ? " | '" + v.text + "'" : " | " + v.asText();
  return out;
}

class RecordingSqlServer : public Connection {
 public:
  std::vector<std::string> sent;
  std::deque<std::vector<SqlRow>> answers;  // the rows of the next statements, in turn

  const SqlDialect& dialect() const override { return dialect_; }
  bool run(const SqlFragment& statement, std::vector<SqlRow>* rows, std::int64_t* changed) override {
    sent.push_back(shown(statement, dialect_));
    answer(rows);
    if (changed) *changed = 1;
    return true;
  }
  bool runText(const std::string& sql, std::vector<SqlRow>* rows) override {
    sent.push_back(sql);
    answer(rows);
    return true;
  }
  bool columns(std::string_view table, std::vector<ColumnInfo>& out) override {
    if (table == "dbo.Parent") out = {{"ParName", false}, {"SysId", true}};
    else out = {{"ChiName", false}, {"ParSysid", false}, {"Sysid", true}};
    return true;
  }
  bool indexes(std::string_view table, std::vector<IndexInfo>& out) override {
    if (table == "dbo.Parent") out = {{"PK_Parent", {"SysId"}, true, true}};
    else
      out = {{"PK_child", {"Sysid"}, true, true},
             {"K_child", {"ParSysid", "ChiName", "Sysid"}, true, false},
             {"FK_child_Parent", {"ParSysid"}, false, false}};
    return true;
  }
  bool begin(int) override { return true; }
  bool commit() override { return true; }
  bool rollback() override { return true; }
  bool inTransaction() const override { return false; }
  bool hold(const std::string&, const std::string&) override { return true; }
  void release(const std::string&, const std::string&) override {}
  bool rebuildIndexes(std::string_view) override { return true; }

 private:
  void answer(std::vector<SqlRow>* rows) {
    if (answers.empty()) return;
    if (rows) *rows = answers.front();
    answers.pop_front();
  }
  SqlServerDialect dialect_;
};

SqlRow parentRow(const std::string& name, std::int64_t id) { return {SqlValue::ofText(name), SqlValue::ofInteger(id)}; }

class SqlServerStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    registerBackend("recorded-sqlserver", [this](const DatabaseTarget&) { return server; });
    overrideDatabase(DatabaseTarget{"recorded-sqlserver", "SQL7Test"});
    parents.open();
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    children.open();
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    server->sent.clear();
  }
  void TearDown() override {
    parents.close();
    children.close();
    closeThreadConnections();
    overrideDatabase(std::nullopt);
  }

  // The one statement that the work sent, with the rows it is answered.
  std::string sentBy(const std::function<void()>& work, std::vector<std::vector<SqlRow>> answers = {}) {
    server->sent.clear();
    server->answers.assign(answers.begin(), answers.end());
    work();
    EXPECT_EQ(server->sent.size(), 1u);
    return server->sent.empty() ? std::string() : server->sent.back();
  }

  std::shared_ptr<RecordingSqlServer> server = std::make_shared<RecordingSqlServer>();
  Record parent{parentRecord()};
  Record child{childRecord()};
  File parents{parentTable(), parent};
  File children{childTable(), child};
};

TEST_F(SqlServerStatements, FileVerbs) {
  parent.clear();
  setText(parent, 0, "Alice");
  EXPECT_EQ(sentBy([&] { parents.add(); }, {{parentRow("Alice", 7)}}),
            "INSERT INTO [dbo].[Parent] ([ParName]) OUTPUT INSERTED.[ParName], INSERTED.[SysId] VALUES (?) | 'Alice'");
  EXPECT_EQ(number(parent, 1), 7) << "the number comes from the OUTPUT row";

  // A number the program gives itself goes into the identity column only by leave.
  parent.clear();
  setText(parent, 0, "Bob");
  setNumber(parent, 1, 40);
  EXPECT_EQ(sentBy([&] { parents.add(); }, {{parentRow("Bob", 40)}}),
            "SET IDENTITY_INSERT [dbo].[Parent] ON; INSERT INTO [dbo].[Parent] ([ParName], [SysId]) OUTPUT "
            "INSERTED.[ParName], INSERTED.[SysId] VALUES (?, ?); SET IDENTITY_INSERT [dbo].[Parent] OFF | 'Bob' | 40");

  parent.clear();
  setNumber(parent, 1, 7);
  EXPECT_EQ(sentBy([&] { parents.get(0); }, {{parentRow("Alice", 7)}}),
            "SELECT TOP 1 [ParName], [SysId] FROM [dbo].[Parent] WHERE [SysId] = ? | 7");
  EXPECT_EQ(errorCode(), 0);

  setText(parent, 0, "Alicia");
  EXPECT_EQ(sentBy([&] { parents.put(); }, {{parentRow("Alicia", 7)}}),
            "UPDATE [dbo].[Parent] SET [ParName] = ? OUTPUT INSERTED.[ParName], INSERTED.[SysId] WHERE [SysId] = ? "
            "| 'Alicia' | 7");

  // A watched record is written only where every column is still as read,
  // nulls equal to nulls, each read value bound once.
  parents.watch();
  EXPECT_EQ(sentBy([&] { parents.reget(parents.position()); }, {{parentRow("Alicia", 7)}}),
            "SELECT [ParName], [SysId] FROM [dbo].[Parent] WHERE [SysId] = ? | 7");
  setText(parent, 0, "Ali");
  EXPECT_EQ(sentBy([&] { parents.put(); }, {{}}),
            "UPDATE [dbo].[Parent] SET [ParName] = ? OUTPUT INSERTED.[ParName], INSERTED.[SysId] WHERE [SysId] = ? "
            "AND (EXISTS (SELECT [ParName] INTERSECT SELECT ?)) AND (EXISTS (SELECT [SysId] INTERSECT SELECT ?)) "
            "| 'Ali' | 7 | 'Alicia' | 7");
  EXPECT_EQ(errorCode(), RecordChangedElsewhere) << "no row written back: another station changed it";

  parent.clear();
  setNumber(parent, 1, 7);
  (void)sentBy([&] { parents.get(0); }, {{parentRow("Alicia", 7)}});
  EXPECT_EQ(sentBy([&] { parents.remove(); }), "DELETE FROM [dbo].[Parent] WHERE [SysId] = ? | 7");

  child.clear();
  setText(child, 0, "kid");
  setNumber(child, 1, 3);
  EXPECT_EQ(sentBy([&] { EXPECT_TRUE(children.duplicate(1)); }, {{{SqlValue::ofInteger(1)}}}),
            "SELECT TOP 1 1 FROM [dbo].[child] WHERE [ParSysid] = ? AND [ChiName] = ? AND [Sysid] = ? | 3 | 'kid' | 0");

  EXPECT_EQ(sentBy([&] { parents.sendSql("select @@identity ;"); }), "SELECT @@IDENTITY");
}

TEST_F(SqlServerStatements, PagesReadWithTopAndAKeysetWhere) {
  std::vector<SqlRow> page;
  for (int i = 1; i <= 20; ++i) page.push_back(parentRow("p" + std::to_string(i), i));

  parents.set(0);
  EXPECT_EQ(sentBy([&] { parents.next(); }, {page}),
            "SELECT TOP 20 [ParName], [SysId] FROM [dbo].[Parent] ORDER BY [SysId] ASC");
  for (int i = 2; i <= 20; ++i) parents.next();
  EXPECT_EQ(sentBy([&] { parents.next(); }, {{parentRow("p21", 21)}}),
            "SELECT TOP 20 [ParName], [SysId] FROM [dbo].[Parent] WHERE ([SysId] > ?) ORDER BY [SysId] ASC | 20");

  parents.set(0);
  EXPECT_EQ(sentBy([&] { parents.previous(); }, {{parentRow("p21", 21)}}),
            "SELECT TOP 20 [ParName], [SysId] FROM [dbo].[Parent] ORDER BY [SysId] DESC");

  // A key of several columns: no row values on this server, one alternative per column.
  child.clear();
  setNumber(child, 1, 3);
  setText(child, 0, "kid");
  children.setFromBuffer(1);
  EXPECT_EQ(sentBy([&] { children.previous(); }, {{}}),
            "SELECT TOP 20 [ChiName], [ParSysid], [Sysid] FROM [dbo].[child] WHERE "
            "(([ParSysid] < ?) OR ([ParSysid] = ? AND [ChiName] < ?) OR ([ParSysid] = ? AND [ChiName] = ? AND [Sysid] < ?)"
            " OR ([ParSysid] = ? AND [ChiName] = ? AND [Sysid] = ?)) ORDER BY [ParSysid] DESC, [ChiName] DESC, [Sysid] DESC"
            " | 3 | 3 | 'kid' | 3 | 'kid' | 0 | 3 | 'kid' | 0");
}

TEST_F(SqlServerStatements, ViewsFilterAndOrderInSqlServerFunctions) {
  View view(parents);
  view.open();
  view.setOrder("UPPER(FIL:PARNAME)");
  view.setFilter("SUB(FIL:PARNAME & 'x', 1, 2) = 'ab' AND INSTRING('b', FIL:PARNAME, 1, 1) > 0");
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  view.set(0);
  EXPECT_EQ(sentBy([&] { view.next(); }, {{}}),
            "SELECT TOP 20 [ParName], [SysId], upper([ParName]) FROM [dbo].[Parent] WHERE "
            "((rtrim(SUBSTRING(([ParName] + ?), CAST(? AS INTEGER), CAST(? AS INTEGER))) = ?) AND "
            "(CHARINDEX(?, [ParName]) > ?)) ORDER BY upper([ParName]) ASC, [SysId] ASC | 'x' | 1 | 2 | 'ab' | 'b' | 0");
}

TEST_F(SqlServerStatements, HoldsAreSessionApplicationLocksThatNeverWait) {
  SqlServerDialect d;
  EXPECT_EQ(shown(sqlServerHoldStatement("dbo.Parent", "7"), d),
            "DECLARE @granted int, @resource nvarchar(255) = ? + N':' + ?; EXEC @granted = sp_getapplock "
            "@Resource = @resource, @LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; "
            "SELECT CASE WHEN @granted >= 0 THEN 1 ELSE 0 END | 'dbo.Parent' | '7'");
  EXPECT_EQ(shown(sqlServerReleaseStatement("dbo.Parent", "7"), d),
            "DECLARE @resource nvarchar(255) = ? + N':' + ?; EXEC sp_releaseapplock @Resource = @resource, "
            "@LockOwner = 'Session' | 'dbo.Parent' | '7'");
  // Another session's lock: the hold answers 0, and the file 43.
  server->answers = {{{SqlValue::ofInteger(0)}}};
  EXPECT_FALSE(takeHold(*server, sqlServerHoldStatement("dbo.Parent", "7")));
  EXPECT_EQ(errorCode(), RecordHeld);
}

TEST_F(SqlServerStatements, CatalogReadsAndNames) {
  SqlServerDialect d;
  EXPECT_EQ(d.tableName("dbo.Parent"), "[dbo].[Parent]");
  EXPECT_EQ(d.tableName("dummy"), "[dbo].[dummy]");
  EXPECT_EQ(d.quote("odd]name"), "[odd]]name]");
  EXPECT_EQ(d.lastIdentityQuery(), "SELECT @@IDENTITY");
  EXPECT_EQ(sqlServerRebuildIndexes(d, "dbo.child"), "ALTER INDEX ALL ON [dbo].[child] REBUILD");

  server->answers = {{{SqlValue::ofText("ParName"), SqlValue::ofInteger(0)},
                      {SqlValue::ofText("SysId"), SqlValue::ofInteger(1)}}};
  std::vector<ColumnInfo> columns;
  ASSERT_TRUE(readSqlServerColumns(*server, "dbo.Parent", columns));
  EXPECT_EQ(server->sent.back(),
            "SELECT c.name, c.is_identity FROM sys.columns c WHERE c.object_id = OBJECT_ID(?) ORDER BY c.column_id"
            " | '[dbo].[Parent]'");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_FALSE(columns[0].identity);
  EXPECT_TRUE(columns[1].identity);

  auto row = [](const char* index, int unique, int primary, const char* column) {
    return SqlRow{SqlValue::ofText(index), SqlValue::ofInteger(unique), SqlValue::ofInteger(primary),
                  SqlValue::ofText(column)};
  };
  server->answers = {{row("K_child", 1, 0, "ParSysid"), row("K_child", 1, 0, "ChiName"), row("PK_child", 1, 1, "Sysid")}};
  std::vector<IndexInfo> indexes;
  ASSERT_TRUE(readSqlServerIndexes(*server, "dbo.child", indexes));
  EXPECT_NE(server->sent.back().find("FROM sys.indexes i"), std::string::npos);
  ASSERT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes[0].columns, (std::vector<std::string>{"ParSysid", "ChiName"}));
  EXPECT_TRUE(indexes[0].unique);
  EXPECT_FALSE(indexes[0].primary);
  EXPECT_TRUE(indexes[1].primary);
}

}  // namespace
}  // namespace rt::test
