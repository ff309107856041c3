#pragma once
// What a browse asks of its optional companions: query by example, edit in
// place and the cell editors of edit in place. The browse holds them only
// through these interfaces, so that a browse without them needs none of
// their code.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

class ErrorManager;
class FieldPairs;
struct EditListEntry;

// What a browse hands its in-place editor: its action bytes, itself, its
// column editors and columns, its list control, the window's error manager
// and the window's navigation request. The editor keeps the references,
// so that a change of an action byte between runs takes effect.
struct InPlaceLinks {
  std::uint8_t* ARROW = nullptr;
  std::uint8_t* ENTER = nullptr;
  std::uint8_t* FOCUSLOSS = nullptr;
  std::uint8_t* TAB = nullptr;
  BrowseClass* BC = nullptr;
  std::vector<EditListEntry>* EQ = nullptr;
  FieldPairs* FIELDS = nullptr;
  std::int32_t LISTCONTROL = 0;
  ErrorManager* ERRORS = nullptr;
  std::int32_t* VCRREQUEST = nullptr;
};

// Edits one request (1 insert, 2 change, 3 delete) in the browse's list
// itself, on the browse's window; answers the response (1 completed).
class BrowseInPlaceEditor {
 public:
  virtual ~BrowseInPlaceEditor() = default;
  virtual void Attach(const InPlaceLinks& links) = 0;
  virtual std::uint8_t EditRequest(std::uint8_t request) = 0;
};

// Makes the default in-place editor of a browse that has none; the edit in
// place module installs it. Unset, a browse without an update procedure
// cannot edit and answers every request as cancelled.
using InPlaceEditorFactory = std::function<std::unique_ptr<BrowseInPlaceEditor>()>;
void SetDefaultInPlaceEditor(InPlaceEditorFactory factory);
std::unique_ptr<BrowseInPlaceEditor> MakeDefaultInPlaceEditor();

// The editor of one column of a list edited in place. The full class, with
// the entry control it lays over the cell, is the edit in place module's.
class CellEditor;

// An entry of a browse's list of column editors.
struct EditListEntry {
  std::int32_t FIELD = 0;  // column number
  std::uint8_t FREEUP = 0; // the browse owns CONTROL and frees it
  CellEditor* CONTROL = nullptr;
};
