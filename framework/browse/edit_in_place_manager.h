#pragma once
// Edits a browse's rows in its list: an entry control lies over one cell of
// the selected row, Tab and Shift+Tab move between the editable cells, and
// Enter, Esc, the arrows or leaving the row complete it - save, discard or
// ask - by the browse's action bytes. It runs the event loop of the browse's
// own window (it opens none) until the row is complete, then hands the
// result to the browse, which reloads as after an update form. Events that
// end editing (closing or resizing the window, another control) are posted
// again afterwards, so the window still receives them, unless the user keeps
// the row (Cancel) or its save fails: then editing goes on and a closing is
// dropped. A row is never saved unless it changed, and a failed save keeps
// it in edit.
#include <cstdint>
#include <vector>

#include "framework/browse/browse_extensions.h"
#include "framework/window/window_manager.h"

class CellEditor;

class EditInPlaceManager : public WindowManager, public BrowseInPlaceEditor {
 public:
  // Decisions of CompleteRow, answers of the save question.
  static constexpr unsigned AskUser = 0, SaveRow = 2, DiscardRow = 4, CancelCompletion = 64;
  // INSERT: where a new row goes.
  static constexpr std::uint8_t InsertBefore = 9, InsertAtEnd = 10;

  EditInPlaceManager() = default;
  ~EditInPlaceManager() override;

  // BrowseInPlaceEditor.
  void Attach(const InPlaceLinks& links) override;
  std::uint8_t EditRequest(std::uint8_t request) override;

  // Override points, in slot order.
  ErrorLevel Init() override;
  ErrorLevel Kill() override;
  ErrorLevel OnEvent() override;
  ErrorLevel OnFieldEvent() override;
  ErrorLevel OnNewSelection() override;
  virtual void CloseCellEditor();
  virtual void CreateEditors();
  virtual bool HasEditor();
  virtual void ShowCellEditor();
  virtual void TakeAction(std::uint8_t action);
  virtual void CompleteRow(unsigned decision);
  virtual void TakeFocusLoss();

  // Adds the editor of a column, in column order; owned: the browse frees it.
  void AddEditor(CellEditor* editor, std::int32_t column, bool owned);

  std::uint8_t AGAIN = 0;
  std::uint8_t* ARROW = nullptr;
  std::int32_t COLUMN = 0;
  std::uint8_t* ENTER = nullptr;
  std::vector<EditListEntry>* EQ = nullptr;
  FieldPairs* FIELDS = nullptr;
  std::uint8_t* FOCUSLOSS = nullptr;
  std::uint8_t INSERT = 0;
  std::int32_t LISTCONTROL = 0;
  std::uint8_t LASTCOLUMN = 0;
  std::int32_t REPOST = 0;
  std::int32_t REPOSTFIELD = 0;
  std::uint8_t REQ = 0;
  std::uint8_t SEEKFORWARD = 0;
  std::uint8_t* TAB = nullptr;
  BrowseClass* BC = nullptr;

 private:
  // Moves COLUMN to an editable column (see SEEKFORWARD); false when the
  // list has none.
  bool FindEditableColumn();
  // Whether some column of the list has (or will get) an editor.
  bool AnyColumnEditable();
  EditListEntry* EntryFor(std::int32_t column);
  // The decision an action byte stands for; Tab's 0 asks, the others' saves.
  static unsigned DecisionOf(const std::uint8_t* action, bool zeroSaves);
  void Navigate(std::int32_t request);
  std::int32_t ListChoice() const;
  void SetListAlert(int slot, int key);
  // Puts the record buffer into the edited row and shows it.
  void ShowRecordInRow();

  // The row of a new record while it is unsaved; 0 = none.
  std::int32_t insertedRow_ = 0;
  // The window was resized while the user kept the row in edit: the
  // window hears of it when editing ends.
  bool resizeKept_ = false;
};

// The edit in place module's initialiser: installs the manager as the
// default in-place editor of every browse (closing: removes it).
void EditInPlaceModule(int closing);
