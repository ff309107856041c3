// The browse's set-up, its paging engine (loads, fetches, scrolls, the
// thumb) and the reset rules that decide when a page is rebuilt.
#include "framework/browse/browse_class.h"

#include <algorithm>

#include "framework/browse/cell_editor.h"
#include "framework/data/relation_manager.h"
#include "framework/window/window_manager.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/invariant.h"
#include "runtime/core/queue.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/change_watch.h"
#include "runtime/core/busy.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace {

// A position made only of blanks counts as no record: a new row has one until it is saved and
// reloaded, and an anchor made only of blanks means that no row is to be found.
bool isBlank(const std::string& text) { return rt::rtrim(text).empty(); }

// Positions compare as texts whose trailing blanks mean nothing.
bool samePosition(std::string_view a, std::string_view b) { return rt::rtrim(a) == rt::rtrim(b); }

}  // namespace

// --- Set-up

void BrowseClass::Init(std::int32_t listControl, const rt::AnyRef& viewPosition, WindowManager& window,
                       RelationManager& primary, rt::Queue& listQueue, rt::View& view) {
  // The sort list must exist before ViewManager::Init is given it, and the window registers the
  // browse only after the members are set.
  LISTCONTROL = listControl;
  VIEWPOSITION = viewPosition;
  WINDOW = &window;
  LISTQUEUE = &listQueue;
  SORT = std::make_unique<SortOrderList>();
  FIELDS = std::make_unique<FieldPairs>();
  FIELDS->Init();
  POPUP = std::make_unique<PopupManager>();
  POPUP->Initialise();
  EDITLIST = std::make_unique<std::vector<EditListEntry>>();
  // With RETAINROW set, reloads try to keep the selected record on the same row number of the
  // list.
  RETAINROW = 1;
  ViewManager::Init(view, primary, SORT.get());
  window.AddBrowse(*this);
  if (SELECTING) {
    PRIMARY->ME->UseFile(3);
    // The selecting browse saves the primary file's buffer here, so that CompleteSelection can
    // restore it when the window closes.
    BUFFER = PRIMARY->ME->SaveBuffer();
  }
}

// Keeps a raw pointer before ownership moves to the view manager: moving the unique_ptr does not
// move the object, so the pointer stays valid for filling in the thumb step and the reset pairs.
// The number returned is the one ViewManager::AddSortOrder gives.
int BrowseClass::AddSortOrder(BrowseStep* step, FileKey key) {
  auto entry = std::make_unique<BrowseSortOrder>();
  BrowseSortOrder* order = entry.get();
  const int number = ViewManager::AddSortOrder(key, std::move(entry));
  order->THUMB = step;
  order->RESETS = std::make_unique<FieldPairs>();
  order->RESETS->Init();
  return number;
}

void BrowseClass::SetLocator(BrowseLocator* locator) {
  // Only the active order gets the locator; with no active order, nothing happens.
  if (BrowseSortOrder* order = CurrentOrder()) order->LOCATOR = locator;
}

void BrowseClass::AddColumn(char* field, std::size_t length, char* column) {
  // Both the field and the column are taken as texts of the same length.
  FIELDS->AddPair(rt::AnyRef::text(field, length), rt::AnyRef::text(column, length));
}

void BrowseClass::AddColumn(std::int32_t& field, std::int32_t& column) {
  FIELDS->AddPair(rt::AnyRef(field), rt::AnyRef(column));
}

void BrowseClass::AddColumn(const rt::AnyRef& field, const rt::AnyRef& column) { FIELDS->AddPair(field, column); }

void BrowseClass::AttachToolbar(ToolbarManager& toolbar) {
  TOOLBAR = &toolbar;
  TOOLBARITEM = std::make_unique<ListToolbarClient>();
  TOOLBARITEM->BROWSE = this;
  toolbar.AddClient(*TOOLBARITEM, LISTCONTROL);
  ShareButtons();
}

void BrowseClass::ShareButtons() {
  // Only nonzero controls are copied, so a button set earlier is never cleared here.
  if (!TOOLBARITEM) return;
  if (INSERTCONTROL) TOOLBARITEM->INSERTBUTTON = INSERTCONTROL;
  if (DELETECONTROL) TOOLBARITEM->DELETEBUTTON = DELETECONTROL;
  if (CHANGECONTROL) TOOLBARITEM->CHANGEBUTTON = CHANGECONTROL;
  if (SELECTCONTROL) TOOLBARITEM->SELECTBUTTON = SELECTCONTROL;
  // A list on a tab that is not shown must not take the toolbar from the
  // form around it: it takes it when its tab is chosen.
  if (TOOLBAR) TOOLBAR->SelectClient(ListWindow() && ListProperty(rt::prop::Visible) == 0 ? 0 : LISTCONTROL);
}

BrowseSortOrder* BrowseClass::CurrentOrder() {
  // The cast relies on every entry having been added through AddSortOrder as a BrowseSortOrder.
  return ORDER ? static_cast<BrowseSortOrder*>(ORDER->active()) : nullptr;
}

// --- The list control

rt::Window* BrowseClass::ListWindow() const { return rt::topWindow(); }

std::int32_t BrowseClass::ListProperty(int property) const {
  rt::Window* w = ListWindow();
  // With no window, every property reads as 0. LoadPage then takes Visible as hidden and defers
  // the load.
  return w ? static_cast<std::int32_t>(w->get(LISTCONTROL, property).toInteger()) : 0;
}

void BrowseClass::SetListProperty(int property, std::int32_t value) {
  if (rt::Window* w = ListWindow()) w->set(LISTCONTROL, property, value);
}

std::int32_t BrowseClass::RowsShown() const { return ListProperty(rt::prop::Items); }

void BrowseClass::PostToList(int event, std::int32_t control) {
  if (rt::Window* w = ListWindow()) rt::postToWindow(w->id(), event, control);
}

void BrowseClass::PostCloseWindow() { PostToList(rt::event::CloseWindow, 0); }

std::size_t BrowseClass::RowCount() {
  const std::size_t rows = LISTQUEUE->count();
  // Side effects: the locator's control follows whether there are rows, and an empty queue leaves
  // no selection.
  if (BrowseSortOrder* order = CurrentOrder(); order && order->LOCATOR) order->LOCATOR->EnableControl(rows > 0);
  if (rows == 0) CURRENTCHOICE = 0;
  return rows;
}

void BrowseClass::ShowSelection() {
  const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
  // The selection must lie within the rows unless the queue is empty.
  TARSK_INVARIANT(rows == 0 || (CURRENTCHOICE >= 1 && CURRENTCHOICE <= rows));
  SetListProperty(rt::prop::Selected, CURRENTCHOICE);
  PostToList(rt::event::NewSelection, LISTCONTROL);
}

// --- Rows

bool BrowseClass::ReadRow(std::size_t row) {
  // Queue rows are numbered from 1.
  if (row < 1 || row > LISTQUEUE->count()) return false;
  LISTQUEUE->get(row);
  return true;
}

std::string BrowseClass::RowPosition(std::size_t row) {
  if (!ReadRow(row)) return {};
  return VIEWPOSITION.get().toText();
}

std::string BrowseClass::RecordPositionFrom(std::size_t row, int step) {
  // Walks by step while the row stays within 1..count. With 5 rows and a new, blank row 5,
  // starting from 5 with step -1 gives row 4's position. The result is empty when no row holds a
  // record.
  for (auto r = static_cast<std::int64_t>(row); r >= 1 && r <= static_cast<std::int64_t>(LISTQUEUE->count()); r += step)
    if (std::string position = RowPosition(static_cast<std::size_t>(r)); !isBlank(position)) return position;
  return {};
}

void BrowseClass::ResetViewTo(const std::string& position) {
  // The view is opened before it is positioned.
  Open();
  VIEW->reset(position);
}

void BrowseClass::CopyToRow() {
  // Each field is copied into its column, and the view's position into the row's position. The
  // caller then adds or puts the row.
  FIELDS->AssignLeftToRight();
  VIEWPOSITION.set(rt::Value(VIEW->position()));
}

void BrowseClass::CopyFromRow() {
  // With no rows, the fields are cleared rather than left holding the last record.
  if (LISTQUEUE->count() == 0) {
    FIELDS->ClearLeft();
    return;
  }
  // A selection outside the rows copies nothing.
  if (ReadRow(static_cast<std::size_t>(CURRENTCHOICE))) FIELDS->AssignRightToLeft();
}

void BrowseClass::RereadCurrent() {
  const std::size_t rows = LISTQUEUE->count();
  if (rows == 0) return;
  // The list's own selection is clamped to the rows: a list reporting 0 with 3 rows gives row 1.
  CURRENTCHOICE = std::clamp<std::int32_t>(ListProperty(rt::prop::Selected), 1, static_cast<std::int32_t>(rows));
  const std::string position = RowPosition(static_cast<std::size_t>(CURRENTCHOICE));
  Open();
  VIEW->watch();
  // The error is cleared so that errorCode reflects only this reget. The row is remembered only
  // when the reget succeeded.
  rt::clearError();
  VIEW->reget(position);
  rereadRow_ = rt::errorCode() == 0 ? CURRENTCHOICE : 0;
}

bool BrowseClass::ShowRereadRecord() {
  const std::int32_t row = rereadRow_;
  // The row is cleared first, so the record is shown at most once per reread.
  rereadRow_ = 0;
  if (row == 0 || row != CURRENTCHOICE || !ReadRow(static_cast<std::size_t>(row))) return false;
  CopyToRow();
  LISTQUEUE->put();
  return true;
}

// --- Reading

ErrorLevel BrowseClass::Next() { return AfterRead(ViewManager::Next()); }

ErrorLevel BrowseClass::Previous() { return AfterRead(ViewManager::Previous()); }

ErrorLevel BrowseClass::AfterRead(ErrorLevel level) {
  // LevelInform ends the data. LevelFatal has already been reported and closes the window.
  if (level == LevelInform) {
    // The end of the data: the watched fields get their saved values back.
    if (BrowseSortOrder* order = CurrentOrder(); order && order->RESETS) order->RESETS->AssignRightToLeft();
  } else if (level == LevelFatal) {
    PostCloseWindow();  // reported already; the window closes
  }
  return level;
}

void BrowseClass::FetchRows(std::uint8_t direction) {
  // On return, ITEMSTOFILL holds the rows that could not be read: 0 when the fetch was full,
  // nonzero when it reached the end of the data.
  rereadRow_ = 0;  // the rows move: the number no longer names that record
  const bool up = direction == FetchUp;
  // Quick scan is used only when more than one row is wanted.
  if (QUICKSCAN && ITEMSTOFILL > 1) PRIMARY->SetQuickScan(1, 0);
  std::string anchor;
  bool skipAnchor = false;
  if (LISTQUEUE->count() > 0) {
    // The anchor is the edge row on the side being fetched. The view is reset to it, so the first
    // read may give that record again, and it is skipped once.
    anchor = RowPosition(up ? 1 : LISTQUEUE->count());
    ResetViewTo(anchor);
    skipAnchor = true;
  }
  while (ITEMSTOFILL > 0) {
    const ErrorLevel level = up ? Previous() : Next();
    if (level == LevelInform) break;
    if (level == LevelFatal) break;  // already reported; the window closes
    if (skipAnchor) {
      skipAnchor = false;
      if (samePosition(VIEW->position(), anchor)) continue;  // that row is shown already
    }
    // A full queue drops the row at the far end: the last row when fetching up, the first row when
    // fetching down. Example: 10 of 10 rows and one row down gives Next = row 10's record
    // (skipped), then a new record; row 1 is removed and the new row is added at the end.
    if (static_cast<std::int32_t>(LISTQUEUE->count()) >= LASTITEMS) {
      LISTQUEUE->get(up ? LISTQUEUE->count() : 1);
      LISTQUEUE->remove();
    }
    CopyToRow();
    if (up) LISTQUEUE->add(1);
    else LISTQUEUE->add();
    --ITEMSTOFILL;
  }
  // Switched off again even after a failed read, so that the next
  // single-row read sees the database as it is.
  if (QUICKSCAN) PRIMARY->SetQuickScan(0, 0);
}

// --- Loading a page

void BrowseClass::FindAnchor(const std::string& anchor, std::int32_t saved, std::int32_t& delta) {
  // The selection becomes row 1 for a blank anchor, otherwise the matching row, or 0 when no row
  // matches. delta is the distance from the saved row: saved 5 with the anchor found on row 2
  // gives delta 3, so three more rows are needed above.
  if (isBlank(anchor)) {
    CURRENTCHOICE = 1;
  } else {
    CURRENTCHOICE = 0;
    for (std::size_t row = 1; row <= LISTQUEUE->count(); ++row) {
      if (samePosition(RowPosition(row), anchor)) {
        CURRENTCHOICE = static_cast<std::int32_t>(row);
        break;
      }
    }
  }
  if (RETAINROW) delta = saved - CURRENTCHOICE;
}

// LoadPage fills the queue in up to three passes: down, then up, then down again. Each pass places
// the anchor record back on its saved row where the data allows.
void BrowseClass::LoadPage(std::uint8_t mode) {
  // The anchor keeps as much of a position as the framework's fixed text
  // does: a longer position never matches it, and the first row is taken.
  std::string anchor;
  auto takeAnchor = [&anchor](std::string position) {
    if (position.size() > AnchorCapacity) position.resize(AnchorCapacity);
    anchor = std::move(position);
  };
  // A hidden list is not read. LOADPENDING makes the next SelectSort load it.
  if (!ACTIVEINVISIBLE && ListProperty(rt::prop::Visible) == 0) {
    LOADPENDING = 1;
    return;
  }
  LOADED = 1;
  LOADPENDING = 0;
  rt::BusyScope busy;
  if (CURRENTCHOICE == 0) CURRENTCHOICE = 1;
  std::int32_t delta = 0;
  bool startedEmpty = false;
  if (mode == FromViewPosition) {
    // The view is already positioned, and delta rows above it are wanted so that the record stays
    // on its row. Example: with LASTITEMS 10 and CURRENTCHOICE 4, delta is 3. Seven rows are
    // fetched down, the anchor becomes row 1, and FindAnchor gives delta 3. Three rows are fetched
    // up, and the anchor lands on row 4 with delta 0.
    if (RETAINROW) delta = CURRENTCHOICE - 1;
  } else if (LISTQUEUE->count() > 0) {
    std::string selected = RowPosition(static_cast<std::size_t>(CURRENTCHOICE));
    // A blank selected row (a new one) falls back to the last row that holds a record.
    if (isBlank(selected)) selected = RecordPositionFrom(LISTQUEUE->count(), -1);
    takeAnchor(selected);
    // The reload starts from the top of the current page, not from the selected row.
    ResetViewTo(RecordPositionFrom(1, 1));
  } else {
    startedEmpty = true;
    Restart();
  }
  // The row the selected record held before the reload, used for delta.
  const std::int32_t saved = RETAINROW ? CURRENTCHOICE : 0;
  auto rows = [this] { return static_cast<std::int32_t>(LISTQUEUE->count()); };

  LISTQUEUE->free();
  ITEMSTOFILL = LASTITEMS - delta;
  FetchRows(FetchDown);
  // True when the first downward pass ran out of data.
  const bool shortFetch = ITEMSTOFILL != 0;
  if (isBlank(anchor) && rows() > 0) takeAnchor(RowPosition(1));
  FindAnchor(anchor, saved, delta);
  // With no rows, the view is restarted before the upward pass.
  if (rows() == 0) Restart();
  ITEMSTOFILL = ALLOWUNFILLED ? 0 : LASTITEMS - rows();
  // A load that started empty skips the upward pass. Otherwise it runs to fill the page, or to put
  // delta rows above the anchor when delta is positive.
  if (!startedEmpty && (ITEMSTOFILL != 0 || delta > 0)) {
    ITEMSTOFILL = std::max(ITEMSTOFILL, delta);
    FetchRows(FetchUp);
    if (isBlank(anchor) && rows() > 0) takeAnchor(RowPosition(static_cast<std::size_t>(rows())));
    FindAnchor(anchor, saved, delta);
  }
  // The third pass runs when the anchor ended below its saved row (delta < 0), or when the page is
  // short although the first pass did not run out.
  if (RETAINROW && (delta < 0 || (rows() < LASTITEMS && !shortFetch))) {
    ITEMSTOFILL = std::max(-delta, LASTITEMS - rows());
    FetchRows(FetchDown);
    FindAnchor(anchor, saved, delta);
  }
  // Any excess is trimmed from the top while delta is negative, moving the selection up with it,
  // and from the bottom otherwise.
  while (rows() > LASTITEMS) {
    if (delta < 0) {
      LISTQUEUE->get(1);
      LISTQUEUE->remove();
      ++delta;
      --CURRENTCHOICE;
    } else {
      LISTQUEUE->get(LISTQUEUE->count());
      LISTQUEUE->remove();
    }
  }
  if (CURRENTCHOICE < 1) CURRENTCHOICE = 1;
  if (RowCount() > 0) {
    CURRENTCHOICE = std::min(CURRENTCHOICE, rows());
    CopyFromRow();
  } else {
    // An empty page leaves the primary record buffer cleared.
    PRIMARY->ME->BUFFER->clear();
  }
  TARSK_INVARIANT(rows() <= std::max<std::int32_t>(LASTITEMS, 0));
}

// --- Scrolling

void BrowseClass::ScrollRow(int event) {
  CURRENTEVENT = event;
  const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
  // Within the page, only the selection moves.
  if (event == rt::event::ScrollUp && CURRENTCHOICE > 1) {
    --CURRENTCHOICE;
    return;
  }
  if (event == rt::event::ScrollDown && CURRENTCHOICE < rows) {
    ++CURRENTCHOICE;
    return;
  }
  // With the whole result loaded, there is nothing more to read.
  if (FILELOADED) return;
  ITEMSTOFILL = 1;
  // At an edge, one row is fetched. The page shifts under the selection, which stays on the edge
  // row.
  FetchRows(event == rt::event::ScrollUp ? FetchUp : FetchDown);
}

void BrowseClass::ScrollByPage(int event) {
  CURRENTEVENT = event;
  // After the fetch, n holds the rows that could not be read. With 10 rows shown, a full PageDown
  // leaves the selection on the same row of a new page. If only 4 rows came, the selection moves
  // down by 6, clamped to the rows.
  std::int32_t n = RowsShown();
  if (!FILELOADED) {
    ITEMSTOFILL = n;
    FetchRows(event == rt::event::PageUp ? FetchUp : FetchDown);
    n = ITEMSTOFILL;
  }
  const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
  if (event == rt::event::PageUp) CURRENTCHOICE = std::max(CURRENTCHOICE - n, 1);
  else CURRENTCHOICE = std::min(CURRENTCHOICE + n, rows);
}

void BrowseClass::ScrollToEnd(int event) {
  CURRENTEVENT = event;
  if (!FILELOADED) {
    // The page is rebuilt from the start for ScrollTop, or from the end for ScrollBottom.
    LISTQUEUE->free();
    Restart();
    ITEMSTOFILL = RowsShown();
    FetchRows(event == rt::event::ScrollTop ? FetchDown : FetchUp);
  }
  CURRENTCHOICE = event == rt::event::ScrollTop ? 1 : static_cast<std::int32_t>(LISTQUEUE->count());
}

void BrowseClass::HandleScroll(int event) {
  // 0 means the current event number is taken. An empty queue ignores scrolling.
  if (event == 0) event = rt::eventNumber();
  if (LISTQUEUE->count() == 0) return;
  switch (event) {
    case rt::event::ScrollUp:
    case rt::event::ScrollDown: ScrollRow(event); break;
    case rt::event::PageUp:
    case rt::event::PageDown: ScrollByPage(event); break;
    case rt::event::ScrollTop:
    case rt::event::ScrollBottom: ScrollToEnd(event); break;
    default: return;
  }
  AfterScroll();
}

void BrowseClass::AfterScroll() {
  const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
  if (rows > 0) CURRENTCHOICE = std::clamp(CURRENTCHOICE, 1, rows);
  ShowSelection();
  BrowseSortOrder* order = CurrentOrder();
  if (order && order->LOCATOR) order->LOCATOR->SyncToRow();
  // The thumb follows the row only when the order has no thumb step.
  if (!order || !order->THUMB) PlaceThumbByRow();
  CopyFromRow();
}

void BrowseClass::HandleToolbarScroll(std::int32_t request) {
  int event = 0;
  // Maps toolbar requests to scroll events. Any other request, including 0, does nothing.
  switch (request) {
    case 2004: event = rt::event::ScrollBottom; break;
    case 2005: event = rt::event::ScrollTop; break;
    case 2006: event = rt::event::PageDown; break;
    case 2007: event = rt::event::PageUp; break;
    case 2008: event = rt::event::ScrollDown; break;
    case 2009: event = rt::event::ScrollUp; break;
    default: return;
  }
  HandleScroll(event);
  WINDOW->Reset(0);
  WINDOW->UpdateBrowseBuffers();
}

// --- The thumb

void BrowseClass::PlaceThumbByRow() {
  const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
  // 50 is the middle, used while more data lies either way. With the whole result loaded, the
  // thumb is proportional: row 3 of 12 gives 25, computed in 64 bits. A last fetch that came up
  // short puts the thumb at 100 or 0 when the edge row is selected.
  std::int32_t thumb = 50;
  if (FILELOADED) {
    thumb = rows > 0 ? static_cast<std::int32_t>(static_cast<std::int64_t>(CURRENTCHOICE) * 100 / rows) : 0;
  } else if (ITEMSTOFILL != 0) {
    const bool downwards = CURRENTEVENT == rt::event::ScrollDown || CURRENTEVENT == rt::event::PageDown ||
                           CURRENTEVENT == rt::event::ScrollBottom;
    if (downwards) {
      if (CURRENTCHOICE == rows) thumb = 100;
    } else if (CURRENTCHOICE == 1) {
      thumb = 0;
    }
  }
  SetListProperty(rt::prop::VScrollPos, thumb);
}

void BrowseClass::RefreshScrollBar() {
  BrowseSortOrder* order = CurrentOrder();
  // A scroll bar is shown only when the list was designed with one (HASTHUMB) and the queue fills
  // the list.
  if (HASTHUMB && static_cast<std::int32_t>(LISTQUEUE->count()) >= RowsShown()) {
    SetListProperty(rt::prop::VScroll, 1);
    if (!order || !order->THUMB || !order->FREEELEMENT.bound()) {
      PlaceThumbByRow();
    } else if (LOADED && !LOADPENDING) {
      // The selected row is copied into the fields first, so that the free element holds that
      // row's value for the step.
      CopyFromRow();
      SetListProperty(rt::prop::VScrollPos, order->THUMB->PositionOf(order->FREEELEMENT.get()) & 0xFF);
    }
  } else {
    SetListProperty(rt::prop::VScroll, 0);
  }
}

void BrowseClass::TakeThumbDrag() {
  const std::int32_t p = ListProperty(rt::prop::VScrollPos) & 0xFF;
  BrowseSortOrder* order = CurrentOrder();
  // p 1 or less goes to the top and 100 to the bottom. With a thumb step, the view restarts at the
  // step's value for p. With the whole result loaded, the selection jumps proportionally: p 40 of
  // 25 rows gives row 10. Otherwise the list pages toward the side of the middle, and exactly 50
  // does nothing.
  if (p <= 1) {
    PostToList(rt::event::ScrollTop, LISTCONTROL);
  } else if (p == 100) {
    PostToList(rt::event::ScrollBottom, LISTCONTROL);
  } else if (order && order->FREEELEMENT.bound() && order->THUMB) {
    order->FREEELEMENT.set(order->THUMB->ValueAt(p));
    RestartAtBuffer();
  } else if (FILELOADED) {
    const auto rows = static_cast<std::int32_t>(LISTQUEUE->count());
    CURRENTCHOICE = static_cast<std::int32_t>(static_cast<std::int64_t>(p) * rows / 100);
    AfterScroll();
  } else if (p < 50) {
    PostToList(rt::event::PageUp, LISTCONTROL);
  } else if (p > 50) {
    PostToList(rt::event::PageDown, LISTCONTROL);
  }
}

void BrowseClass::RefreshThumbLimits() {
  rt::BusyScope busy;
  BrowseSortOrder* order = CurrentOrder();
  if (!order || !order->THUMB || !order->THUMB->NeedsLimits()) return;
  // Limits are read only when the list is full, or when unfilled pages are allowed.
  if (!ALLOWUNFILLED && RowsShown() > static_cast<std::int32_t>(LISTQUEUE->count())) return;
  Restart();
  // The last record gives the high value and the first the low one. Either read failing to return
  // LevelSilent leaves the limits as they were.
  if (Previous() != LevelSilent) return;
  const rt::Value high = order->FREEELEMENT.get();
  Restart();
  if (Next() != LevelSilent) return;
  const rt::Value low = order->FREEELEMENT.get();
  order->THUMB->SetLimits(low, high);
}

// --- Reset rules

bool BrowseClass::LimitsChanged() {
  bool changed = false;
  // With the whole result loaded, LASTITEMS becomes WholeResult without counting as a change.
  // Otherwise it follows the rows shown.
  if (const std::int32_t shown = RowsShown(); shown != LASTITEMS) {
    if (FILELOADED) {
      LASTITEMS = WholeResult;
    } else {
      LASTITEMS = shown;
      changed = true;
    }
  }
  if (!changed && !ViewManager::LimitsChanged()) {
    BrowseSortOrder* order = CurrentOrder();
    // The reset pairs compare the watched fields with the copies SelectSort saved.
    if (!order || !order->RESETS || order->RESETS->Equal()) return false;
  }
  // Any change marks the page for reload.
  LOADPENDING = 1;
  return true;
}

bool BrowseClass::SelectSort(int orderNumber, std::uint8_t force) {
  bool result = false;
  bool orderChanged = false;
  if (SelectOrder(orderNumber)) {
    if (BrowseSortOrder* order = CurrentOrder(); order && order->LOCATOR) order->LOCATOR->SyncToRow();
    orderChanged = true;
  }
  const bool limitsChanged = LimitsChanged();
  // The page is reloaded only when something changed, a reload is forced, the page was never
  // loaded, or a load is pending.
  if (limitsChanged || orderChanged || force || !LOADED || LOADPENDING) {
    // Saves the watched fields for later LimitsChanged checks and for AfterRead's restore at the
    // end of the data.
    if (BrowseSortOrder* order = CurrentOrder(); order && order->RESETS) order->RESETS->AssignLeftToRight();
    ApplyOrder();
    ApplyFilter();
    // The first load of a selecting or start-at-current browse starts at the record buffer's free
    // element.
    if ((SELECTING || STARTATCURRENT) && !LOADED) {
      StartAt(FreeElementPosition());
      LoadPage(FromViewPosition);
    } else if (LISTQUEUE->count() > 0) {
      // The position comes from the queue's buffer.
      ResetViewTo(VIEWPOSITION.get().toText());
      LoadPage(FromViewPosition);
    } else {
      LoadPage(AroundShownRows);
    }
    // A deferred load leaves the result false.
    if (!LOADPENDING) {
      ShowSelection();
      RefreshThumbLimits();
      result = true;
    }
  }
  CopyFromRow();
  return result;
}

void BrowseClass::TakeHeaderClick() {
  rt::Window* w = ListWindow();
  if (!w || !ORDER || !FIELDS || !FIELDS->LIST) return;
  const auto column = w->get(LISTCONTROL, rt::prop::MouseDownColumn).toInteger();
  // The column number counts from 1.
  if (column < 1 || column > static_cast<std::int64_t>(FIELDS->LIST->size())) return;
  const rt::AnyRef& field = (*FIELDS->LIST)[static_cast<std::size_t>(column - 1)].LEFT;
  for (std::size_t n = 0; n < ORDER->entries.size(); ++n) {
    const rt::AnyRef& lead = ORDER->entries[n]->FREEELEMENT;
    // Columns are matched by the field they refer to. Order numbers count from 1, and clicking the
    // current order's column does nothing.
    if (!lead.bound() || !lead.sameTarget(field)) continue;
    if (n + 1 != ORDER->current) SelectSort(static_cast<int>(n + 1), 0);
    return;
  }
}

bool BrowseClass::ApplySort(std::uint8_t force) {
  // Reselects the current order, or 0 when there are no orders.
  return SelectSort(ORDER ? static_cast<int>(ORDER->current) : 0, force);
}

void BrowseClass::RestartAtBuffer() {
  BrowseSortOrder* order = CurrentOrder();
  // The view starts at the buffer's key values over all components of the main key, or over one
  // component when the order has none.
  const int components = order && order->MAINKEY != NoKey ? PRIMARY->ME->GetComponents(order->MAINKEY) : 1;
  StartAt(components);
  LoadPage(FromViewPosition);
  RefreshControls();
}

void BrowseClass::RestartAtFileRecord() {
  Open();
  // The view is placed on the file's current record, so that record becomes the anchor of the
  // reload.
  VIEW->resetToRecord();
  LoadPage(FromViewPosition);
}

void BrowseClass::RefreshControls() {
  if (BrowseSortOrder* order = CurrentOrder(); order && order->LOCATOR) order->LOCATOR->Refresh();
  rt::Window* w = ListWindow();
  if (!w) return;
  const bool hasRows = RowCount() > 0;
  for (std::int32_t control : {CHANGECONTROL, DELETECONTROL, PRINTCONTROL}) {
    if (control == 0) continue;
    if (hasRows) w->enable(control);
    else w->disable(control);
  }
  if (SELECTCONTROL != 0) {
    if (SELECTING) {
      // The select button works only in a selecting browse with rows, and only while the window's
      // request is SelectRecord. HIDESELECT hides it in any other browse.
      if (hasRows && WINDOW->REQUEST == SelectRecord) {
        w->enable(SELECTCONTROL);
        w->set(SELECTCONTROL, rt::prop::Default, 1);
      } else {
        w->disable(SELECTCONTROL);
      }
    } else if (HIDESELECT) {
      w->disable(SELECTCONTROL);
      w->hide(SELECTCONTROL);
    }
  }
  RefreshScrollBar();
  if (TOOLBAR) TOOLBAR->ShowButtons();
  w->display(LISTCONTROL);
  w->set(LISTCONTROL, rt::prop::Selected, CURRENTCHOICE);
}

// --- End

void BrowseClass::Kill() {
  // A null FIELDS marks a browse already killed, so a second Kill returns here.
  if (!FIELDS) return;  // killed already
  changes_.reset();
  if (SORT) {
    // Each order's thumb step and reset pairs are killed before the view manager frees the orders.
    for (auto& entry : SORT->entries) {
      auto* order = static_cast<BrowseSortOrder*>(entry.get());
      if (order->THUMB) order->THUMB->Kill();
      if (order->RESETS) order->RESETS->Kill();
      order->RESETS.reset();
    }
  }
  ViewManager::Kill();
  ORDER = nullptr;
  SORT.reset();
  FIELDS->Kill();
  FIELDS.reset();
  if (POPUP) POPUP->Release();
  POPUP.reset();
  TOOLBARITEM.reset();
  if (QUERY) QUERY->Kill();
  if (FREEEIP) {
    ownEip_.reset();
    EIP = nullptr;
    FREEEIP = 0;
  }
  if (EDITLIST) {
    // Only entries with FREEUP own their control.
    for (EditListEntry& entry : *EDITLIST)
      if (entry.FREEUP) delete entry.CONTROL;
  }
  EDITLIST.reset();
}
