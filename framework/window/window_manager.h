#pragma once
// Runs one window procedure from start to end: sets up its objects, runs the
// window's event loop and dispatches every event to the procedure's browse
// lists, toolbar and own handlers, carries out the caller's request (insert,
// change or delete a record) when the form is completed, asks before
// changes are thrown away, and releases everything again. Each procedure
// derives its own ThisWindow and overrides a few operations.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "framework/errors/error_manager.h"
#include "framework/services/form_toolbar_client.h"
#include "framework/services/toolbar_manager.h"
#include "framework/services/toolbar_targets.h"
#include "framework/services/window_resizer.h"
#include "framework/window/window_browse.h"
#include "runtime/core/record.h"

namespace rt {
class Window;
}

class Translator;

struct CloseButtonEntry {
  std::int32_t CONTROL = 0;
  std::uint8_t RESPONSE = 0;
};

struct UpdateFileEntry {
  FileManager* FILE = nullptr;
  std::int32_t SAVED = 0;  // saved-buffer identifier
};

// One form field whose previous value can be recalled.
struct HistoryEntry {
  rt::Record* RECORD = nullptr;
  std::span<std::byte> BUFFER;  // same layout as the record
  std::int32_t CONTROL = 0;
  std::int32_t FIELD = 0;  // from 1
};

// Requests and responses between procedures.
inline constexpr std::uint8_t RequestNone = 0, InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3,
                              SelectRecord = 4;
inline constexpr std::uint8_t RequestCompleted = 1, RequestCancelled = 2;

class WindowManager : public ToolbarWindow {
 public:
  static constexpr std::size_t PositionCapacity = 512;
  // The previous-value key of the forms (Ctrl+').
  static constexpr std::int32_t PreviousValueKey = 734;

  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() override = default;

  // Override points, in slot order.
  virtual void RunEventLoop();
  virtual ErrorLevel Init();
  virtual ErrorLevel Kill();
  virtual void Open();
  virtual void InitNewRecord() {}
  virtual ErrorLevel PrepareRequest();
  virtual void Reset(std::uint8_t force = 0);
  virtual void RecallPreviousValue(std::int32_t control);
  virtual std::uint8_t Run();
  virtual std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request);
  virtual void RegisterAlertKeys();
  virtual void CloseWithResponse(std::uint8_t response);
  virtual ErrorLevel OnAccepted();
  virtual ErrorLevel OnCompleted();
  virtual ErrorLevel OnCloseRequest();
  virtual ErrorLevel OnEvent();
  virtual ErrorLevel OnFieldEvent() { return LevelSilent; }
  virtual ErrorLevel OnNewSelection();
  virtual ErrorLevel OnRejected();
  virtual ErrorLevel OnSelected() { return LevelSilent; }
  virtual ErrorLevel OnWindowEvent();
  void UpdateBrowseBuffers() override;

  void AddUpdateFile(FileManager& file);
  void AddHistoryFile(rt::Record& record, std::span<std::byte> buffer);
  void AddHistoryField(std::int32_t control, std::int32_t field);
  void AddCloseButton(std::int32_t control, std::uint8_t response);
  void AddBrowse(WindowBrowse& browse);
  void AddFileDrop(WindowFileDrop& drop);
  void SetToolbar(ToolbarManager& toolbar);
  void SetResizer(WindowResizer& resizer);
  void AddFormTarget(FormToolbarClient& target);
  void SaveHistory();
  void PostCompleted() override;
  void SetResponse(std::uint8_t response) override { RESPONSE = response; }

  std::uint8_t AUTOREFRESH = 0;
  std::uint8_t AUTOTOOLBAR = 0;
  std::unique_ptr<std::vector<WindowBrowse*>> BROWSES;
  std::unique_ptr<std::vector<CloseButtonEntry>> BUTTONS;
  std::unique_ptr<std::vector<WindowFileDrop*>> FILEDROPS;
  std::uint8_t CANCELACTION = 0;
  std::uint8_t CHANGEACTION = 0;
  std::uint8_t DEAD = 0;
  std::uint8_t DELETEACTION = 0;
  ErrorManager* ERRORS = nullptr;
  std::unique_ptr<std::vector<UpdateFileEntry>> FILES;
  std::int32_t FIRSTFIELD = 0;
  std::uint8_t FORCEDRESET = 0;
  std::uint8_t RESETONGAINFOCUS = 0;
  std::unique_ptr<std::vector<HistoryEntry>> HISTORY;
  std::int32_t HISTORYKEY = 0;
  std::uint8_t INITED = 0;
  std::uint8_t INSERTACTION = 0;
  std::string LASTINSERTEDPOSITION;
  std::int32_t OKCONTROL = 0;
  std::uint8_t OPENED = 0;
  std::uint8_t ORIGINALREQUEST = 0;
  RelationManager* PRIMARY = nullptr;
  std::uint8_t REQUEST = 0;
  WindowResizer* RESIZE = nullptr;
  std::uint8_t RESPONSE = 0;
  std::int32_t SAVED = 0;
  ToolbarManager* TOOLBAR = nullptr;
  Translator* TRANSLATOR = nullptr;
  std::int32_t* VCRREQUEST = nullptr;

 protected:
  // The procedure's window: the calling thread's top window.
  rt::Window* window() const;
  void Select(std::int32_t control);
  void Display(std::int32_t control = 0);
  void PostToWindow(int event, std::int32_t control = 0);

 private:
  ErrorLevel InsertCompletion();
  ErrorLevel InsertAnother();
  ErrorLevel ChangeCompletion();
  ErrorLevel DeleteCompletion();
  FileManager* PrimaryFile() const { return PRIMARY ? PRIMARY->ME : nullptr; }

  HistoryEntry pendingHistory_;
  // The user has said the window closes cancelled (No to a retry question):
  // the close request that follows asks nothing more.
  bool cancelAnswered_ = false;
  bool bindingScopeOpen_ = false;
};
