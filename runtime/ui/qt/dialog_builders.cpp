/*
 * Turns a runtime message request into a non-modal Qt message box, and a list of menu entries into
 * a nested popup menu. Each message-box button is tagged with its runtime value in a dynamic
 * property, and messageButtonValue reads that value back. closedMessageAnswer gives the answer
 * when the box closes without a button. Popup items are added in order; each entry's depth decides
 * which submenu it goes into, and each item's data holds its selection number.
 */
#include "runtime/ui/qt/dialog_builders.h"

#include <QMenu>
#include <QPushButton>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/qt/text.h"
#include "runtime/ui/qt/toolbar_icons.h"

namespace rt::qt {
namespace {

// The dynamic property set on each button by makeMessageBox and read by messageButtonValue; both
// must use this same name.
const char* const kButtonValue = "tarskButton";

// Any icon string other than these four gives a box with no icon.
QMessageBox::Icon iconOf(const std::string& icon) {
  if (icon == IconInformation) return QMessageBox::Information;
  if (icon == IconWarning) return QMessageBox::Warning;
  if (icon == IconQuestion) return QMessageBox::Question;
  if (icon == IconHand) return QMessageBox::Critical;
  return QMessageBox::NoIcon;
}

struct ButtonKind {
  MessageButton value;
  QMessageBox::StandardButton standard;
};

// makeMessageBox walks this table in order, so a request bit without a row here adds no button.
constexpr ButtonKind kButtons[] = {
    {ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},
    {ButtonNo, QMessageBox::No},         {ButtonAbort, QMessageBox::Abort},
    {ButtonRetry, QMessageBox::Retry},   {ButtonIgnore, QMessageBox::Ignore},
    {ButtonCancel, QMessageBox::Cancel},
};

}  // namespace

QMessageBox* makeMessageBox(const screen::MessageRequest& request, QWidget* parent) {
  auto* box = new QMessageBox(parent);
  box->setWindowModality(Qt::NonModal);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(toQt(request.title));
  box->setText(toQt(request.text));
  box->setIcon(iconOf(request.icon));
  // A request with no button bits still gets an OK button, so the box can always be answered.
  unsigned buttons = request.buttons != 0 ? request.buttons : ButtonOk;
  for (const ButtonKind& kind : kButtons) {
    if (!(buttons & kind.value)) continue;
    QPushButton* button = box->addButton(kind.standard);
    button->setProperty(kButtonValue, static_cast<unsigned>(kind.value));
    // A default button that is not among the requested bits matches no added button, and the box
    // keeps Qt's own default.
    if (request.defaultButton == kind.value) box->setDefaultButton(button);
  }
  return box;
}

unsigned messageButtonValue(const QAbstractButton* button, unsigned fallback) {
  if (!button) return fallback;
  QVariant value = button->property(kButtonValue);
  return value.isValid() ? value.toUInt() : fallback;
}

unsigned closedMessageAnswer(const screen::MessageRequest& request) {
  if (request.buttons & ButtonCancel) return ButtonCancel;
  if (request.buttons & ButtonNo) return ButtonNo;
  // With neither Cancel nor No, a zero default falls back to OK, which matches the OK button
  // makeMessageBox adds when no bits are set.
  return request.defaultButton != 0 ? request.defaultButton : ButtonOk;
}

QMenu* makePopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent) {
  auto* top = new QMenu(parent);
  // menus[d - 1] receives the entries of depth d.
  std::vector<QMenu*> menus{top};
  QAction* last = nullptr;
  for (const MenuEntry& entry : entries) {
    // Depths below 1 count as the top level.
    int depth = std::max(1, entry.depth);
    // An entry one level deeper opens a submenu under the item before it.
    while (static_cast<int>(menus.size()) < depth) {
      QMenu* parentMenu = menus.back();
      // If no plain item comes before the submenu (the first entry, right after a separator, or
      // the second level of a jump of two depths), the submenu gets an empty title.
      QString title = last ? last->text() : QString();
      QMenu* sub = parentMenu->addMenu(title);
      if (last) {
        sub->menuAction()->setEnabled(last->isEnabled());
        // The plain item just added becomes the submenu's title: its text and enabled state move
        // to the submenu's action, and the item itself is removed and deleted. For depths 1,2,2,1
        // with entries A,B,C,D, A becomes a submenu holding B and C, and D goes back to the top
        // menu.
        parentMenu->removeAction(last);
        delete last;
        last = nullptr;
      }
      menus.push_back(sub);
    }
    // Shrinking drops the deeper menus when the depth goes back up, so a later deeper entry opens
    // a new submenu rather than reusing an old one.
    menus.resize(static_cast<std::size_t>(depth));
    QMenu* menu = menus.back();
    if (entry.separator) {
      menu->addSeparator();
      last = nullptr;
      continue;
    }
    QAction* action = menu->addAction(toQt(entry.text));
    action->setEnabled(!entry.disabled);
    // A check of 1 means checked, any other nonzero value means checkable but unchecked, and 0
    // means not checkable.
    if (entry.check != 0) {
      action->setCheckable(true);
      action->setChecked(entry.check == 1);
    }
    if (!entry.icon.empty()) action->setIcon(toolbarIcon(entry.icon));
    action->setData(entry.selection);
    last = action;
  }
  return top;
}

}  // namespace rt::qt
