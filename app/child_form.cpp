/*
 * Runs the child form as a ProcedureWindow. Init registers the child file manager for update and
 * the previous-value key with its three fields. It opens the files and prepares the request, and
 * it opens the window only after that succeeds. Updatechild builds the window on its own stack,
 * runs it and leaves the result in GlobalResponse for whoever set GlobalRequest.
 */
#include "app/child_form.h"

#include <span>
#include <vector>
#include <cstddef>
#include <memory>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/procedure_window.h"
#include "app/procedure_windows.h"
#include "framework/services/form_toolbar_client.h"
#include "runtime/core/record.h"
#include "runtime/ui/window.h"

namespace {

constexpr const char* ProcedureName = "Updatechild";

// The values of the child completed last in this form during this run of
// the program, for the previous-value key; blank until then (spaces and
// zeros, as a cleared record is).
std::span<std::byte> history() {
  // Built once, on the first call, as a cleared child record. The function-local static then lasts
  // for the whole run and every call of the form shares it.
  static std::vector<std::byte> kept = [] {
    std::vector<std::byte> blank(child_Record.size());
    rt::clearBuffer(child_Record.description(), blank);
    return blank;
  }();
  return kept;
}

class ThisWindow : public ProcedureWindow {
 public:
  ThisWindow() : ProcedureWindow(ProcedureName) {}

  ErrorLevel Init() override {
    using namespace child_form;
    if (ErrorLevel level = BeginInit(NamePrompt); level != LevelSilent) return level;
    AddUpdateFile(*ChildManager);
    HISTORYKEY = PreviousValueKey;
    AddHistoryFile(child_Record, history());
    // The numbers are the record's fields in layout order: 1 CHI:CHINAME, 2 CHI:PARSYSID, 3
    // CHI:SYSID.
    AddHistoryField(NameEntry, 1);
    AddHistoryField(ParentEntry, 2);
    AddHistoryField(IdEntry, 3);
    AddCloseButton(Cancel, RequestCancelled);
    OpenFiles();
    PRIMARY = ChildRelations;
    OKCONTROL = Ok;
    // When the request cannot be prepared, the window is never opened and Init reports
    // LevelInform.
    if (PrepareRequest() != LevelSilent) return LevelInform;
    window_ = std::make_unique<rt::Window>(ChildFormWindow());
    window_->open();
    OPENED = 1;
    StartResizer(*window_);
    form_.HELPBUTTON = Help;
    AddFormTarget(form_);
    RegisterAlertKeys();
    return LevelSilent;
  }

  void RunEventLoop() override { RunWithTitle("Record Will Be Added", "Record Will Be Changed"); }

 private:
  FormToolbarClient form_;
  std::unique_ptr<rt::Window> window_;
};

}  // namespace

void Updatechild() {
  ThisWindow window;
  GlobalResponse = window.Run();
}
