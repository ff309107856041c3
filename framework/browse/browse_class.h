#pragma once
// A browse list: shows the records of a view in a list-box control one page
// at a time. Its queue holds only the rows the list shows, each with the
// view position of its record, and it reads more rows forwards or backwards
// as the user scrolls, pages, jumps to either end or drags the thumb; after
// a reload it shows the selected record again, on the same row where it can.
// Around the list it runs its companions: the update buttons and keys, the
// popup menu, the toolbar, a locator per sort order, query by example and
// edit in place; it asks an update procedure to insert, change or delete and
// repositions itself on the result, and in a window opened to select a
// record it hands the chosen one back.
//
// Promises, after every load and fetch: the queue never holds more rows
// than the list shows; row n of the queue is row n of the list; the
// selected row lies between 1 and the row count while there are rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/browse_extensions.h"
#include "framework/browse/browse_sort_order.h"
#include "framework/data/field_pairs.h"
#include "framework/data/view_manager.h"
#include "framework/services/list_toolbar_client.h"
#include "framework/services/popup_manager.h"
#include "framework/services/toolbar_manager.h"
#include "framework/services/toolbar_targets.h"
#include "framework/window/window_browse.h"
#include "runtime/core/any_ref.h"

namespace rt {
class ChangeSubscription;
class Queue;
class Window;
}  // namespace rt

class RelationManager;
class WindowManager;

class BrowseClass : public ViewManager, public WindowBrowse, public ToolbarListTarget {
 public:
  // Directions of FetchRows.
  static constexpr std::uint8_t FetchUp = 1, FetchDown = 2;
  // Modes of LoadPage.
  static constexpr std::uint8_t AroundShownRows = 1, FromViewPosition = 2;
  // The longest view position a reload can find its row by.
  static constexpr std::size_t AnchorCapacity = 512;
  static constexpr std::int32_t WholeResult = 2147483647;

  BrowseClass();
  ~BrowseClass() override;

  // Override points, in slot order (0-17 are the view manager's).
  bool LimitsChanged() override;
  void Kill() override;
  ErrorLevel Next() override;
  ErrorLevel Previous() override;
  virtual std::uint8_t AskRecord(std::uint8_t request);
  virtual std::uint8_t AskInPlace(std::uint8_t request);
  virtual void FetchRows(std::uint8_t direction);
  virtual void AfterAsk(std::uint8_t& request, std::uint8_t& response);
  virtual void RestartAtBuffer();
  virtual void RestartAtFileRecord();
  virtual void RefreshThumbLimits();
  virtual void LoadPage(std::uint8_t mode);
  bool ApplySort(std::uint8_t force) override;
  virtual void ScrollToEnd(int event);
  virtual void ScrollRow(int event);
  virtual void ScrollByPage(int event);
  void SetupListControl() override;
  virtual void CopyToRow();
  virtual bool SelectSort(int orderNumber, std::uint8_t force);
  void HandleEvent() override;
  virtual bool HandleKey();
  virtual void RunQuery();
  virtual void HandleNewSelection();
  virtual void HandleScroll(int event);
  virtual void HandleToolbarScroll(std::int32_t request);
  virtual void CopyFromRow();
  void RereadCurrent() override;
  // Shows the record as RereadCurrent read it last in its row, when that
  // row is still the selected one and nothing has reloaded the page since:
  // another station's change since the page was read is then what the row
  // holds, not what it showed. False when there is nothing to show.
  bool ShowRereadRecord();
  void RefreshControls() override;

  // Set-up, in this order.
  void Init(std::int32_t listControl, const rt::AnyRef& viewPosition, WindowManager& window,
            RelationManager& primary, rt::Queue& listQueue, rt::View& view);
  int AddSortOrder(BrowseStep* step, FileKey key);
  void SetLocator(BrowseLocator* locator);
  void AddColumn(char* field, std::size_t length, char* column);
  void AddColumn(std::int32_t& field, std::int32_t& column);
  void AddColumn(const rt::AnyRef& field, const rt::AnyRef& column);
  void AttachToolbar(ToolbarManager& toolbar);
  void ShareButtons();
  // Keeps the list live, once its window is open: when any station changes
  // the view's table, the browse reloads its page around the selected
  // record as its own reload does, as soon as its window waits for input
  // again. A window of its thread opened above it (a form) holds the reload
  // back until it closes, so a record being edited is never read over.
  // False, with the error set, when the table cannot be watched; the list
  // then works as before. Kill stops the watch.
  [[nodiscard]] bool WatchForChanges();

  // Rows in the queue; with none, the locator's control is disabled and no
  // row is selected.
  std::size_t RowCount();
  // Selects CURRENTCHOICE in the list and tells the window of it.
  void ShowSelection();

  void SetSelecting(std::uint8_t selecting) override { SELECTING = selecting; }
  std::int32_t ToolbarListControl() const override { return LISTCONTROL; }

  // The current sort order, as the browse's own kind of entry.
  BrowseSortOrder* CurrentOrder();

  std::uint8_t ACTIVEINVISIBLE = 0;
  std::uint8_t ALLOWUNFILLED = 0;
  std::uint8_t ARROWACTION = 0;
  std::uint16_t ASKPROCEDURE = 0;
  std::int32_t BUFFER = 0;
  std::int32_t CHANGECONTROL = 0;
  std::int32_t CURRENTCHOICE = 0;
  std::int32_t CURRENTEVENT = 0;
  std::int32_t DELETECONTROL = 0;
  std::unique_ptr<std::vector<EditListEntry>> EDITLIST;
  BrowseInPlaceEditor* EIP = nullptr;
  std::uint8_t ENTERACTION = 0;
  std::unique_ptr<FieldPairs> FIELDS;
  std::uint8_t FILELOADED = 0;
  std::uint8_t FOCUSLOSSACTION = 0;
  std::uint8_t FREEEIP = 0;
  std::uint8_t HASTHUMB = 0;
  std::uint8_t HIDESELECT = 0;
  std::int32_t INSERTCONTROL = 0;
  std::int32_t ITEMSTOFILL = 0;
  std::int32_t LASTCHOICE = 0;
  std::int32_t LASTITEMS = 0;
  std::int32_t LISTCONTROL = 0;
  rt::Queue* LISTQUEUE = nullptr;
  std::uint8_t LOADED = 0;
  std::uint8_t LOADPENDING = 0;
  std::uint8_t RETAINROW = 1;
  std::int32_t PRINTCONTROL = 0;
  std::uint16_t PRINTPROCEDURE = 0;
  std::unique_ptr<PopupManager> POPUP;
  BrowseQuery* QUERY = nullptr;
  std::int32_t QUERYCONTROL = 0;
  std::int32_t QUERYRESULT = 0;
  std::uint8_t QUERYSHARED = 0;
  std::uint8_t QUICKSCAN = 0;
  std::uint8_t RECORDSTATUS = 0;
  std::int32_t SELECTCONTROL = 0;
  std::uint8_t SELECTING = 0;
  std::uint8_t SELECTWHOLERECORD = 0;
  std::unique_ptr<SortOrderList> SORT;
  std::uint8_t STARTATCURRENT = 0;
  std::uint8_t TABACTION = 0;
  ToolbarManager* TOOLBAR = nullptr;
  std::int32_t TOOLCONTROL = 0;
  std::unique_ptr<ListToolbarClient> TOOLBARITEM;
  rt::AnyRef VIEWPOSITION;
  WindowManager* WINDOW = nullptr;

 protected:
  // The browse's window: its thread's top window while the browse runs.
  rt::Window* ListWindow() const;
  std::int32_t ListProperty(int property) const;
  void SetListProperty(int property, std::int32_t value);
  // Rows the list control shows.
  std::int32_t RowsShown() const;
  void PlaceThumbByRow();
  void RefreshScrollBar();
  void AfterScroll();
  void TakeThumbDrag();
  // A click on a column's header: the sort order that column leads (its
  // first free key component) becomes the current one, as choosing its
  // tab would make it; a column that leads none changes nothing.
  void TakeHeaderClick();

 private:
  void FindAnchor(const std::string& anchor, std::int32_t saved, std::int32_t& delta);
  // Reads queue row `row` into the queue's buffer; false when there is none.
  bool ReadRow(std::size_t row);
  std::string RowPosition(std::size_t row);
  // The position of the first row from `row` on, going by `step`, that
  // holds a record: a new row has none until it is saved and reloaded.
  std::string RecordPositionFrom(std::size_t row, int step);
  void ResetViewTo(const std::string& position);
  // What every read of the view is followed by.
  ErrorLevel AfterRead(ErrorLevel level);
  void PostToList(int event, std::int32_t control);
  void PostCloseWindow();
  // Finishes a key the browse took: controls refreshed, selection shown.
  bool FinishKey();
  bool LocatorKey();
  void SetQueryFilter();
  void CompleteSelection();
  void ReloadAfterChange();

  std::unique_ptr<BrowseInPlaceEditor> ownEip_;
  // The row whose record RereadCurrent read last; 0 = none, or it failed.
  std::int32_t rereadRow_ = 0;
  std::unique_ptr<rt::ChangeSubscription> changes_;
};
