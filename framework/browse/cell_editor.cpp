#include "framework/browse/cell_editor.h"

#include "runtime/ui/control_definitions.h"
#include "runtime/ui/event.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/window.h"

namespace {

// The alert slots of the editor's keys, in the order of their actions.
constexpr int EditorKeys[] = {rt::key::Tab, rt::key::ShiftTab, rt::key::Enter,
                              rt::key::Esc, rt::key::Down,     rt::key::Up};

}  // namespace

void CellEditor::CreateControl() {
  rt::Window* w = rt::topWindow();
  if (!w) return;
  // Hidden until the list lays it over a cell.
  rt::ControlDefinition entry = rt::controls::entry(0, "@s255", {0, 0, 0, 0});
  entry.flags |= rt::FlagHidden;
  FEQ = w->create(entry);
}

void CellEditor::Init(std::int32_t column, std::int32_t listControl, const rt::AnyRef& value) {
  LISTBOXFEQ = listControl;
  CreateControl();
  USEVAR = value;
  rt::Window* w = rt::topWindow();
  if (!w || FEQ == 0) return;
  w->set(FEQ, rt::prop::Text, w->get(listControl, {rt::prop::ColumnPicture, column}));
  w->bind(FEQ, value);
  SetAlerts();
}

void CellEditor::Kill() {
  // The number is cleared with the control, so that a second Kill (after a
  // run that made no editors) does nothing.
  if (FEQ != 0)
    if (rt::Window* w = rt::topWindow()) w->destroy(FEQ);
  FEQ = 0;
  USEVAR = rt::AnyRef();
}

void CellEditor::SetAlerts() {
  rt::Window* w = rt::topWindow();
  if (!w || FEQ == 0) return;
  int slot = 1;
  for (int key : EditorKeys) w->set(FEQ, {rt::prop::Alert, slot++}, key);
}

void CellEditor::SetReadOnly(std::uint8_t state) {
  READONLY = state;
  if (rt::Window* w = rt::topWindow(); w && FEQ != 0) w->set(FEQ, rt::prop::ReadOnly, state ? 1 : 0);
}

std::uint8_t CellEditor::TakeEvent(int event) {
  if (event != rt::event::AlertKey) return ActionNone;
  switch (rt::keyCode()) {
    case rt::key::Tab: return ActionNextColumn;
    case rt::key::ShiftTab: return ActionPreviousColumn;
    case rt::key::Enter: return ActionComplete;
    case rt::key::Esc: return ActionCancel;
    case rt::key::Down: return ActionNextRow;
    case rt::key::Up: return ActionPreviousRow;
    default: return ActionNone;
  }
}
