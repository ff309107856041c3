// Edit in place on the real Qt screen (offscreen platform) over both
// backends: a double click lays a line edit over the clicked cell with the
// focus, real key presses edit the value and Enter saves it to the table.
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "framework/browse/edit_in_place_manager.h"
#include "runtime/data/sql_value.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "tests/framework/browse/qt/item_screen_test.h"

namespace fwtest {
namespace {

class EditInPlaceOnScreenTest : public ItemScreenTest {
 protected:
  void SetUp() override {
    EditInPlaceModule(0);
    setUpWith({{"ant", 1}, {"bee", 2}, {"cat", 3}});
  }
  void TearDown() override {
    ItemScreenTest::TearDown();
    EditInPlaceModule(1);
  }

  std::vector<std::string> names() {
    return column("SELECT \"IName\" FROM " + tableName("dbo.TItem") + " ORDER BY \"IId\"");
  }
};

TEST_P(EditInPlaceOnScreenTest, KeysTypedIntoTheCellEditorAreSavedByEnter) {
  ItemBrowseOptions options;
  options.editInPlace = true;
  startBrowse(options);
  rt::qt::WindowView* browse = view("Items");
  ASSERT_NE(browse, nullptr);
  browse->outerWidget()->activateWindow();
  rt::qt::ListBox* list = itemList(browse);
  ASSERT_NE(list, nullptr);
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
  // The entry goes when editing has ended, after the row was saved.
  QPointer<QLineEdit> entry(edit);
  ASSERT_TRUE(waitFor([&] { return entry.isNull(); }));
  EXPECT_EQ(names(), (std::vector<std::string>{"ant", "bat", "cat"}));
  EXPECT_TRUE(waitFor([&] { return list->cellText(2, 1) == "bat"; }));
  EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == table; }));
}

INSTANTIATE_TEST_SUITE_P(Backends, EditInPlaceOnScreenTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
