#include "app/main_procedure.h"

#include <cstddef>
#include <memory>
#include <string_view>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/main_procedure_windows.h"
#include "app/window_places.h"
#include "framework/services/toolbar_buttons.h"
#include "framework/services/toolbar_manager.h"
#include "framework/window/window_manager.h"
#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/core/busy.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/window.h"

namespace {

ParentBrowseProcedure parentBrowse = nullptr;

// The stack a browse started from the menu asks for; the runtime chooses
// the size it really gives.
constexpr std::size_t MenuBrowseStackSize = 50000;

void StartParentBrowse(std::size_t stackSize) {
  const ParentBrowseProcedure browse = parentBrowse;
  if (!browse) return;
  rt::startThread([browse](std::string_view) { browse(); }, {}, stackSize);
}

void ResetRequestGlobals() {
  GlobalRequest = RequestNone;
  GlobalResponse = 0;
}

// Main's window procedure: connects while the notice shows, then runs the
// frame until the user leaves the application.
class ThisWindow : public WindowManager {
 public:
  ThisWindow(const rt::WindowDefinition& notice, const rt::WindowDefinition& frame)
      : notice_(notice), frame_(frame) {}

  ErrorLevel Init() override;
  ErrorLevel Kill() override;
  ErrorLevel OnAccepted() override;
  ErrorLevel OnWindowEvent() override;

 private:
  // Opens the child table (the first connection) under the notice window;
  // the level of that open.
  ErrorLevel ConnectToDatabase();
  void RelayToActiveWindow(std::int32_t toolbarButton);

  const rt::WindowDefinition& notice_;
  const rt::WindowDefinition& frame_;
  ToolbarManager toolbar_;
  std::unique_ptr<rt::Window> frameWindow_;
  bool FilesOpened = false;
};

ErrorLevel ThisWindow::Init() {
  GlobalErrors.SetProcedureName("Main", false);
  REQUEST = GlobalRequest;
  if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
  FIRSTFIELD = 1;
  VCRREQUEST = &GlobalVCRRequest;
  ERRORS = &GlobalErrors;
  SetToolbar(toolbar_);
  ResetRequestGlobals();
  // A failed open is fatal and normally ends the program; should the halt
  // return (or the message be made less severe), the frame must still not
  // open on a database that could not be reached.
  if (ConnectToDatabase() != LevelSilent) return LevelFatal;
  frameWindow_ = std::make_unique<rt::Window>(frame_);
  frameWindow_->open();
  OPENED = 1;
  KeepPlace("Main", *frameWindow_);
  // Which database the program works on, lastingly in the frame's status bar.
  frameWindow_->set(0, rt::prop::StatusBar, rt::Value("Database: " + rt::describeDatabase(rt::resolveDatabase(""))));
  RegisterAlertKeys();
  return LevelSilent;
}

ErrorLevel ThisWindow::ConnectToDatabase() {
  ErrorLevel opened = LevelFatal;
  rt::BusyScope busy;  // while the first connection is made
  rt::Window notice(notice_);
  notice.open();
  rt::AcceptLoop loop(notice);
  while (loop.next()) {
    if (rt::eventNumber() != rt::event::OpenWindow) continue;
    if (ChildRelations) {
      opened = ChildRelations->Open(false);
      FilesOpened = true;
    }
    notice.post(rt::event::CloseWindow);
  }
  notice.close();
  return opened;
}

ErrorLevel ThisWindow::Kill() {
  if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
  if (FilesOpened && ChildRelations) ChildRelations->Close(false);
  FilesOpened = false;
  GlobalErrors.SetProcedureName({}, true);
  return LevelSilent;
}

ErrorLevel ThisWindow::OnWindowEvent() {
  const ErrorLevel result = WindowManager::OnWindowEvent();
  if (rt::eventNumber() == rt::event::OpenWindow) StartParentBrowse(0);
  return result;
}

ErrorLevel ThisWindow::OnAccepted() {
  const std::int32_t accepted = rt::acceptedControl();
  if (accepted >= TbFirst && accepted <= TbLast) {
    RelayToActiveWindow(accepted);
    return LevelInform;
  }
  // Of the menus only Browse has work of its own; the others' items are the
  // runtime's standard actions.
  if (accepted == ItemBrowseParents) StartParentBrowse(MenuBrowseStackSize);
  return WindowManager::OnAccepted();
}

void ThisWindow::RelayToActiveWindow(std::int32_t toolbarButton) {
  const auto thread = static_cast<int>(rt::systemProperty(rt::prop::ActiveThread).toInteger());
  // With no child window open the frame is the active window: a press
  // posted to this thread would come straight back here, for ever.
  if (thread == 0 || thread == rt::currentThreadNumber()) return;
  rt::postToThread(thread, rt::event::Accepted, toolbarButton);
}

}  // namespace

void SetParentBrowse(ParentBrowseProcedure browse) { parentBrowse = browse; }

ParentBrowseProcedure ParentBrowse() { return parentBrowse; }

void Main() {
  const rt::WindowDefinition notice = SQLOpenWindow();
  const rt::WindowDefinition frame = AppFrame();
  auto procedure = std::make_unique<ThisWindow>(notice, frame);
  GlobalResponse = procedure->Run();
  procedure.reset();
}
