// The screen's building blocks that need no running program: dialog units,
// the toolbar's icons, and the dialogs built from a request.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <set>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/qt/dialog_builders.h"
#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/toolbar_icons.h"

namespace rt::qt {
namespace {

// With a 6-pixel average width and 13-pixel height, x is du*6/4 and y is du*13/8, rounded half up.
// For the rect: 8*1.5=12, 20*13/8=32.5 gives 33, 143*1.5=214.5 gives 215, and 124*13/8=201.5 gives
// 202.
TEST(DialogUnits, QuarterCharacterAcrossAndEighthCharacterDown) {
  DialogUnits units(6, 13);
  EXPECT_EQ(units.toPixelsX(4), 6);
  EXPECT_EQ(units.toPixelsX(171), 257);  // 256.5 rounds up
  EXPECT_EQ(units.toPixelsY(8), 13);
  EXPECT_EQ(units.toPixelsY(188), 306);  // 305.5 rounds up
  EXPECT_EQ(units.toPixels(Rect{8, 20, 143, 124}), QRect(12, 33, 215, 202));
  // Back again, so that a window the user did not resize reports its size
  // unchanged.
  for (int du : {1, 9, 143, 171, 188})
    EXPECT_EQ(units.toUnitsX(units.toPixelsX(du)), du) << du;
}

TEST(DialogUnits, MeasuredFromTheDialogFont) {
  QFont small = dialogFont(FontDefinition{"MS Sans Serif", 8});
  QFont large = dialogFont(FontDefinition{"MS Sans Serif", 16});
  // Built from a font, the units follow that font's measured character size.
  DialogUnits a(small), b(large);
  EXPECT_GT(a.averageCharWidth(), 0);
  EXPECT_GT(b.averageCharWidth(), a.averageCharWidth());
  EXPECT_GT(b.toPixelsY(100), a.toPixelsY(100));
}

TEST(ToolbarIcons, EveryToolbarButtonHasItsOwnDrawing) {
  // The icon list holds 13 names.
  ASSERT_EQ(toolbarIconNames().size(), 13u);
  for (const std::string& name : toolbarIconNames()) {
    QIcon icon = toolbarIcon(name);
    ASSERT_FALSE(icon.isNull()) << name;
    QImage image = icon.pixmap(16, 16).toImage();
    // Drawn, not blank, and unlike every other button's icon.
    EXPECT_NE(image, QImage(16, 16, image.format())) << name;
    for (const std::string& other : toolbarIconNames())
      if (other != name) EXPECT_NE(image, toolbarIcon(other).pixmap(16, 16).toImage()) << name << " " << other;
  }
  // The lower-case "_ico" spelling also resolves, while an unknown name gives a null icon.
  EXPECT_FALSE(toolbarIcon("vcrfirst_ico").isNull());
  EXPECT_TRUE(toolbarIcon("NOSUCH.ICO").isNull());
}

TEST(DialogBuilders, MessageBoxHasTheAskedButtonsDefaultAndIcon) {
  screen::MessageRequest request;
  request.text = "Are you sure you want to delete the highlighted record?";
  request.title = "Confirm Delete";
  request.icon = std::string(IconQuestion);
  request.buttons = ButtonYes | ButtonNo | ButtonCancel;
  request.defaultButton = ButtonNo;
  std::unique_ptr<QMessageBox> box(makeMessageBox(request, nullptr));
  // Turning off delete-on-close leaves the unique_ptr as the only owner that deletes the box.
  box->setAttribute(Qt::WA_DeleteOnClose, false);
  EXPECT_EQ(box->windowTitle(), "Confirm Delete");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  // The built box is not modal by itself.
  EXPECT_EQ(box->windowModality(), Qt::NonModal);
  ASSERT_EQ(box->buttons().size(), 3);
  std::set<unsigned> values;
  for (QAbstractButton* button : box->buttons()) values.insert(messageButtonValue(button, 0));
  EXPECT_EQ(values, (std::set<unsigned>{ButtonYes, ButtonNo, ButtonCancel}));
  ASSERT_NE(box->defaultButton(), nullptr);
  // The box's default button maps back to the request's ButtonNo.
  EXPECT_EQ(messageButtonValue(box->defaultButton(), 0), ButtonNo);
  // Closed with its close box: Cancel, the least harmful answer.
  EXPECT_EQ(closedMessageAnswer(request), ButtonCancel);
  request.buttons = ButtonOk;
  request.defaultButton = ButtonOk;
  // With OK as the only button, closing the box answers OK.
  EXPECT_EQ(closedMessageAnswer(request), ButtonOk);
}

TEST(DialogBuilders, PopupMenuKeepsSubmenusDisabledAndCheckedItems) {
  // Numbers go in order across submenus, while separators and submenu titles get none: Insert 1,
  // Change 2, Sorted 3, Save 4, Restore 5, Help 6. ~ disables an item and + makes it checkable and
  // checked.
  std::unique_ptr<QMenu> menu(
      makePopupMenu(parseMenuText("&Insert|~&Change|-|+Sorted|&Query{Save|Restore}|&Help"), nullptr));
  QList<QAction*> top = menu->actions();
  ASSERT_EQ(top.size(), 6);
  EXPECT_EQ(top[0]->text(), "&Insert");
  EXPECT_EQ(top[0]->data().toInt(), 1);
  EXPECT_FALSE(top[1]->isEnabled());
  EXPECT_TRUE(top[2]->isSeparator());
  EXPECT_TRUE(top[3]->isCheckable());
  EXPECT_TRUE(top[3]->isChecked());
  ASSERT_NE(top[4]->menu(), nullptr);
  EXPECT_EQ(top[4]->text(), "&Query");
  QList<QAction*> sub = top[4]->menu()->actions();
  ASSERT_EQ(sub.size(), 2);
  EXPECT_EQ(sub[1]->text(), "Restore");
  EXPECT_EQ(sub[1]->data().toInt(), 5);
  EXPECT_EQ(top[5]->data().toInt(), 6);
}

}  // namespace
}  // namespace rt::qt
