#include "app/parent_form.h"

#include <array>
#include <cstddef>
#include <memory>

#include "app/child_form.h"
#include "app/dictionary.h"
#include "app/globals.h"
#include "app/procedure_windows.h"
#include "framework/browse/browse_class.h"
#include "framework/services/form_toolbar_client.h"
#include "framework/window/window_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "UpdateFILE_Parent";
constexpr std::uint16_t ChildProcedure = 1;

// The values of the parent completed last in this form, kept from one call
// to the next for the previous-value key.
std::array<std::byte, 15> history{};

class ThisWindow : public WindowManager {
 public:
  ThisWindow(rt::Queue& rows, rt::View& view) : rows_(rows), view_(view) {}

  ErrorLevel Init() override {
    using namespace parent_form;
    GlobalErrors.SetProcedureName(ProcedureName, false);
    REQUEST = GlobalRequest;
    if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
    FIRSTFIELD = NamePrompt;
    VCRREQUEST = &GlobalVCRRequest;
    ERRORS = &GlobalErrors;
    SetToolbar(toolbar_);
    GlobalRequest = 0;
    GlobalResponse = 0;
    AddUpdateFile(*FileParentManager);
    HISTORYKEY = PreviousValueKey;
    AddHistoryFile(FILE_Parent_Record, history);
    AddHistoryField(NameEntry, 1);
    AddHistoryField(IdEntry, 2);
    AddCloseButton(Cancel, RequestCancelled);
    FileParentRelations->Open(false);
    filesOpened_ = true;
    PRIMARY = FileParentRelations;
    OKCONTROL = Ok;
    if (PrepareRequest() != LevelSilent) return LevelInform;
    children_.Init(ChildList, rows_.field("VIEWPOSITION"), *this, *ChildRelations, rows_, view_);
    window_ = std::make_unique<rt::Window>(ParentFormWindow(&rows_));
    window_->open();
    OPENED = 1;
    children_.RETAINROW = 0;
    children_.AddSortOrder(nullptr, CHI_K_CHILD);
    children_.AddRange(rt::AnyRef::field(child_Record, "CHI:PARSYSID"), *ChildRelations, *FileParentRelations);
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:CHINAME"), rows_.field("CHI:CHINAME"));
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:PARSYSID"), rows_.field("CHI:PARSYSID"));
    children_.AddColumn(rt::AnyRef::field(child_Record, "CHI:SYSID"), rows_.field("CHI:SYSID"));
    resizer_.Initialise(2, true, false);
    resizer_.AUTOTRANSPARENT = 1;
    resizer_.SetParents();
    SetResizer(resizer_);
    children_.INSERTCONTROL = Insert;
    children_.CHANGECONTROL = Change;
    children_.DELETECONTROL = Delete;
    children_.ASKPROCEDURE = ChildProcedure;
    form_.HELPBUTTON = Help;
    AddFormTarget(form_);
    children_.AttachToolbar(toolbar_);
    children_.TOOLBARITEM->HELPBUTTON = Help;
    RegisterAlertKeys();
    return LevelSilent;
  }

  void RunEventLoop() override {
    if (REQUEST == InsertRecord) actionMessage_ = "Adding a FILE_Parent Record";
    if (REQUEST == ChangeRecord) actionMessage_ = "Changing a FILE_Parent Record";
    if (rt::Window* w = window()) w->set(0, rt::prop::Text, rt::Value(actionMessage_));
    WindowManager::RunEventLoop();
  }

  ErrorLevel Kill() override {
    if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
    if (filesOpened_) FileParentRelations->Close(false);
    GlobalErrors.SetProcedureName(ProcedureName, true);
    return LevelSilent;
  }

  std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request) override {
    if (number != ChildProcedure) return RequestCancelled;
    GlobalRequest = request;
    Updatechild();
    return GlobalResponse;
  }

 private:
  rt::Queue& rows_;
  rt::View& view_;
  ToolbarManager toolbar_;
  FormToolbarClient form_;
  BrowseClass children_;
  WindowResizer resizer_;
  std::unique_ptr<rt::Window> window_;
  std::string actionMessage_;
  bool filesOpened_ = false;
};

}  // namespace

void UpdateFILE_Parent() {
  rt::Queue rows(ChildListRow());
  rt::View view(child);
  view.project({0, 1, 2});
  {
    ThisWindow window(rows, view);
    GlobalResponse = window.Run();
  }
  view.close();
}
