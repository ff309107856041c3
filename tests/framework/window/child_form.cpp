/*
 * Builds the child form's window layout and runs its set-up and tear-down over the family child
 * table. Init sets up the window manager from the options before PrepareRequest, and only if that
 * succeeds creates and opens the window, then attaches the toolbar client. Kill undoes this,
 * closing the relations only when Init got as far as opening them.
 */
#include "child_form.h"

namespace fwtest {

rt::WindowDefinition ChildForm::definition() {
  auto entry = [](int number, const char* picture, rt::AnyRef use, int y) {
    rt::ControlDefinition c;
    c.number = number;
    c.type = rt::ControlType::Entry;
    c.picture = picture;
    c.use = use;
    c.position = {61, y, 64, 10};
    return c;
  };
  auto button = [](int number, const char* text, int x) {
    rt::ControlDefinition c;
    c.number = number;
    c.type = rt::ControlType::Button;
    c.text = text;
    c.position = {x, 120, 45, 14};
    return c;
  };
  rt::WindowDefinition d;
  d.title = "Child form";
  d.position = {rt::DefaultPosition, rt::DefaultPosition, 169, 138};
  d.controls = {entry(NameEntry, "@s10", field(family_.childRecord, "CHD:NAME"), 20),
                entry(CodeEntry, "@n-14", field(family_.childRecord, "CHD:CODE"), 34),
                button(OkButton, "OK", 12), button(CancelButton, "Cancel", 61), button(HelpButton, "Help", 110)};
  for (int n = TbFirst; n <= TbLast; ++n) {
    rt::ControlDefinition b;
    b.number = n;
    b.type = rt::ControlType::Button;
    // Toolbar buttons sit side by side, each 16 wide, from x 4: the first at 4, the next at 20.
    b.position = {4 + 16 * (n - TbFirst), 2, 16, 14};
    d.toolbar.push_back(b);
  }
  return d;
}

ErrorLevel ChildForm::Init() {
  // REQUEST is set before the base Init runs.
  REQUEST = options_.request;
  if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
  FIRSTFIELD = NameEntry;
  VCRREQUEST = &navigation;
  ERRORS = &errors_;
  if (options_.toolbar) SetToolbar(toolbar_);
  AddUpdateFile(family_.child);
  HISTORYKEY = PreviousValueKey;
  AddHistoryFile(family_.childRecord, history_);
  AddHistoryField(NameEntry, 3);
  AddCloseButton(CancelButton, RequestCancelled);
  family_.childRelations.Open(false);
  filesOpened_ = true;
  PRIMARY = &family_.childRelations;
  OKCONTROL = OkButton;
  // A negative option leaves the action as the base class set it; any other value is narrowed to a
  // byte.
  if (options_.cancelAction >= 0) CANCELACTION = static_cast<std::uint8_t>(options_.cancelAction);
  if (options_.insertAction >= 0) INSERTACTION = static_cast<std::uint8_t>(options_.insertAction);
  if (options_.deleteAction >= 0) DELETEACTION = static_cast<std::uint8_t>(options_.deleteAction);
  // When the request is not prepared, the window is never built and windowOpened stays false.
  if (PrepareRequest() != LevelSilent) return LevelInform;
  window_ = std::make_unique<rt::Window>(definition());
  window_->open();
  windowOpened = true;
  OPENED = 1;
  if (options_.toolbar) {
    client_.HELPBUTTON = HelpButton;
    AddFormTarget(client_);
  }
  RegisterAlertKeys();
  return LevelSilent;
}

ErrorLevel ChildForm::Kill() {
  if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
  // Relations are closed only if Init opened them, since Init can return before that point.
  if (filesOpened_) family_.childRelations.Close(false);
  window_.reset();
  return LevelSilent;
}

}  // namespace fwtest
