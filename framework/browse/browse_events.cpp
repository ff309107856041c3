// The browse's answers to its window's events: list events, alerted keys and
// button presses; update requests through an update procedure or edit in
// place with the page rebuilt on their result; the selecting browse's hand
// back of the chosen record; its alert keys and popup items; and query by
// example.
#include <algorithm>

#include "framework/browse/browse_class.h"
#include "framework/data/relation_manager.h"
#include "framework/window/window_manager.h"
#include "runtime/core/queue.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/change_watch.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace {

// The request passed to the print procedure.
constexpr int PrintRequest = 5;
// Name of the filter that query by example sets on the view.
constexpr const char* QueryFilterId = "9 - QBE";

// Alert slots of the browse's keys on its list.
constexpr int DoubleClickSlot = 252, RightButtonSlot = 249, InsertSlot = 255, ChangeSlot = 253, DeleteSlot = 254;

InPlaceEditorFactory& defaultInPlaceEditor() {
  // Empty until SetDefaultInPlaceEditor sets it.
  static InPlaceEditorFactory factory;
  return factory;
}

}  // namespace

void SetDefaultInPlaceEditor(InPlaceEditorFactory factory) { defaultInPlaceEditor() = std::move(factory); }

std::unique_ptr<BrowseInPlaceEditor> MakeDefaultInPlaceEditor() {
  // Null when no factory is set; AskInPlace then cancels.
  return defaultInPlaceEditor() ? defaultInPlaceEditor()() : nullptr;
}

// --- Events

void BrowseClass::HandleEvent() {
  const int event = rt::eventNumber();
  const std::int32_t control = rt::eventControl();
  // An unset control (0) never matches an event.
  if (control != 0 && control == LISTCONTROL) {
    switch (event) {
      case rt::event::NewSelection: HandleNewSelection(); break;
      case rt::event::ScrollUp:
      case rt::event::ScrollDown:
      case rt::event::PageUp:
      case rt::event::PageDown:
      case rt::event::ScrollTop:
      case rt::event::ScrollBottom: HandleScroll(0); break;
      case rt::event::Locate: RunQuery(); break;
      case rt::event::AlertKey: HandleKey(); break;
      case rt::event::ScrollDrag: TakeThumbDrag(); break;
      case rt::event::HeaderPressed: TakeHeaderClick(); break;
      case rt::event::TableChanged: ReloadAfterChange(); break;
      default: break;
    }
  }
  // A saved query picked from the popup runs that query.
  if (event == rt::event::NewSelection && control != 0 && control == QUERYCONTROL && QUERY && POPUP &&
      QUERY->TakeSavedQueryChoice(*POPUP))
    RunQuery();
  if (event == rt::event::Accepted && control != 0) {
    // Update buttons first store the window's browse buffers, so that the procedure sees current
    // values.
    if (control == DELETECONTROL) {
      WINDOW->UpdateBrowseBuffers();
      AskRecord(DeleteRecord);
    } else if (control == CHANGECONTROL) {
      WINDOW->UpdateBrowseBuffers();
      AskRecord(ChangeRecord);
    } else if (control == INSERTCONTROL) {
      WINDOW->UpdateBrowseBuffers();
      AskRecord(InsertRecord);
    } else if (control == SELECTCONTROL) {
      // Sets the response, then closes the window; the CloseWindow event then runs
      // CompleteSelection.
      WINDOW->RESPONSE = RequestCompleted;
      PostCloseWindow();
    } else if (control == PRINTCONTROL) {
      // The print procedure gets the record read afresh; the row's values are put back afterwards.
      RereadCurrent();
      WINDOW->CallProcedure(PRINTPROCEDURE, PrintRequest);
      CopyFromRow();
    } else if (control == QUERYCONTROL) {
      if (QUERY) QUERY->ClearLastChoice();
      RunQuery();
    } else if (control == TOOLCONTROL) {
      if (POPUP) POPUP->StartToolbox("Browse Actions");
    } else if (BrowseSortOrder* order = CurrentOrder();
               order && order->LOCATOR && order->LOCATOR->CONTROL == control && order->LOCATOR->HandleAccepted()) {
      // An accepted locator entry reloads the page at the located key and gives the list the
      // focus.
      StartAt(FreeElementPosition());
      if (rt::Window* w = ListWindow()) w->select(LISTCONTROL);
      LoadPage(FromViewPosition);
      order->LOCATOR->AfterLocate();
      RefreshControls();
      ShowSelection();
    }
  }
  if (event == rt::event::CloseWindow && SELECTING) CompleteSelection();
}

void BrowseClass::CompleteSelection() {
  FileManager& file = *PRIMARY->ME;
  // A completed selection restores the saved buffer and then loads the chosen record, reread whole
  // when SELECTWHOLERECORD is set. A cancelled one only restores the buffer, with the other flag.
  if (WINDOW->RESPONSE == RequestCompleted) {
    file.RestoreBuffer(BUFFER, false);
    if (SELECTWHOLERECORD) RereadCurrent();
    else CopyFromRow();
  } else {
    file.RestoreBuffer(BUFFER, true);
  }
}

bool BrowseClass::FinishKey() {
  RefreshControls();
  ShowSelection();
  return true;
}

bool BrowseClass::LocatorKey() {
  BrowseSortOrder* order = CurrentOrder();
  if (!order || !order->LOCATOR) return false;
  // A key the locator took repositions the page. Any other key counts as handled only while there
  // are rows.
  if (order->LOCATOR->HandleKey()) {
    StartAt(FreeElementPosition());
    LoadPage(FromViewPosition);
    return FinishKey();
  }
  if (LISTQUEUE->count() > 0) return FinishKey();
  return false;
}

bool BrowseClass::HandleKey() {
  const int key = rt::keyCode();
  if (key == rt::key::MouseRightUp) {
    // A right click moves the selection to the row under the mouse and returns false.
    if (const std::int32_t row = ListProperty(rt::prop::MouseDownRow); row > 0) CURRENTCHOICE = row;
    ShowSelection();
    return false;
  }
  // Keys act through their buttons: an Accepted event is posted, so HandleEvent runs the same path
  // as a press.
  auto press = [this](std::int32_t control) {
    PostToList(rt::event::Accepted, control);
  };
  if (LISTQUEUE->count() > 0) {
    switch (key) {
      case rt::key::Insert:
        if (INSERTCONTROL == 0) return false;
        press(INSERTCONTROL);
        return FinishKey();
      case rt::key::Delete:
        if (DELETECONTROL == 0) return false;
        press(DELETECONTROL);
        return FinishKey();
      // In a selecting browse, a double click selects; otherwise it acts as Change.
      case rt::key::MouseLeft2:
        if (SELECTING) {
          if (SELECTCONTROL == 0) return false;
          press(SELECTCONTROL);
          return FinishKey();
        }
        [[fallthrough]];
      case rt::key::CtrlEnter:
        if (CHANGECONTROL == 0) return false;
        press(CHANGECONTROL);
        CopyFromRow();
        return FinishKey();
      default:
        return LocatorKey();
    }
  }
  // With no rows, only the locator and Insert act.
  const bool located = LocatorKey();
  if (key == rt::key::Insert && INSERTCONTROL != 0) {
    press(INSERTCONTROL);
    return FinishKey();
  }
  return located;
}

void BrowseClass::HandleNewSelection() {
  if (const auto rows = static_cast<std::int32_t>(LISTQUEUE->count()); rows > 0) {
    CURRENTCHOICE = std::clamp(ListProperty(rt::prop::Selected), 1, rows);
    LASTCHOICE = CURRENTCHOICE;
  }
  CopyFromRow();
  // A right click opens the popup; any other selection change resets the window.
  if (rt::keyCode() == rt::key::MouseRightUp) {
    if (POPUP) POPUP->Ask();
  } else {
    WINDOW->Reset(0);
  }
}

// --- Update requests

std::uint8_t BrowseClass::AskRecord(std::uint8_t request) {
  // The request repeats while the update form leaves a navigation request; that request is cleared
  // at the start of each round.
  std::uint8_t response = RequestCancelled;
  do {
    if (WINDOW->VCRREQUEST) *WINDOW->VCRREQUEST = 0;
    if (rt::keyCode() == rt::key::MouseRightUp) rt::setKeyCode(0);
    if (ASKPROCEDURE != 0) {
      // An insert primes a new record before the procedure runs.
      if (request == InsertRecord) PrimeRecord(false);
      response = WINDOW->CallProcedure(ASKPROCEDURE, request);
      AfterAsk(request, response);
    } else {
      response = AskInPlace(request);
    }
  } while (WINDOW->VCRREQUEST && *WINDOW->VCRREQUEST != 0);
  return response;
}

void BrowseClass::AfterAsk(std::uint8_t& request, std::uint8_t& response) {
  const std::int32_t navigation = WINDOW->VCRREQUEST ? *WINDOW->VCRREQUEST : 0;
  if (response == RequestCompleted) {
    Open();
    VIEW->flush();
    // A delete removes the selected row before reloading around the rest. An insert or change
    // reloads around the file's record, so that record is selected.
    if (request == DeleteRecord) {
      if (ReadRow(static_cast<std::size_t>(CURRENTCHOICE))) LISTQUEUE->remove();
      LoadPage(AroundShownRows);
    } else {
      RestartAtFileRecord();
    }
  } else {
    LoadPage(AroundShownRows);
  }
  // A navigation of 2000, or 2008 during an insert, makes the next round an insert on a cleared
  // buffer. Any other goes to HandleToolbarScroll, so the next round works on the record it moves
  // to.
  if (navigation == 2000 || (navigation == 2008 && request == InsertRecord)) {
    request = InsertRecord;
    FileManager& file = *PRIMARY->ME;
    file.FILE->getAt({});  // at no record
    rt::clearError();
    file.BUFFER->clear();
  } else {
    HandleToolbarScroll(navigation);
  }
  // Only the last round, with no navigation, refreshes the thumb limits, the controls and the
  // focus.
  if (navigation == 0) {
    RefreshThumbLimits();
    RefreshControls();
    ShowSelection();
    if (rt::Window* w = ListWindow()) w->select(LISTCONTROL);
  }
}

std::uint8_t BrowseClass::AskInPlace(std::uint8_t request) {
  if (!EIP) {
    // A default editor made here is owned by the browse; FREEEIP tells Kill to free it.
    ownEip_ = MakeDefaultInPlaceEditor();
    EIP = ownEip_.get();
    FREEEIP = EIP ? 1 : 0;
  }
  if (!EIP) return RequestCancelled;
  InPlaceLinks links;
  links.ARROW = &ARROWACTION;
  links.ENTER = &ENTERACTION;
  links.FOCUSLOSS = &FOCUSLOSSACTION;
  links.TAB = &TABACTION;
  links.BC = this;
  links.EQ = EDITLIST.get();
  links.FIELDS = FIELDS.get();
  links.LISTCONTROL = LISTCONTROL;
  links.ERRORS = WINDOW->ERRORS;
  links.VCRREQUEST = WINDOW->VCRREQUEST;
  // Links are attached before every request, so the editor always sees the current actions and
  // controls.
  EIP->Attach(links);
  const std::uint8_t response = EIP->EditRequest(request);
  // The editor's own loop on this window may have taken the change's
  // event; posted again, it reloads what the edit's reload did not see.
  if (changes_ && changes_->pending()) PostToList(rt::event::TableChanged, LISTCONTROL);
  return response;
}

// --- Alert keys and popup items

void BrowseClass::SetupListControl() {
  rt::Window* w = ListWindow();
  if (!w) return;
  auto alert = [&](int slot, int key) { w->set(LISTCONTROL, {rt::prop::Alert, slot}, key); };
  alert(DoubleClickSlot, rt::key::MouseLeft2);
  alert(RightButtonSlot, rt::key::MouseRightUp);
  // Remembers whether the list was designed with a scroll bar, then hides the bar until
  // RefreshScrollBar finds the queue full.
  HASTHUMB = ListProperty(rt::prop::VScroll) != 0 ? 1 : 0;
  SetListProperty(rt::prop::VScroll, 0);
  if (SORT)
    for (auto& entry : SORT->entries)
      if (auto* order = static_cast<BrowseSortOrder*>(entry.get()); order->LOCATOR)
        order->LOCATOR->RegisterKeys(LISTCONTROL);
  // Key alerts and popup items are added only for controls that are set.
  if (!POPUP) return;
  if (INSERTCONTROL) {
    alert(InsertSlot, rt::key::Insert);
    POPUP->AddItemMimic("&Insert", "!&Insert", INSERTCONTROL);
  }
  if (CHANGECONTROL) {
    alert(ChangeSlot, rt::key::CtrlEnter);
    POPUP->AddItemMimic("&Change", "!&Change", CHANGECONTROL);
  }
  if (DELETECONTROL) {
    alert(DeleteSlot, rt::key::Delete);
    POPUP->AddItemMimic("&Delete", "!&Delete", DELETECONTROL);
  }
  if (PRINTCONTROL) POPUP->AddItemMimic("&Print", "!&Print", PRINTCONTROL);
  if (QUERYCONTROL) {
    if (QUERY && QUERY->SavesQueries()) QUERY->BuildSavedQueryItems(*POPUP, QUERYCONTROL);
    if (w->get(QUERYCONTROL, rt::prop::Hide).toInteger() == 0) {
      POPUP->AddMenuItem("Separator2", "-");
      POPUP->AddItemMimic("&Query", "!&Query", QUERYCONTROL);
    }
  }
  if (SELECTING && SELECTCONTROL) POPUP->AddItemMimic("&Select", "!&Select", SELECTCONTROL);
  if (TOOLCONTROL) {
    POPUP->AddMenuItem("-");
    POPUP->SetToolbox(POPUP->AddItemMimic("&Toolbox", "!&Toolbox", TOOLCONTROL), false);
  }
}

// --- Query by example

void BrowseClass::SetQueryFilter() {
  const std::string filter = QUERY->BuildFilter();
  // The filter is set under its own name and, when QUERYRESULT is set, shown in that control.
  SetNamedFilter(QueryFilterId, filter);
  if (QUERYRESULT != 0)
    if (rt::Window* w = ListWindow()) w->set(QUERYRESULT, rt::prop::Text, rt::Value(filter));
}

void BrowseClass::RunQuery() {
  if (!QUERY) return;
  if (QUERY->Ask(1)) {
    // A shared query sets its filter on every order and then returns to the current order.
    if (QUERYSHARED) {
      const auto current = static_cast<int>(ORDER->current);
      for (std::size_t n = 1; n <= ORDER->entries.size(); ++n) {
        SelectOrder(static_cast<int>(n));
        SetQueryFilter();
      }
      SelectOrder(current);
    } else {
      SetQueryFilter();
    }
    // The forced sort reloads the page under the new filter.
    ApplySort(1);
  }
  // Saved-query items are rebuilt even when the query was cancelled.
  if (QUERY->SavesQueries() && POPUP) QUERY->BuildSavedQueryItems(*POPUP, QUERYCONTROL);
}
