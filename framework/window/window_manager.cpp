/*
 * Runs one window procedure over the primary file. Run calls Init, the accept loop and Kill, then
 * returns RESPONSE, or RequestCancelled when RESPONSE is 0. OnEvent routes each event:
 * window-level events first, then handlers by event number, then the field hook, every browse and
 * file drop, and a reset when a browse's limits changed; LevelFatal ends the loop and LevelInform
 * consumes the event. Completion carries out the insert, change or delete on PRIMARY. Close
 * requests compare the buffer with SAVED, the snapshot taken when the request was prepared or when
 * another insert began.
 */
#include "framework/window/window_manager.h"

#include <algorithm>
#include <cstring>

#include "runtime/ui/accept_loop.h"
#include "runtime/core/busy.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace {

constexpr int TypeSheet = 37;
constexpr std::int32_t ToolbarPreviousValue = 2011;
constexpr unsigned YesNoCancel = rt::ButtonYes | rt::ButtonNo | rt::ButtonCancel;  // 70

}  // namespace

// --- The window

rt::Window* WindowManager::window() const { return rt::topWindow(); }

void WindowManager::Select(std::int32_t control) {
  if (rt::Window* w = window(); w && control != 0) w->select(control);
}

void WindowManager::Display(std::int32_t control) {
  if (rt::Window* w = window()) w->display(control);
}

void WindowManager::PostToWindow(int event, std::int32_t control) { rt::postToThread(0, event, control); }

// --- Set-up and tear-down

ErrorLevel WindowManager::Init() {
  // The request as opened is kept here, and form targets and PostCompleted read this copy.
  ORIGINALREQUEST = REQUEST;
  BROWSES = std::make_unique<std::vector<WindowBrowse*>>();
  BUTTONS = std::make_unique<std::vector<CloseButtonEntry>>();
  // These lists exist only after Init, so adding browses, close buttons or drops earlier does
  // nothing.
  FILEDROPS = std::make_unique<std::vector<WindowFileDrop*>>();
  // A mouse click that started the procedure is not the new window's.
  if (rt::keyCode() == rt::key::MouseRight || rt::keyCode() == rt::key::MouseRightUp) rt::setKeyCode(0);
  // These defaults work as follows: insert action 2 closes after one insert, delete action 2
  // deletes at once in PrepareRequest, and cancel action 3 sets both bits and so asks whether to
  // save.
  INSERTACTION = 2;
  DELETEACTION = 2;
  CHANGEACTION = 1;
  CANCELACTION = 3;
  AUTOTOOLBAR = 1;
  AUTOREFRESH = 1;
  return LevelSilent;
}

ErrorLevel WindowManager::Kill() {
  // A second call, or one before Init, returns LevelInform and does nothing.
  if (DEAD || !BROWSES) return LevelInform;
  for (WindowBrowse* browse : *BROWSES) browse->Kill();
  BROWSES.reset();
  if (FILEDROPS)
    for (WindowFileDrop* drop : *FILEDROPS) drop->Kill();
  FILEDROPS.reset();
  BUTTONS.reset();
  HISTORY.reset();
  if (FILES)
    for (UpdateFileEntry& entry : *FILES) entry.FILE->RestoreBuffer(entry.SAVED, false);
  FILES.reset();
  if (FileManager* primary = PrimaryFile()) primary->RestoreBuffer(SAVED, false);
  if (TOOLBAR) TOOLBAR->Release();
  if (RESIZE) RESIZE->Release();
  DEAD = 1;
  return LevelSilent;
}

std::uint8_t WindowManager::Run() {
  // Kill runs even when Init is not silent.
  if (Init() == LevelSilent) RunEventLoop();
  Kill();
  return RESPONSE ? RESPONSE : RequestCancelled;
}

std::uint8_t WindowManager::CallProcedure(std::uint16_t /*number*/, std::uint8_t /*request*/) {
  return RequestCancelled;
}

void WindowManager::AddUpdateFile(FileManager& file) {
  if (!FILES) FILES = std::make_unique<std::vector<UpdateFileEntry>>();
  FILES->push_back(UpdateFileEntry{&file, 0});
}

void WindowManager::AddHistoryFile(rt::Record& record, std::span<std::byte> buffer) {
  if (!HISTORY) HISTORY = std::make_unique<std::vector<HistoryEntry>>();
  // This starts a history group: following AddHistoryField calls attach controls to this record
  // and buffer. Fields added before any group are ignored.
  pendingHistory_ = HistoryEntry{&record, buffer, 0, 0};
}

void WindowManager::AddHistoryField(std::int32_t control, std::int32_t field) {
  if (!HISTORY || !pendingHistory_.RECORD) return;
  HistoryEntry entry = pendingHistory_;
  entry.CONTROL = control;
  entry.FIELD = field;
  // HISTORY stays sorted by control. upper_bound puts a repeated control after its earlier
  // entries, and RecallPreviousValue uses the first of them.
  auto at = std::upper_bound(HISTORY->begin(), HISTORY->end(), control,
                             [](std::int32_t c, const HistoryEntry& e) { return c < e.CONTROL; });
  HISTORY->insert(at, entry);
}

void WindowManager::AddCloseButton(std::int32_t control, std::uint8_t response) {
  if (BUTTONS) BUTTONS->push_back(CloseButtonEntry{control, response});
}

void WindowManager::AddBrowse(WindowBrowse& browse) {
  if (!BROWSES) return;
  BROWSES->push_back(&browse);
  if (REQUEST == SelectRecord) browse.SetSelecting(1);
}

void WindowManager::AddFileDrop(WindowFileDrop& drop) {
  if (FILEDROPS) FILEDROPS->push_back(&drop);
}

void WindowManager::SetToolbar(ToolbarManager& toolbar) {
  TOOLBAR = &toolbar;
  toolbar.Initialise();
}

void WindowManager::SetResizer(WindowResizer& resizer) { RESIZE = &resizer; }

void WindowManager::AddFormTarget(FormToolbarClient& target) {
  // The target learns whether a history key is set and what the opening request was. It is then
  // registered under -1 and made the toolbar's current client.
  target.HISTORY = HISTORYKEY != 0 ? 1 : 0;
  target.REQUEST = ORIGINALREQUEST;
  target.ShowButtons();
  if (TOOLBAR) {
    TOOLBAR->AddClient(target, -1);
    TOOLBAR->SelectClient(-1);
  }
}

void WindowManager::RegisterAlertKeys() {
  if (BROWSES)
    for (WindowBrowse* browse : *BROWSES) browse->SetupListControl();
  rt::Window* w = window();
  if (!HISTORY || !w) return;
  // Each history control gets HISTORYKEY in alert slot 255, so that key arrives as an AlertKey
  // event.
  for (const HistoryEntry& entry : *HISTORY) w->set(entry.CONTROL, {rt::prop::Alert, 255}, HISTORYKEY);
}

// --- The event loop

void WindowManager::RunEventLoop() {
  if (DEAD) return;
  LASTINSERTEDPOSITION.clear();
  rt::Window* w = window();
  if (!w) return;
  rt::AcceptLoop loop(*w);
  while (loop.next()) {
    switch (OnEvent()) {
      case LevelFatal: loop.end(); break;
      case LevelInform: loop.consume(); break;
      default: break;
    }
  }
}

ErrorLevel WindowManager::OnEvent() {
  const rt::Event& e = rt::currentEvent();
  ErrorLevel result = LevelSilent;
  // A window-level event that returns non-silent skips every later handler, including the browses.
  if (e.control == 0) {
    result = OnWindowEvent();
    if (result != LevelSilent) return result;
  }
  switch (e.number) {
    case rt::event::Accepted: result = OnAccepted(); break;
    case rt::event::NewSelection: result = OnNewSelection(); break;
    case rt::event::AlertKey:
      // Only the configured history key recalls, and it recalls into the focused control.
      if (HISTORYKEY != 0 && HISTORYKEY == rt::keyCode()) RecallPreviousValue(rt::focusedControl());
      result = LevelSilent;
      break;
    case rt::event::Rejected: result = OnRejected(); break;
    case rt::event::Selected: result = OnSelected(); break;
    default: result = LevelSilent; break;
  }
  if (result != LevelSilent) return result;
  if (e.control != 0) result = OnFieldEvent();
  if (BROWSES)
    for (std::size_t i = 0; BROWSES && i < BROWSES->size(); ++i) (*BROWSES)[i]->HandleEvent();
  if (FILEDROPS)
    for (std::size_t i = 0; FILEDROPS && i < FILEDROPS->size(); ++i) (*FILEDROPS)[i]->TakeEvent();
  if (AUTOREFRESH && BROWSES)
    for (std::size_t i = 0; BROWSES && i < BROWSES->size(); ++i)
      if ((*BROWSES)[i]->LimitsChanged()) Reset(0);
  return result;
}

ErrorLevel WindowManager::OnWindowEvent() {
  switch (rt::eventNumber()) {
    case rt::event::CloseWindow:
    case rt::event::CloseDown: return OnCloseRequest();
    case rt::event::OpenWindow:
      // Bit 1 of INITED ensures the window opens only once.
      if (!(INITED & 1)) Open();
      if (FIRSTFIELD != 0) Select(FIRSTFIELD);
      return LevelSilent;
    case rt::event::LoseFocus:
      // Losing focus only marks a forced reset, which the next Reset adds to its force.
      if (RESETONGAINFOCUS) FORCEDRESET = 1;
      return LevelSilent;
    case rt::event::GainFocus:
      if (INITED & 1)
        Reset(0);
      else
        Open();
      return LevelSilent;
    case rt::event::Resized:
      // Bit 2 of INITED swallows the first Resized event; only later ones reset.
      if (!(INITED & 2))
        INITED |= 2;
      else
        Reset(0);
      return LevelSilent;
    case rt::event::Completed: return OnCompleted();
    default: return LevelSilent;
  }
}

void WindowManager::Open() {
  Reset(0);
  INITED |= 1;
}

void WindowManager::Reset(std::uint8_t force) {
  rt::Window* w = window();
  if (w && w->get(0, rt::prop::AcceptAll).toInteger() != 0) return;
  // Example: Reset(0) after a marked focus loss passes 1 to every ApplySort and ResetQueue. The
  // mark is cleared whenever the reset goes ahead.
  const auto f = static_cast<std::uint8_t>(force + FORCEDRESET);
  FORCEDRESET = 0;
  if (BROWSES) {
    // Every browse is sorted before any is refreshed.
    for (WindowBrowse* browse : *BROWSES) browse->ApplySort(f);
    for (WindowBrowse* browse : *BROWSES) browse->RefreshControls();
  }
  if (FILEDROPS)
    for (WindowFileDrop* drop : *FILEDROPS) drop->ResetQueue(f);
  Display(0);
}

ErrorLevel WindowManager::OnAccepted() {
  const std::int32_t accepted = rt::acceptedControl();
  if (TOOLBAR) {
    // The toolbar sees every accepted event first. The previous-value button also recalls into the
    // focused control.
    TOOLBAR->TakeAccepted(VCRREQUEST, *this);
    if (accepted == ToolbarPreviousValue) RecallPreviousValue(rt::focusedControl());
  }
  if (BUTTONS) {
    // The first close button matching the control closes with its response, and the event is
    // consumed.
    for (const CloseButtonEntry& button : *BUTTONS) {
      if (button.CONTROL != accepted) continue;
      CloseWithResponse(button.RESPONSE);
      return LevelInform;
    }
  }
  if (OKCONTROL != 0 && accepted == OKCONTROL) PostCompleted();
  return LevelSilent;
}

void WindowManager::CloseWithResponse(std::uint8_t response) {
  RESPONSE = response;
  PostToWindow(rt::event::CloseWindow);
  // A cancelled close also clears a pending toolbar navigation.
  if (response == RequestCancelled && TOOLBAR && VCRREQUEST) *VCRREQUEST = 0;
}

void WindowManager::PostCompleted() {
  // Insert and change forms complete through the window's select-everything check; other forms get
  // Completed posted at once.
  if (ORIGINALREQUEST == InsertRecord || ORIGINALREQUEST == ChangeRecord) {
    if (rt::Window* w = window()) w->select();
  } else {
    PostToWindow(rt::event::Completed);
  }
}

ErrorLevel WindowManager::OnNewSelection() {
  rt::Window* w = window();
  // Only a change of sheet resets, and the toolbar switches to client 0 only when AUTOTOOLBAR is
  // set.
  if (w && w->get(rt::eventControl(), rt::prop::Type).toInteger() == TypeSheet) {
    Reset(0);
    if (AUTOTOOLBAR && TOOLBAR) TOOLBAR->SelectClient(0);
  }
  return LevelSilent;
}

ErrorLevel WindowManager::OnRejected() {
  rt::beep(150, 16);
  const std::int32_t control = rt::eventControl();
  Display(control);
  Select(control);
  return LevelSilent;
}

void WindowManager::UpdateBrowseBuffers() {
  if (BROWSES)
    for (WindowBrowse* browse : *BROWSES) browse->RereadCurrent();
}

// --- Requests

ErrorLevel WindowManager::PrepareRequest() {
  FileManager* file = PrimaryFile();
  if (!file) return LevelSilent;
  file->UseFile(3);
  PRIMARY->SaveLinkingFields();
  if (FILES)
    for (UpdateFileEntry& entry : *FILES) entry.SAVED = entry.FILE->SaveBuffer();
  ErrorLevel result = LevelSilent;
  if (REQUEST == InsertRecord && INSERTACTION != 0) {
    if (file->HASAUTOINC && !file->GetAutoIncDone()) {
      // The caller's priming did not store the record: the failure has been
      // told, and the form would only show a record without its number.
      RESPONSE = RequestCancelled;
      result = LevelFatal;
    } else {
      // RESPONSE is set to completed first, so a switch to cancelled shows that InitNewRecord
      // failed. On success it goes back to cancelled, which stays the result until the record is
      // saved.
      RESPONSE = RequestCompleted;
      InitNewRecord();
      if (RESPONSE == RequestCancelled) {
        result = LevelFatal;
      } else {
        RESPONSE = RequestCancelled;
      }
    }
  }
  // Delete actions 2 and 4 delete without showing the form. LevelFatal marks the request as
  // settled, and RESPONSE tells how.
  if (REQUEST == DeleteRecord && (DELETEACTION == 2 || DELETEACTION == 4)) {
    RESPONSE = PRIMARY->Delete(DELETEACTION == 2) == LevelSilent ? RequestCompleted : RequestCancelled;
    result = LevelFatal;
  }
  // This last snapshot is what OnCloseRequest and ChangeCompletion compare the buffer against.
  SAVED = file->SaveBuffer();
  return result;
}

void WindowManager::SaveHistory() {
  if (!HISTORY) return;
  rt::Record* previous = nullptr;
  for (const HistoryEntry& entry : *HISTORY) {
    // Each record is copied once per run of adjacent entries, and copying stops at the shorter of
    // the record and the buffer.
    if (entry.RECORD == previous) continue;
    previous = entry.RECORD;
    auto bytes = entry.RECORD->bytes();
    std::memcpy(entry.BUFFER.data(), bytes.data(), std::min(bytes.size(), entry.BUFFER.size()));
  }
}

void WindowManager::RecallPreviousValue(std::int32_t control) {
  if (!HISTORY) return;
  // What the user may not type is not recalled either.
  if (rt::Window* w = window(); w && w->get(control, rt::prop::ReadOnly).toInteger() != 0) return;
  for (const HistoryEntry& entry : *HISTORY) {
    if (entry.CONTROL != control) continue;
    const auto& fields = entry.RECORD->description().fields;
    // FIELD is 1-based, and a number outside the record's fields recalls nothing.
    if (entry.FIELD < 1 || entry.FIELD > static_cast<std::int32_t>(fields.size())) return;
    const rt::FieldDescription& field = fields[static_cast<std::size_t>(entry.FIELD - 1)];
    rt::AnyRef::field(*entry.RECORD, entry.FIELD - 1).set(rt::readField(entry.BUFFER, field));
    Display(control);
    return;
  }
}

ErrorLevel WindowManager::OnCompleted() {
  // History is saved before the request runs, so the values just entered are the ones the next
  // form recalls.
  SaveHistory();
  switch (REQUEST) {
    case InsertRecord: return InsertCompletion();
    case ChangeRecord: return ChangeCompletion();
    case DeleteRecord: return DeleteCompletion();
    default: return LevelSilent;
  }
}

ErrorLevel WindowManager::InsertCompletion() {
  FileManager* file = PrimaryFile();
  if (!file) return LevelSilent;
  // A failed insert keeps the form open on the first field.
  if (file->Insert() != LevelSilent) {
    Select(FIRSTFIELD);
    return LevelInform;
  }
  switch (INSERTACTION) {
    case 2: CloseWithResponse(RequestCompleted); return LevelSilent;
    case 4:
      // Action 4 asks whether to add another, and any answer but LevelSilent closes. Action 3
      // always adds another.
      if (ERRORS && ERRORS->RaiseCurrent(ErrAddAnother) == LevelSilent) return InsertAnother();
      CloseWithResponse(RequestCompleted);
      return LevelSilent;
    case 3: return InsertAnother();
    default: return LevelSilent;
  }
}

ErrorLevel WindowManager::InsertAnother() {
  FileManager* file = PrimaryFile();
  // The added record's position is kept so that closing later reports completed and re-reads it.
  LASTINSERTEDPOSITION = file->GetPosition().substr(0, PositionCapacity);
  if (FILES) {
    for (UpdateFileEntry& entry : *FILES) {
      entry.FILE->RestoreBuffer(entry.SAVED, true);
      entry.SAVED = entry.FILE->SaveBuffer();
    }
  }
  // The form restarts from the snapshot taken before this insert, not from the record just saved.
  file->RestoreBuffer(SAVED, true);
  file->UseFile(3);
  // The restored buffer still holds the number of the record just added.
  file->ClearAutoIncFields();
  // If no new number can be primed the window closes; otherwise the new record is initialised and
  // left cancelled.
  if (file->PrimeAutoInc() != LevelSilent) {
    PostToWindow(rt::event::CloseWindow);
  } else {
    InitNewRecord();
    RESPONSE = RequestCancelled;
  }
  // The new snapshot means closing an untouched form for the next record asks nothing.
  SAVED = file->SaveBuffer();
  Display(0);
  Select(FIRSTFIELD);
  return LevelInform;
}

ErrorLevel WindowManager::ChangeCompletion() {
  FileManager* file = PrimaryFile();
  if (!file) return LevelSilent;
  for (;;) {
    RESPONSE = RequestCancelled;
    bool unchanged = false;
    ErrorLevel outcome = LevelSilent;
    {
      rt::BusyScope busy;  // for the length of the save or delete
      // An unchanged buffer is not written.
      unchanged = file->EqualBuffer(SAVED);
      if (!unchanged) outcome = PRIMARY->Update(HISTORYKEY != 0);
    }
    // A retry prompt follows: yes loops, no closes and marks the answer so the close asks nothing
    // more, and anything else returns to the form.
    if (outcome == LevelAsk) {
      switch (ERRORS ? ERRORS->Prompt(ErrUpdateRetry, YesNoCancel, rt::ButtonCancel) : rt::ButtonCancel) {
        case rt::ButtonYes: continue;
        case rt::ButtonNo:
          cancelAnswered_ = true;
          PostToWindow(rt::event::CloseWindow);
          break;
        default:
          Display(0);
          Select(FIRSTFIELD);
          break;
      }
      return LevelSilent;
    }
    if (outcome != LevelSilent) {
      Display(0);
      Select(FIRSTFIELD);
      return LevelSilent;
    }
    bool navigationPending = VCRREQUEST && *VCRREQUEST != 0;
    // The response is completed unless nothing changed and either there is no toolbar or a
    // navigation is pending. Example: an unchanged record with a toolbar and no pending navigation
    // still reports completed, while with a pending navigation it reports cancelled.
    if (!(unchanged && (!TOOLBAR || navigationPending))) RESPONSE = RequestCompleted;
    PostToWindow(rt::event::CloseWindow);
    return LevelSilent;
  }
}

ErrorLevel WindowManager::DeleteCompletion() {
  for (;;) {
    RESPONSE = RequestCancelled;
    ErrorLevel outcome;
    {
      rt::BusyScope busy;  // for the length of the save or delete
      // Without PRIMARY the outcome is silent, and the window closes as completed.
      outcome = PRIMARY ? PRIMARY->Delete(DELETEACTION == 2) : LevelSilent;
    }
    if (outcome == LevelSilent) {
      CloseWithResponse(RequestCompleted);
      return LevelSilent;
    }
    // A failed delete prompts: no closes as cancelled, cancel returns to the form, and any other
    // answer retries.
    switch (ERRORS ? ERRORS->Prompt(ErrDeleteRetry, YesNoCancel, rt::ButtonCancel) : rt::ButtonCancel) {
      case rt::ButtonNo: PostToWindow(rt::event::CloseWindow); return LevelSilent;
      case rt::ButtonCancel:
        Display(0);
        Select(FIRSTFIELD);
        return LevelSilent;
      default: continue;  // Yes, or any other answer: try again
    }
  }
}

ErrorLevel WindowManager::OnCloseRequest() {
  // A completed request, or a window without PRIMARY, closes with no checks.
  if (RESPONSE == RequestCompleted || !PRIMARY) return LevelSilent;
  FileManager* file = PrimaryFile();
  // Unsaved changes are checked only on insert and change forms whose buffer differs from SAVED,
  // unless a retry was already answered no.
  if (!cancelAnswered_ && CANCELACTION != 0 && (REQUEST == InsertRecord || REQUEST == ChangeRecord) &&
      !file->EqualBuffer(SAVED)) {
    // With both bits set, yes saves through OKCONTROL and keeps the window open, cancel stays on
    // the form, and no (or no ERRORS) closes. Bit 1 alone saves without asking; otherwise
    // ErrConfirmCancel decides.
    if ((CANCELACTION & 1) && (CANCELACTION & 2)) {
      switch (ERRORS ? ERRORS->Prompt(ErrSaveChanges, YesNoCancel, rt::ButtonCancel) : rt::ButtonNo) {
        case rt::ButtonYes: PostToWindow(rt::event::Accepted, OKCONTROL); return LevelInform;
        case rt::ButtonCancel: Select(FIRSTFIELD); return LevelInform;
        default: break;
      }
    } else if (CANCELACTION & 1) {
      PostToWindow(rt::event::Accepted, OKCONTROL);
      return LevelInform;
    } else if (ERRORS && ERRORS->RaiseCurrent(ErrConfirmCancel) == LevelCancel) {
      Select(FIRSTFIELD);
      return LevelInform;
    }
  }
  // A cancelled insert gives back its primed number, and if that fails the window stays open.
  if (ORIGINALREQUEST == InsertRecord && RESPONSE == RequestCancelled && PRIMARY->CancelAutoInc() != LevelSilent) {
    Select(FIRSTFIELD);
    return LevelInform;
  }
  // A non-blank last position means add-another saved a record. The response becomes completed,
  // and the buffer is re-read from that record.
  if (!LASTINSERTEDPOSITION.empty() && LASTINSERTEDPOSITION.find_first_not_of(' ') != std::string::npos) {
    RESPONSE = RequestCompleted;
    file->Reget(LASTINSERTEDPOSITION);
  }
  return LevelSilent;
}
