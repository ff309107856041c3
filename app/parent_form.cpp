/*
 * Runs the parent form, which edits one FILE_Parent record and lists that parent's children.
 * Insert, Change and Delete on the list call the child form. Init registers the parent manager,
 * the history fields and the buttons, then prepares the request. Only after that does it open the
 * window and build the child browse over the queue and view that UpdateFILE_Parent creates on its
 * own stack.
 */
#include "app/parent_form.h"

#include <span>
#include <vector>
#include <cstddef>
#include <memory>

#include "app/child_form.h"
#include "app/dictionary.h"
#include "app/globals.h"
#include "app/live_lists.h"
#include "app/procedure_window.h"
#include "app/procedure_windows.h"
#include "framework/browse/browse_class.h"
#include "framework/services/form_toolbar_client.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "UpdateFILE_Parent";
constexpr std::uint16_t ChildProcedure = 1;

// The values of the parent completed last in this form, kept from one call
// to the next for the previous-value key.
std::span<std::byte> history() {
  // Unlike the child form's copy, these kept values start as zero bytes rather than as a cleared
  // record.
  static std::vector<std::byte> kept(FILE_Parent_Record.size());
  return kept;
}

class ThisWindow : public ProcedureWindow {
 public:
  ThisWindow(rt::Queue& rows, rt::View& view) : ProcedureWindow(ProcedureName), rows_(rows), view_(view) {}

  ErrorLevel Init() override {
    using namespace parent_form;
    if (ErrorLevel level = BeginInit(NamePrompt); level != LevelSilent) return level;
    AddUpdateFile(*FileParentManager);
    HISTORYKEY = PreviousValueKey;
    AddHistoryFile(FILE_Parent_Record, history());
    AddHistoryField(NameEntry, 1);
    AddHistoryField(IdEntry, 2);
    AddCloseButton(Cancel, RequestCancelled);
    OpenFiles();
    PRIMARY = FileParentRelations;
    OKCONTROL = Ok;
    // A request that cannot be prepared returns before the child list or the window is built.
    if (PrepareRequest() != LevelSilent) return LevelInform;
    children_.Init(ChildList, rows_.field("VIEWPOSITION"), *this, *ChildRelations, rows_, view_);
    window_ = std::make_unique<rt::Window>(ParentFormWindow(&rows_));
    window_->open();
    OPENED = 1;
    children_.RETAINROW = 0;
    // K_child orders by parent number, then name, then CHI:SYSID; no step object is given.
    children_.AddSortOrder(nullptr, CHI_K_CHILD);
    // Limits the list to children whose CHI:PARSYSID matches the parent in the buffer, through the
    // link that DictionaryInit set up between the two relation managers.
    children_.AddRange(rt::AnyRef::field(child_Record, "CHI:PARSYSID"), *ChildRelations, *FileParentRelations);
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:CHINAME"), rows_.field("CHI:CHINAME"));
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:PARSYSID"), rows_.field("CHI:PARSYSID"));
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:SYSID"), rows_.field("CHI:SYSID"));
    StartResizer(*window_);
    children_.INSERTCONTROL = Insert;
    children_.CHANGECONTROL = Change;
    children_.DELETECONTROL = Delete;
    children_.ASKPROCEDURE = ChildProcedure;
    form_.HELPBUTTON = Help;
    AddFormTarget(form_);
    children_.AttachToolbar(toolbar_);
    children_.TOOLBARITEM->HELPBUTTON = Help;
    RegisterAlertKeys();
    MakeLiveIfWanted(children_);
    return LevelSilent;
  }

  void RunEventLoop() override { RunWithTitle("Adding a FILE_Parent Record", "Changing a FILE_Parent Record"); }

  // The child list's Insert, Change and Delete arrive with ChildProcedure. The request goes out
  // through GlobalRequest, and the answer comes back through GlobalResponse, which Updatechild
  // sets.
  std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request) override {
    if (number != ChildProcedure) return RequestCancelled;
    GlobalRequest = request;
    Updatechild();
    return GlobalResponse;
  }

 private:
  rt::Queue& rows_;
  rt::View& view_;
  FormToolbarClient form_;
  BrowseClass children_;
  std::unique_ptr<rt::Window> window_;
};

}  // namespace

// The queue and the view outlive the window. The view is closed only after the inner block has
// destroyed the window and its browse.
void UpdateFILE_Parent() {
  rt::Queue rows(ChildListRow());
  rt::View view(child);
  // All three child fields, one for each column of the list.
  view.project({0, 1, 2});
  {
    ThisWindow window(rows, view);
    GlobalResponse = window.Run();
  }
  view.close();
}
