#include "app/parent_browse.h"

#include <memory>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/live_lists.h"
#include "app/parent_form.h"
#include "app/procedure_window.h"
#include "app/procedure_windows.h"
#include "framework/browse/browse_class.h"
#include "framework/browse/browse_steps.h"
#include "framework/browse/letter_locator.h"
#include "framework/browse/query_by_example.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "BrowseFILE_Parent";
constexpr std::uint16_t UpdateProcedure = 1;

class ThisWindow : public ProcedureWindow {
 public:
  ThisWindow(rt::Queue& rows, rt::View& view) : ProcedureWindow(ProcedureName), rows_(rows), view_(view) {}

  ErrorLevel Init() override {
    using namespace parent_browse;
    if (ErrorLevel level = BeginInit(List); level != LevelSilent) return level;
    AddCloseButton(Close, RequestCancelled);
    OpenFiles();
    browse_.Init(List, rows_.field("VIEWPOSITION"), *this, *FileParentRelations, rows_, view_);
    window_ = std::make_unique<rt::Window>(ParentBrowseWindow(&rows_));
    window_->open();
    OPENED = 1;
    browse_.RETAINROW = 0;
    // The thumb shows where the selected parent's number lies between the
    // lowest and the highest, and a drag goes to the number at that place.
    browse_.AddSortOrder(&step_, FIL_PK_PARENT);
    locator_.Init(0, rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"), 0, browse_);
    browse_.SetLocator(&locator_);
    browse_.AddColumn(rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME"), rows_.field("FIL:PARNAME"));
    browse_.AddColumn(rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"), rows_.field("FIL:SYSID"));
    StartResizer(*window_);
    browse_.INSERTCONTROL = Insert;
    browse_.CHANGECONTROL = Change;
    browse_.DELETECONTROL = Delete;
    browse_.ASKPROCEDURE = UpdateProcedure;
    StartQuery();
    browse_.AttachToolbar(toolbar_);
    browse_.TOOLBARITEM->HELPBUTTON = Help;
    RegisterAlertKeys();
    MakeLiveIfWanted(browse_);
    return LevelSilent;
  }

  // Query by example on the two columns, from the Query button, the
  // toolbar's query button and the list's popup menu, with the queries
  // saved by name in the settings file.
  void StartQuery() {
    query_.Init(GlobalErrors, ProcedureName, &INIMgr);
    query_.SaveQueries = 1;
    query_.AddItem("FIL:PARNAME", "Par Name", "@s10");
    query_.AddItem("FIL:SYSID", "Sys Id", "@n-14");
    browse_.QUERY = &query_;
    browse_.QUERYCONTROL = parent_browse::Query;
    browse_.QUERYRESULT = parent_browse::QueryResult;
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
  QueryByExample query_;
  NumberStep step_;
  BrowseClass browse_;
  LetterLocator locator_;
  std::unique_ptr<rt::Window> window_;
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
