// A browse on the real Qt screen (offscreen platform) over both backends:
// the list widget shows the page the browse loaded, and real keys, the wheel
// and the thumb page it through a table larger than the list.
#include <QApplication>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "tests/framework/browse/qt/item_screen_test.h"

namespace fwtest {
namespace {

class BrowseOnScreenTest : public ItemScreenTest {
 protected:
  void SetUp() override {
    std::vector<std::pair<std::string, int>> items;
    for (int i = 1; i <= 40; ++i) items.emplace_back((i < 10 ? "r0" : "r") + std::to_string(i), i);
    setUpWith(items);
  }

  // Waits until the list shows `first` on its first row and has `selected`
  // on its selected row.
  static bool shows(rt::qt::ListBox* list, const char* first, const char* selected) {
    return waitFor([&] {
      return list->rowCount() == 10 && list->cellText(1, 1) == first && list->selectedRow() >= 1 &&
             list->cellText(list->selectedRow(), 1) == selected;
    });
  }

};

TEST_P(BrowseOnScreenTest, KeysTheWheelAndTheThumbPageThroughTheTable) {
  startBrowse({});
  rt::qt::WindowView* browse = view("Items");
  ASSERT_NE(browse, nullptr);
  browse->outerWidget()->activateWindow();
  rt::qt::ListBox* list = itemList(browse);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(shows(list, "r01", "r01"));
  EXPECT_EQ(list->cellText(10, 2), "10");  // the number column through its picture

  QTableWidget* table = list->table();
  table->setFocus();
  QTest::keyClick(table, Qt::Key_PageDown);
  EXPECT_TRUE(shows(list, "r11", "r11"));
  QTest::keyClick(table, Qt::Key_End);
  EXPECT_TRUE(shows(list, "r31", "r40"));
  EXPECT_TRUE(waitFor([&] { return list->selectedRow() == 10; }));

  // The wheel turned one notch away from the user: one row up.
  QWidget* viewport = table->viewport();
  QPoint centre = viewport->rect().center();
  QWheelEvent up(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &up);
  EXPECT_TRUE(shows(list, "r31", "r39"));

  QScrollBar* bar = list->scrollBar();
  ASSERT_TRUE(waitFor([&] { return bar->isVisible(); }));
  bar->setSliderDown(true);
  bar->setSliderPosition(0);
  bar->setSliderDown(false);
  EXPECT_TRUE(shows(list, "r01", "r01"));
  // The widget never scrolled by itself: the page is the browse's.
  EXPECT_EQ(table->rowAt(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, BrowseOnScreenTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
