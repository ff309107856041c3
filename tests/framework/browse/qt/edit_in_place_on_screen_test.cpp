// Edit in place on the real Qt screen (offscreen platform) over both
// backends: a double click lays a line edit over the clicked cell with the
// focus, real key presses edit the value and Enter saves it to the table.
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "framework/browse/edit_in_place_manager.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/sql_value.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "tests/framework/browse/item_browse.h"

namespace fwtest {
namespace {

class EditInPlaceOnScreenTest : public rt::test::BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    connection_ = rt::threadConnection(rt::resolveDatabase(""));
    ASSERT_TRUE(connection_) << rt::fileErrorText();
    for (const std::string& statement : itemTableStatements(postgres()))
      ASSERT_TRUE(connection_->runText(statement, nullptr)) << rt::fileErrorText();
    table_ = connection_->dialect().tableName("dbo.TItem");
    for (const char* name : {"ant", "bee", "cat"})
      ASSERT_TRUE(connection_->runText("INSERT INTO " + table_ + " (\"IName\") VALUES ('" + name + "')", nullptr));
    EditInPlaceModule(0);
    errors_.Initialise();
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
    EditInPlaceModule(1);
    BackendTest::TearDown();
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  std::vector<std::string> names() {
    std::vector<rt::SqlRow> rows;
    EXPECT_TRUE(connection_->runText("SELECT \"IName\" FROM " + table_ + " ORDER BY \"IId\"", &rows));
    std::vector<std::string> result;
    for (const rt::SqlRow& row : rows) result.push_back(row.at(0).text);
    return result;
  }

  ErrorManager errors_;
  std::shared_ptr<rt::Connection> connection_;
  std::string table_;
  std::unique_ptr<ItemFiles> files_;
  std::unique_ptr<rt::QtScreen> screen_;
  std::unique_ptr<rt::Program> program_;
};

TEST_P(EditInPlaceOnScreenTest, KeysTypedIntoTheCellEditorAreSavedByEnter) {
  program_ = std::make_unique<rt::Program>([this] {
    ItemBrowseOptions options;
    options.editInPlace = true;
    ItemBrowse browse(*files_, errors_, options);
    browse.Run();
    return 0;
  });
  program_->start();
  rt::qt::WindowView* view = nullptr;
  ASSERT_TRUE(waitFor([&] { return (view = screen_->controller().viewByTitle("Items")) != nullptr; }));
  view->outerWidget()->activateWindow();
  rt::qt::ListBox* list = nullptr;
  ASSERT_TRUE(
      waitFor([&] { return (list = qobject_cast<rt::qt::ListBox*>(view->controlWidget(ItemList))) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return list->rowCount() == 3 && list->cellText(2, 1) == "bee"; }));

  QTableWidget* table = list->table();
  const QRect cell = table->visualRect(table->model()->index(1, 0));
  // A real double click begins with a press, which chooses the row.
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_TRUE(waitFor([&] { return list->selectedRow() == 2; }));
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  QLineEdit* edit = nullptr;
  ASSERT_TRUE(waitFor([&] {
    edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return edit && edit->isVisible() && edit->text() == "bee";
  }));
  // Over the cell: its centre lies in the cell's row.
  const QPoint corner = table->viewport()->mapFrom(edit->parentWidget(), edit->geometry().center());
  EXPECT_EQ(table->rowAt(corner.y()), 1);

  edit->selectAll();
  QTest::keyClicks(edit, "bat");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return list->cellText(2, 1) == "bat"; }));
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"ant", "bat", "cat"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, EditInPlaceOnScreenTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
