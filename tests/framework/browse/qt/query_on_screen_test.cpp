// The query window on the real Qt screen (offscreen platform) over both
// backends: the Query button opens it, text typed into its value entry and
// Apply restrict the browse's list.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "framework/browse/query_by_example.h"
#include "framework/browse/query_window.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "tests/framework/browse/item_browse.h"

namespace fwtest {
namespace {

class QueryOnScreenTest : public rt::test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto connection = rt::threadConnection(rt::resolveDatabase(""));
    ASSERT_TRUE(connection) << rt::fileErrorText();
    for (const std::string& statement : itemTableStatements(postgres()))
      ASSERT_TRUE(connection->runText(statement, nullptr)) << rt::fileErrorText();
    const std::string table = connection->dialect().tableName("dbo.TItem");
    int number = 0;
    for (const char* name : {"Smith", "Jones", "Smyth", "Brown"})
      ASSERT_TRUE(connection->runText("INSERT INTO " + table + " (\"IName\", \"INum\") VALUES ('" + name + "', " +
                                          std::to_string(++number) + ")",
                                      nullptr));
    errors_.Initialise();
    query_.Init(errors_, "Items", nullptr);
    query_.AddItem("ITM:NAME", "Name", "@s20");
    query_.AddItem("ITM:NUM", "Number", "@n6");
    files_ = std::make_unique<ItemFiles>(errors_);
    screen_ = std::make_unique<rt::QtScreen>();
    rt::installScreen(screen_.get());
  }
  void TearDown() override {
    if (program_) program_->end();
    program_.reset();
    rt::installScreen(nullptr);
    screen_.reset();
    files_.reset();
    errors_.Release();
    BackendTest::TearDown();
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }
  rt::qt::WindowView* view(const char* title) {
    rt::qt::WindowView* found = nullptr;
    waitFor([&] { return (found = screen_->controller().viewByTitle(title)) != nullptr; });
    return found;
  }

  ErrorManager errors_;
  QueryByExample query_;
  std::unique_ptr<ItemFiles> files_;
  std::unique_ptr<rt::QtScreen> screen_;
  std::unique_ptr<rt::Program> program_;
};

TEST_P(QueryOnScreenTest, TheQueryButtonOpensTheWindowWhoseValuesRestrictTheList) {
  program_ = std::make_unique<rt::Program>([this] {
    ItemBrowseOptions options;
    options.query = &query_;
    ItemBrowse browse(*files_, errors_, options);
    browse.Run();
    return 0;
  });
  program_->start();
  rt::qt::WindowView* browse = view("Items");
  ASSERT_NE(browse, nullptr);
  rt::qt::ListBox* list = nullptr;
  ASSERT_TRUE(waitFor([&] { return (list = qobject_cast<rt::qt::ListBox*>(browse->controlWidget(ItemList))) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return list->cellText(4, 1) == "Brown"; }));

  QTest::mouseClick(browse->controlWidget(QueryButton), Qt::LeftButton);
  rt::qt::WindowView* window = view(QueryWindow::Title);
  ASSERT_NE(window, nullptr);
  auto* caption = qobject_cast<QLabel*>(window->controlWidget(QueryWindow::Caption(2)));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->text(), "Number");
  auto* value = qobject_cast<QLineEdit*>(window->controlWidget(QueryWindow::ValueEntry(1)));
  ASSERT_NE(value, nullptr);
  value->setFocus();
  QTest::keyClicks(value, "Sm*");
  QTest::mouseClick(window->controlWidget(QueryWindow::ApplyButton), Qt::LeftButton);

  EXPECT_TRUE(waitFor([&] { return screen_->controller().viewByTitle(QueryWindow::Title) == nullptr; }));
  EXPECT_TRUE(waitFor([&] {
    return list->cellText(1, 1) == "Smith" && list->cellText(2, 1) == "Smyth" && list->cellText(3, 1).isEmpty();
  }));
  EXPECT_EQ(query_.BuildFilter(), "SUB(ITM:NAME,1,2) = 'Sm'");
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryOnScreenTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
