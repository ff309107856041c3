#include "app/parent_browse.h"

#include <memory>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/parent_form.h"
#include "app/procedure_windows.h"
#include "framework/browse/browse_class.h"
#include "framework/browse/letter_locator.h"
#include "framework/window/window_manager.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "BrowseFILE_Parent";
constexpr std::uint16_t UpdateProcedure = 1;

class ThisWindow : public WindowManager {
 public:
  ThisWindow(rt::Queue& rows, rt::View& view) : rows_(rows), view_(view) {}

  ErrorLevel Init() override {
    using namespace parent_browse;
    GlobalErrors.SetProcedureName(ProcedureName, false);
    REQUEST = GlobalRequest;
    if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
    FIRSTFIELD = List;
    VCRREQUEST = &GlobalVCRRequest;
    ERRORS = &GlobalErrors;
    SetToolbar(toolbar_);
    GlobalRequest = 0;
    GlobalResponse = 0;
    AddCloseButton(Close, RequestCancelled);
    FileParentRelations->Open(false);
    filesOpened_ = true;
    browse_.Init(List, rows_.field("VIEWPOSITION"), *this, *FileParentRelations, rows_, view_);
    window_ = std::make_unique<rt::Window>(ParentBrowseWindow(&rows_));
    window_->open();
    OPENED = 1;
    browse_.RETAINROW = 0;
    browse_.AddSortOrder(nullptr, FIL_PK_PARENT);
    locator_.Init(0, rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"), 0, browse_);
    browse_.SetLocator(&locator_);
    browse_.AddColumn(rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME"), rows_.field("FIL:PARNAME"));
    browse_.AddColumn(rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"), rows_.field("FIL:SYSID"));
    resizer_.Initialise(2, true, false);
    resizer_.AUTOTRANSPARENT = 1;
    resizer_.SetParents();
    SetResizer(resizer_);
    browse_.INSERTCONTROL = Insert;
    browse_.CHANGECONTROL = Change;
    browse_.DELETECONTROL = Delete;
    browse_.ASKPROCEDURE = UpdateProcedure;
    browse_.AttachToolbar(toolbar_);
    browse_.TOOLBARITEM->HELPBUTTON = Help;
    RegisterAlertKeys();
    return LevelSilent;
  }

  ErrorLevel Kill() override {
    if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
    if (filesOpened_) FileParentRelations->Close(false);
    GlobalErrors.SetProcedureName(ProcedureName, true);
    return LevelSilent;
  }

  std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request) override {
    if (number != UpdateProcedure) return RequestCancelled;
    GlobalRequest = request;
    UpdateFILE_Parent();
    return GlobalResponse;
  }

 private:
  rt::Queue& rows_;
  rt::View& view_;
  ToolbarManager toolbar_;
  BrowseClass browse_;
  LetterLocator locator_;
  WindowResizer resizer_;
  std::unique_ptr<rt::Window> window_;
  bool filesOpened_ = false;
};

}  // namespace

void BrowseFILE_Parent() {
  rt::Queue rows(ParentListRow());
  // The view reads only the two columns the list shows.
  rt::View view(FILE_Parent);
  view.project({0, 1});
  {
    ThisWindow window(rows, view);
    GlobalResponse = window.Run();
  }
  view.close();
}
