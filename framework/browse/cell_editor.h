#pragma once
// The editor of one column of a list edited in place: an entry control that
// edits one value (the list queue's column) and lies over the column's cell
// of the selected row while the column is being edited. It alerts the keys
// that move between cells and end the row, and turns them into actions.
// Kill may run more than once; only the first destroys the control.
#include <cstdint>

#include "runtime/core/any_ref.h"

class CellEditor {
 public:
  // Results of TakeEvent.
  enum Action : std::uint8_t {
    ActionNone = 0,
    ActionNextColumn = 1,      // Tab
    ActionPreviousColumn = 2,  // Shift+Tab
    ActionComplete = 3,        // Enter
    ActionCancel = 4,          // Esc
    ActionNextRow = 5,         // Down
    ActionPreviousRow = 6,     // Up
  };

  CellEditor() = default;
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;
  virtual ~CellEditor() = default;

  // Override points, in slot order.
  virtual void CreateControl();
  virtual void Init(std::int32_t column, std::int32_t listControl, const rt::AnyRef& value);
  virtual void Kill();
  virtual void SetAlerts();
  virtual void SetReadOnly(std::uint8_t state);
  virtual std::uint8_t TakeEvent(int event);

  std::int32_t FEQ = 0;
  rt::AnyRef USEVAR;
  std::int32_t LISTBOXFEQ = 0;
  std::uint8_t READONLY = 0;
};
