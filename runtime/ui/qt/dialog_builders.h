#pragma once
// Builds the Qt dialogs a 4GL thread asks for: a message box with the
// runtime's icon, buttons and default button, and a popup menu from the
// entries of a menu string. Each button or item carries the value the
// runtime expects back.
#include <QMessageBox>

#include "runtime/ui/screen.h"

class QMenu;

namespace rt::qt {

// The box is not application-modal: the screen itself keeps the asking
// thread's windows from taking input while it is open.
QMessageBox* makeMessageBox(const screen::MessageRequest& request, QWidget* parent);

// The runtime's value of a button of a box made by makeMessageBox, or
// `fallback` when the box was closed without one.
unsigned messageButtonValue(const QAbstractButton* button, unsigned fallback);

// The answer when the box is closed without a button: Cancel, else No,
// else the default button.
unsigned closedMessageAnswer(const screen::MessageRequest& request);

// Each choosable item's data is its selection number.
QMenu* makePopupMenu(const std::vector<MenuEntry>& entries, QWidget* parent);

}  // namespace rt::qt
