#pragma once
// What the program's three window procedures share: each is a window
// procedure that names itself to the error manager while it runs, takes its
// request from the caller's globals, opens the parent table's relation
// (which reaches the child table) and closes it again only if it opened it,
// and has a toolbar and a resizer.
#include <cstdint>
#include <string>

#include "framework/services/toolbar_manager.h"
#include "framework/services/window_resizer.h"
#include "framework/window/window_manager.h"

class ProcedureWindow : public WindowManager {
 public:
  explicit ProcedureWindow(const char* procedureName) : procedureName_(procedureName) {}

  ErrorLevel Kill() override;

 protected:
  // The first steps of every procedure's Init: its name pushed, the
  // caller's request taken, the inherited Init, the first field, the
  // globals it answers through, the toolbar. Non-zero: stop there.
  ErrorLevel BeginInit(std::int32_t firstField);
  void OpenFiles();
  // Strategy 2 with the window's size as its minimum; after the window
  // opened. The window then takes the place it was left in last time.
  void StartResizer(rt::Window& window);
  // A form's loop: its title says what the request is, then the inherited loop.
  void RunWithTitle(const char* insertTitle, const char* changeTitle);

  ToolbarManager toolbar_;
  WindowResizer resizer_;

 private:
  const char* procedureName_;
  bool filesOpened_ = false;
};
