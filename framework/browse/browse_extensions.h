#pragma once
// What a browse asks of its optional companions: query by example, edit in
// place and the cell editors of edit in place. The browse holds them only
// through these interfaces, so that a browse without them needs none of
// their code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/core/any_ref.h"

class BrowseClass;
class PopupManager;

class BrowseQuery {
 public:
  virtual ~BrowseQuery() = default;

  // Override points, in slot order.
  // Shows the query window; true when the user applied a query.
  virtual bool Ask(std::uint8_t mode) = 0;
  virtual void Kill() = 0;

  // The filter text of the values the query holds now.
  virtual std::string BuildFilter() = 0;
  // Saved queries are offered in the browse's popup menu.
  virtual bool SavesQueries() const = 0;
  virtual void BuildSavedQueryItems(PopupManager& popup, std::int32_t queryControl) = 0;
  // A saved-query item of the popup was chosen: loads it; true when the
  // browse must run the query.
  virtual bool TakeSavedQueryChoice(PopupManager& popup) = 0;
  // Forgets the saved-query item chosen last.
  virtual void ClearLastChoice() = 0;
};

// Edits one request (1 insert, 2 change, 3 delete) in the browse's list
// itself, on the browse's window; answers the response (1 completed).
class BrowseInPlaceEditor {
 public:
  virtual ~BrowseInPlaceEditor() = default;
  virtual std::uint8_t EditRequest(BrowseClass& browse, std::uint8_t request) = 0;
};

// Makes the default in-place editor of a browse that has none; the edit in
// place module installs it. Unset, a browse without an update procedure
// cannot edit and answers every request as cancelled.
using InPlaceEditorFactory = std::function<std::unique_ptr<BrowseInPlaceEditor>()>;
void SetDefaultInPlaceEditor(InPlaceEditorFactory factory);
std::unique_ptr<BrowseInPlaceEditor> MakeDefaultInPlaceEditor();

// The editor of one column of a list edited in place: the entry control it
// lays over the cell and the value that control edits.
class CellEditor {
 public:
  CellEditor() = default;
  CellEditor(const CellEditor&) = delete;
  CellEditor& operator=(const CellEditor&) = delete;
  virtual ~CellEditor() = default;

  std::int32_t FEQ = 0;
  rt::AnyRef USEVAR;
  std::int32_t LISTBOXFEQ = 0;
  std::uint8_t READONLY = 0;
};

// An entry of a browse's list of column editors.
struct EditListEntry {
  std::int32_t FIELD = 0;  // column number
  std::uint8_t FREEUP = 0; // the browse owns CONTROL and frees it
  CellEditor* CONTROL = nullptr;
};
