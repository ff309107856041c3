/*
 * Shared steps of the window procedures. BeginInit takes the caller's request and clears the
 * globals. OpenFiles opens the parent relation and records that it did. StartResizer sets up
 * resizing and the window's remembered place. RunWithTitle titles the form and runs the loop. Kill
 * closes the relation only if OpenFiles ran.
 */
#include "app/procedure_window.h"

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/window_places.h"
#include "runtime/ui/window.h"

ErrorLevel ProcedureWindow::BeginInit(std::int32_t firstField) {
  GlobalErrors.SetProcedureName(procedureName_, false);
  REQUEST = GlobalRequest;
  // A non-silent level is returned at once, with REQUEST already taken but GlobalRequest and
  // GlobalResponse left as they were.
  if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
  FIRSTFIELD = firstField;
  VCRREQUEST = &GlobalVCRRequest;
  ERRORS = &GlobalErrors;
  SetToolbar(toolbar_);
  // Cleared only after REQUEST has copied the request.
  GlobalRequest = 0;
  GlobalResponse = 0;
  return LevelSilent;
}

void ProcedureWindow::OpenFiles() {
  FileParentRelations->Open(false);
  filesOpened_ = true;
}

void ProcedureWindow::StartResizer(rt::Window& window) {
  resizer_.Initialise(2, true, false);
  resizer_.AUTOTRANSPARENT = 1;
  resizer_.SetParents();
  SetResizer(resizer_);
  KeepPlace(procedureName_, window);
}

ErrorLevel ProcedureWindow::Kill() {
  if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
  if (filesOpened_) FileParentRelations->Close(false);
  // Reset so a second Kill does not close the relation again.
  filesOpened_ = false;
  GlobalErrors.SetProcedureName(procedureName_, true);
  return LevelSilent;
}

void ProcedureWindow::RunWithTitle(const char* insertTitle, const char* changeTitle) {
  std::string actionMessage;
  // Any other request leaves the title empty.
  if (REQUEST == InsertRecord) actionMessage = insertTitle;
  if (REQUEST == ChangeRecord) actionMessage = changeTitle;
  if (rt::Window* w = window()) w->set(0, rt::prop::Text, rt::Value(actionMessage));
  WindowManager::RunEventLoop();
}
