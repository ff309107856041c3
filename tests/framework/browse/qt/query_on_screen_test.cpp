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
#include "tests/framework/browse/qt/item_screen_test.h"

namespace fwtest {
namespace {

// Four names, two of them sharing the prefix "Sm", so a prefix query visibly narrows the list to
// two rows.
class QueryOnScreenTest : public ItemScreenTest {
 protected:
  void SetUp() override {
    setUpWith({{"Smith", 1}, {"Jones", 2}, {"Smyth", 3}, {"Brown", 4}});
    // The base returns before initialising errors_ when the backend is skipped or failed, so the
    // query must not be set up then.
    if (IsSkipped() || HasFatalFailure()) return;
    // Init comes after setUpWith because it takes errors_, which setUpWith initialises; no
    // settings manager is passed here.
    query_.Init(errors_, "Items", nullptr);
    // The order of AddItem numbers the columns: Name is 1 and Number is 2, which Caption(2) and
    // ValueEntry(1) below rely on.
    query_.AddItem("ITM:NAME", "Name", "@s20");
    query_.AddItem("ITM:NUM", "Number", "@n6");
  }

  QueryByExample query_;
};

TEST_P(QueryOnScreenTest, TheQueryButtonOpensTheWindowWhoseValuesRestrictTheList) {
  ItemBrowseOptions options;
  options.query = &query_;
  startBrowse(options);
  rt::qt::WindowView* browse = view("Items");
  ASSERT_NE(browse, nullptr);
  rt::qt::ListBox* list = itemList(browse);
  ASSERT_NE(list, nullptr);
  // Row 4 is the last of the four, so all rows are loaded before the query narrows them.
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

  // Apply closes the query window, so its title stops being found.
  EXPECT_TRUE(waitFor([&] { return screen_->controller().viewByTitle(QueryWindow::Title) == nullptr; }));
  EXPECT_TRUE(waitFor([&] {
    // "Sm*" keeps Smith and Smyth in table order, and the third row is left empty.
    return list->cellText(1, 1) == "Smith" && list->cellText(2, 1) == "Smyth" && list->cellText(3, 1).isEmpty();
  }));
  // A typed prefix of two characters becomes a comparison of the column's first two characters.
  EXPECT_EQ(query_.BuildFilter(), "SUB(ITM:NAME,1,2) = 'Sm'");
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryOnScreenTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
