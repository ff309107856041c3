#include "framework/browse/edit_in_place_manager.h"

#include <algorithm>

#include "framework/browse/browse_class.h"
#include "framework/browse/cell_editor.h"
#include "framework/data/field_pairs.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_constants.h"
#include "runtime/core/queue.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/window.h"

namespace {

constexpr int DoubleClickSlot = 252;
constexpr unsigned YesNoCancel = rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel;  // 70
// The system colour of grey (disabled) text.
constexpr std::int32_t GreyText = static_cast<std::int32_t>(0x80000011u);
constexpr std::int32_t ScrollDownRequest = 2008, ScrollUpRequest = 2009;
constexpr std::uint8_t KeepColumn = 16, NextRecord = 8;

}  // namespace

EditInPlaceManager::~EditInPlaceManager() = default;

void EditInPlaceModule(int closing) {
  if (closing)
    SetDefaultInPlaceEditor(nullptr);
  else
    SetDefaultInPlaceEditor([] { return std::make_unique<EditInPlaceManager>(); });
}

// --- Wiring

void EditInPlaceManager::Attach(const InPlaceLinks& links) {
  ARROW = links.ARROW;
  ENTER = links.ENTER;
  FOCUSLOSS = links.FOCUSLOSS;
  TAB = links.TAB;
  BC = links.BC;
  EQ = links.EQ;
  FIELDS = links.FIELDS;
  LISTCONTROL = links.LISTCONTROL;
  ERRORS = links.ERRORS;
  VCRREQUEST = links.VCRREQUEST;
}

std::uint8_t EditInPlaceManager::EditRequest(std::uint8_t request) {
  REQ = request;
  return Run();
}

void EditInPlaceManager::AddEditor(CellEditor* editor, std::int32_t column, bool owned) {
  if (!EQ) return;
  auto at = std::upper_bound(EQ->begin(), EQ->end(), column,
                             [](std::int32_t c, const EditListEntry& e) { return c < e.FIELD; });
  EQ->insert(at, EditListEntry{column, static_cast<std::uint8_t>(owned ? 1 : 0), editor});
}

EditListEntry* EditInPlaceManager::EntryFor(std::int32_t column) {
  if (!EQ) return nullptr;
  for (EditListEntry& entry : *EQ)
    if (entry.FIELD == column) return &entry;
  return nullptr;
}

std::int32_t EditInPlaceManager::ListChoice() const {
  rt::Window* w = window();
  return w ? static_cast<std::int32_t>(w->get(LISTCONTROL, rt::prop::Selected).toInteger()) : 0;
}

void EditInPlaceManager::SetListAlert(int slot, int key) {
  if (rt::Window* w = window()) w->set(LISTCONTROL, {rt::prop::Alert, slot}, key);
}

bool EditInPlaceManager::AnyColumnEditable() {
  rt::Window* w = window();
  if (!w) return false;
  for (std::int32_t c = 1; !w->get(LISTCONTROL, {rt::prop::ColumnFormat, c}).toText().empty(); ++c) {
    const EditListEntry* entry = EntryFor(c);
    // A column without an entry gets a default editor when it has a value.
    if (entry ? entry->CONTROL != nullptr : static_cast<std::size_t>(c) <= FIELDS->Count()) return true;
  }
  return false;
}

// --- A run

ErrorLevel EditInPlaceManager::Init() {
  RESPONSE = 0;
  AGAIN = 0;
  REPOST = 0;
  REPOSTFIELD = 0;
  LASTCOLUMN = 0;
  insertedRow_ = 0;
  resizeKept_ = false;
  rt::Window* w = window();
  if (!w || !BC || !FIELDS) return LevelInform;
  RelationManager& primary = *BC->PRIMARY;
  rt::Queue& queue = *BC->LISTQUEUE;
  BC->CURRENTCHOICE = ListChoice();
  if (REQ == DeleteRecord) {
    RESPONSE = primary.Delete(true) == LevelSilent ? RequestCompleted : RequestCancelled;
    return LevelFatal;
  }
  // Without a column to edit the row could be neither changed nor left; the
  // user learns why before anything is primed or stored.
  if (!AnyColumnEditable()) {
    rt::message("No column of this list can be edited.", "Edit in place", rt::IconWarning, rt::ButtonOk,
                rt::ButtonOk);
    RESPONSE = RequestCancelled;
    return LevelInform;
  }
  if (REQ == InsertRecord) {
    const auto rows = static_cast<std::int32_t>(queue.count());
    std::int32_t at = 1;
    if (rows > 0) {
      if (INSERT == InsertAtEnd) BC->ScrollToEnd(rt::event::ScrollBottom);
      BC->PrimeRecord(false);
      primary.SaveLinkingFields();
      std::int32_t selected = std::clamp(BC->CURRENTCHOICE, 1, static_cast<std::int32_t>(queue.count()));
      const auto shown = static_cast<std::int32_t>(queue.count());
      if (shown >= BC->LASTITEMS) {
        if (selected == shown) {
          queue.get(1);
          --selected;
        } else {
          queue.get(static_cast<std::size_t>(shown));
        }
        queue.remove();
      }
      at = INSERT == InsertBefore ? std::max(selected, 1) : selected + 1;
    } else {
      BC->PrimeRecord(false);
      primary.SaveLinkingFields();
    }
    BC->CopyToRow();
    // The new row has no record yet: a reload must not take it for one.
    BC->VIEWPOSITION.set(rt::Value(std::string()));
    queue.add(static_cast<std::size_t>(at));
    insertedRow_ = at;
    BC->CURRENTCHOICE = at;
    w->display(LISTCONTROL);
    w->set(LISTCONTROL, rt::prop::Selected, at);
    COLUMN = 1;
  } else {
    primary.SaveLinkingFields();
    // The row starts as the record was just read: a row still holding what
    // the page read before another station's change would be taken for an
    // edit and written back over that change.
    if (BC->ShowRereadRecord()) w->display(LISTCONTROL);
    if (rt::keyCode() == rt::key::MouseLeft2)
      COLUMN = static_cast<std::int32_t>(w->get(LISTCONTROL, rt::prop::MouseDownColumn).toInteger());
  }
  if (BC->CURRENTCHOICE >= 1 && static_cast<std::size_t>(BC->CURRENTCHOICE) <= queue.count())
    queue.get(static_cast<std::size_t>(BC->CURRENTCHOICE));
  SetListAlert(DoubleClickSlot, 0);
  if (COLUMN == 0) COLUMN = 1;
  LASTCOLUMN = 0;
  REPOST = 0;
  REPOSTFIELD = 0;
  CreateEditors();
  ShowCellEditor();
  return LevelSilent;
}

ErrorLevel EditInPlaceManager::Kill() {
  rt::Window* w = window();
  if (REQ == InsertRecord && RESPONSE != RequestCompleted && insertedRow_ != 0) {
    // The loop ended with the new row still unsaved (the window closes while
    // the user kept the row): it goes, and so does its server number.
    if (static_cast<std::size_t>(insertedRow_) <= BC->LISTQUEUE->count()) {
      BC->LISTQUEUE->get(static_cast<std::size_t>(insertedRow_));
      BC->LISTQUEUE->remove();
    }
    insertedRow_ = 0;
    BC->PRIMARY->CancelAutoInc();
  }
  if (LASTCOLUMN != 0 && w) w->set(LISTCONTROL, {rt::prop::Edit, COLUMN}, 0);
  LASTCOLUMN = 0;
  std::uint8_t request = REQ;
  std::uint8_t response = RESPONSE ? RESPONSE : RequestCancelled;
  RESPONSE = response;
  BC->AfterAsk(request, response);
  if (EQ) {
    for (EditListEntry& entry : *EQ) {
      if (entry.CONTROL)
        entry.CONTROL->Kill();
      else if (w)
        w->set(LISTCONTROL, {rt::prop::ColumnTextColor, entry.FIELD}, -1);
    }
  }
  SetListAlert(DoubleClickSlot, rt::key::MouseLeft2);
  if (resizeKept_) {
    PostToWindow(rt::event::Resized, 0);
    resizeKept_ = false;
  }
  if (REPOST != 0) {
    PostToWindow(REPOST, REPOSTFIELD);
    REPOST = 0;
  }
  return WindowManager::Kill();
}

// --- Editors

void EditInPlaceManager::CreateEditors() {
  rt::Window* w = window();
  if (!w || !EQ) return;
  for (std::int32_t c = 1; !w->get(LISTCONTROL, {rt::prop::ColumnFormat, c}).toText().empty(); ++c) {
    const bool hasValue = static_cast<std::size_t>(c) <= FIELDS->Count();
    if (!EntryFor(c) && hasValue) AddEditor(new CellEditor, c, true);
    EditListEntry* entry = EntryFor(c);
    if (entry && entry->CONTROL && hasValue)
      entry->CONTROL->Init(c, LISTCONTROL, (*FIELDS->LIST)[static_cast<std::size_t>(c - 1)].RIGHT);
    else
      w->set(LISTCONTROL, {rt::prop::ColumnTextColor, c}, GreyText);
  }
}

bool EditInPlaceManager::HasEditor() {
  const EditListEntry* entry = EntryFor(COLUMN);
  return entry && entry->CONTROL && entry->CONTROL->FEQ != 0;
}

bool EditInPlaceManager::FindEditableColumn() {
  std::int32_t highest = 0;
  if (EQ)
    for (const EditListEntry& entry : *EQ) highest = std::max(highest, entry.FIELD);
  bool found = false;
  // Forwards to the highest column and back, or backwards to column 1 and
  // forwards again: twice over every column finds any editor there is.
  for (std::int32_t step = 0; step <= 2 * highest + 2; ++step) {
    if (HasEditor()) {
      found = true;
      break;
    }
    if (SEEKFORWARD) {
      if (COLUMN >= highest) {
        SEEKFORWARD = 0;
        --COLUMN;
      } else {
        ++COLUMN;
      }
    } else if (COLUMN <= 1) {
      SEEKFORWARD = 1;
      ++COLUMN;
    } else {
      --COLUMN;
    }
  }
  SEEKFORWARD = 0;
  return found;
}

void EditInPlaceManager::ShowCellEditor() {
  rt::setKeyCode(0);
  if (!FindEditableColumn()) return;
  if (COLUMN == LASTCOLUMN) return;
  rt::Window* w = window();
  if (!w) return;
  CellEditor& editor = *EntryFor(COLUMN)->CONTROL;
  w->display(editor.FEQ);
  w->set(LISTCONTROL, {rt::prop::Edit, COLUMN}, editor.FEQ);
  w->select(editor.FEQ);
  LASTCOLUMN = static_cast<std::uint8_t>(COLUMN);
}

void EditInPlaceManager::CloseCellEditor() {
  if (LASTCOLUMN == 0) return;
  if (rt::Window* w = window()) {
    w->update();
    // The queue's buffer still holds the edited row: Init read it and
    // nothing reads another row while editing.
    BC->LISTQUEUE->put();
    w->set(LISTCONTROL, {rt::prop::Edit, COLUMN}, 0);
    w->display(LISTCONTROL);
  }
  LASTCOLUMN = 0;
}

// --- Actions

unsigned EditInPlaceManager::DecisionOf(const std::uint8_t* action, bool zeroSaves) {
  if (!action) return SaveRow;
  switch (*action & 7) {
    case 1: return SaveRow;
    case 2: return DiscardRow;
    case 0: return zeroSaves ? SaveRow : AskUser;
    default: return AskUser;
  }
}

void EditInPlaceManager::Navigate(std::int32_t request) {
  if (VCRREQUEST) *VCRREQUEST = request;
}

void EditInPlaceManager::TakeAction(std::uint8_t action) {
  switch (action) {
    case CellEditor::ActionNextColumn: {
      CloseCellEditor();
      const std::int32_t column = COLUMN;
      ++COLUMN;
      SEEKFORWARD = 1;
      FindEditableColumn();
      if (COLUMN != column) {
        ShowCellEditor();
        break;
      }
      CompleteRow(DecisionOf(TAB, false));
      if (TAB && (*TAB & NextRecord) && !AGAIN) Navigate(ScrollDownRequest);
      break;
    }
    case CellEditor::ActionPreviousColumn:
      if (COLUMN > 1) {
        CloseCellEditor();
        --COLUMN;
        ShowCellEditor();
      }
      break;
    case CellEditor::ActionComplete:
      CompleteRow(DecisionOf(ENTER, true));
      if (ENTER && (*ENTER & NextRecord) && !AGAIN) Navigate(ScrollDownRequest);
      break;
    case CellEditor::ActionCancel: CompleteRow(DiscardRow); break;
    case CellEditor::ActionNextRow:
    case CellEditor::ActionPreviousRow: {
      const std::int32_t column = COLUMN;
      CompleteRow(DecisionOf(ARROW, true));
      if (ARROW && (*ARROW & NextRecord) && !AGAIN)
        Navigate(action == CellEditor::ActionNextRow ? ScrollDownRequest : ScrollUpRequest);
      if (ARROW && (*ARROW & KeepColumn) && !AGAIN) COLUMN = column;
      break;
    }
    default: break;
  }
}

void EditInPlaceManager::CompleteRow(unsigned decision) {
  AGAIN = 0;
  CloseCellEditor();
  if (FIELDS->Equal())
    decision = DiscardRow;
  else if (decision == AskUser)
    decision = ERRORS ? ERRORS->Prompt(ErrSaveChanges, YesNoCancel, rt::ButtonYes) : SaveRow;
  RESPONSE = RequestCancelled;
  FileManager& file = *BC->PRIMARY->ME;
  switch (decision) {
    case CancelCompletion: AGAIN = 1; break;
    case DiscardRow:
      if (REQ == InsertRecord) {
        if (insertedRow_ != 0 && static_cast<std::size_t>(insertedRow_) <= BC->LISTQUEUE->count()) {
          BC->LISTQUEUE->get(static_cast<std::size_t>(insertedRow_));
          BC->LISTQUEUE->remove();
        }
        insertedRow_ = 0;
        if (INSERT != InsertBefore && BC->CURRENTCHOICE != 0) --BC->CURRENTCHOICE;
        BC->PRIMARY->CancelAutoInc();
      }
      break;
    case SaveRow:
    default: {
      std::int32_t saved = file.SaveBuffer();
      BC->CopyFromRow();
      const ErrorLevel level = REQ == InsertRecord ? file.Insert() : BC->PRIMARY->Update(false);
      if (level != LevelSilent) {
        AGAIN = 1;
      } else {
        RESPONSE = RequestCompleted;
        insertedRow_ = 0;
      }
      // Another station's change: the file has read its version, which the
      // row now shows (the user's typing goes, as in a form); only what is
      // changed from there is saved. Any other failure keeps the typing.
      const bool changedElsewhere =
          AGAIN && REQ != InsertRecord && file.SelectThread().LASTERROR == ErrChangedElsewhere;
      file.RestoreBuffer(saved, AGAIN != 0 && !changedElsewhere);
      if (changedElsewhere) ShowRecordInRow();
      BC->VIEW->flush();
      break;
    }
  }
  COLUMN = 1;
  if (AGAIN) {
    // The edited row is the one to go on with, whatever was read meanwhile.
    if (BC->CURRENTCHOICE >= 1 && static_cast<std::size_t>(BC->CURRENTCHOICE) <= BC->LISTQUEUE->count())
      BC->LISTQUEUE->get(static_cast<std::size_t>(BC->CURRENTCHOICE));
    ShowCellEditor();
  }
}

void EditInPlaceManager::ShowRecordInRow() {
  if (BC->CURRENTCHOICE < 1 || static_cast<std::size_t>(BC->CURRENTCHOICE) > BC->LISTQUEUE->count()) return;
  BC->LISTQUEUE->get(static_cast<std::size_t>(BC->CURRENTCHOICE));
  FIELDS->AssignLeftToRight();
  BC->LISTQUEUE->put();
  rt::Window* w = window();
  if (!w) return;
  w->display(LISTCONTROL);
  // Every editor shows its new value: completing the row writes all of
  // them back, the hidden ones too.
  if (EQ)
    for (const EditListEntry& entry : *EQ)
      if (entry.CONTROL && entry.CONTROL->FEQ != 0) w->display(entry.CONTROL->FEQ);
}

void EditInPlaceManager::TakeFocusLoss() { CompleteRow(DecisionOf(FOCUSLOSS, true)); }

// --- Events

ErrorLevel EditInPlaceManager::OnEvent() {
  const rt::Event& e = rt::currentEvent();
  if (e.control == 0 &&
      (e.number == rt::event::CloseWindow || e.number == rt::event::CloseDown || e.number == rt::event::Resized)) {
    TakeFocusLoss();
    if (AGAIN) {
      // The user kept the row (Cancel) or its save failed: editing goes on
      // with what was typed, as a form stays open. A closing is dropped; a
      // new size is taken when the row is done.
      if (e.number == rt::event::Resized) resizeKept_ = true;
      return LevelInform;
    }
    REPOST = e.number;
    REPOSTFIELD = 0;
    return LevelFatal;
  }
  if (e.control == 0 &&
      (e.number == rt::event::Moved || e.number == rt::event::Maximized || e.number == rt::event::Restored))
    return LevelInform;
  AGAIN = 1;
  const ErrorLevel result = WindowManager::OnEvent();
  if (result != LevelSilent) return result;
  return AGAIN ? LevelSilent : LevelFatal;
}

ErrorLevel EditInPlaceManager::OnFieldEvent() {
  const int event = rt::eventNumber();
  const std::int32_t control = rt::eventControl();
  if (control == LISTCONTROL) return LevelSilent;
  CellEditor* editor = nullptr;
  if (EditListEntry* current = EntryFor(COLUMN); current && current->CONTROL && current->CONTROL->FEQ == control)
    editor = current->CONTROL;
  if (!editor && EQ)
    for (EditListEntry& entry : *EQ)
      if (entry.CONTROL && entry.CONTROL->FEQ == control) editor = entry.CONTROL;
  if (editor) {
    TakeAction(editor->TakeEvent(event));
    return LevelSilent;
  }
  rt::Window* w = window();
  const bool buttonFocus = event == rt::event::Selected && w &&
                           w->get(control, rt::prop::Type).toInteger() == static_cast<int>(rt::ControlType::Button);
  if (!buttonFocus) {
    REPOST = event;
    REPOSTFIELD = control;
    TakeFocusLoss();
    // Kept in edit: the event that would have left the row is dropped, not
    // delivered later when the row is done.
    if (AGAIN) REPOST = REPOSTFIELD = 0;
  }
  return LevelSilent;
}

ErrorLevel EditInPlaceManager::OnNewSelection() {
  if (rt::eventControl() != LISTCONTROL) return LevelSilent;
  const std::int32_t choice = ListChoice();
  if (choice == BC->CURRENTCHOICE) {
    if (rt::keyCode() == rt::key::MouseLeft) {
      CloseCellEditor();
      if (rt::Window* w = window())
        COLUMN = static_cast<std::int32_t>(w->get(LISTCONTROL, rt::prop::MouseDownColumn).toInteger());
      ShowCellEditor();
    }
    return LevelSilent;
  }
  const std::int32_t insertedAt = insertedRow_;
  TakeFocusLoss();
  if (AGAIN) {
    if (rt::Window* w = window()) w->set(LISTCONTROL, rt::prop::Selected, BC->CURRENTCHOICE);
    return LevelSilent;
  }
  // A discarded new row above the chosen one has gone from the list.
  const bool rowGone = insertedAt != 0 && insertedRow_ == 0 && RESPONSE != RequestCompleted;
  BC->CURRENTCHOICE = rowGone && choice > insertedAt ? choice - 1 : choice;
  RESPONSE = RequestCancelled;
  return LevelFatal;
}
