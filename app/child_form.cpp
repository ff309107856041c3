#include "app/child_form.h"

#include <array>
#include <cstddef>
#include <memory>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/procedure_windows.h"
#include "framework/services/form_toolbar_client.h"
#include "framework/window/window_manager.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "Updatechild";

// The values of the child completed last in this form during this run of
// the program, for the previous-value key; blank until then.
std::array<std::byte, 18> history{};
bool historyCleared = false;

class ThisWindow : public WindowManager {
 public:
  ErrorLevel Init() override {
    using namespace child_form;
    GlobalErrors.SetProcedureName(ProcedureName, false);
    REQUEST = GlobalRequest;
    if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
    FIRSTFIELD = NamePrompt;
    VCRREQUEST = &GlobalVCRRequest;
    ERRORS = &GlobalErrors;
    SetToolbar(toolbar_);
    GlobalRequest = 0;
    GlobalResponse = 0;
    AddUpdateFile(*ChildManager);
    HISTORYKEY = PreviousValueKey;
    AddHistoryFile(child_Record, history);
    AddHistoryField(NameEntry, 1);
    AddHistoryField(ParentEntry, 2);
    AddHistoryField(IdEntry, 3);
    AddCloseButton(Cancel, RequestCancelled);
    FileParentRelations->Open(false);
    filesOpened_ = true;
    PRIMARY = ChildRelations;
    OKCONTROL = Ok;
    if (PrepareRequest() != LevelSilent) return LevelInform;
    window_ = std::make_unique<rt::Window>(ChildFormWindow());
    window_->open();
    OPENED = 1;
    resizer_.Initialise(2, true, false);
    resizer_.AUTOTRANSPARENT = 1;
    resizer_.SetParents();
    SetResizer(resizer_);
    form_.HELPBUTTON = Help;
    AddFormTarget(form_);
    RegisterAlertKeys();
    return LevelSilent;
  }

  void RunEventLoop() override {
    if (REQUEST == InsertRecord) actionMessage_ = "Record Will Be Added";
    if (REQUEST == ChangeRecord) actionMessage_ = "Record Will Be Changed";
    if (rt::Window* w = window()) w->set(0, rt::prop::Text, rt::Value(actionMessage_));
    WindowManager::RunEventLoop();
  }

  ErrorLevel Kill() override {
    if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
    if (filesOpened_) FileParentRelations->Close(false);
    GlobalErrors.SetProcedureName(ProcedureName, true);
    return LevelSilent;
  }

 private:
  ToolbarManager toolbar_;
  FormToolbarClient form_;
  WindowResizer resizer_;
  std::unique_ptr<rt::Window> window_;
  std::string actionMessage_;
  bool filesOpened_ = false;
};

}  // namespace

void Updatechild() {
  // A blank history is spaces and zeros, as a cleared record is.
  if (!historyCleared) {
    std::array<std::byte, 18> blank{};
    for (std::size_t i = 0; i < 10; ++i) blank[i] = std::byte{' '};
    history = blank;
    historyCleared = true;
  }
  ThisWindow window;
  GlobalResponse = window.Run();
}
