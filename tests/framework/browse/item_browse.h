#pragma once
// A browse procedure for tests over a small table of items (name, number,
// id numbered by the database), set up the way the program's own browses
// are: a 10-row list with Insert, Change, Delete and optionally Select
// buttons, a locator, and an update procedure that the test supplies.
// Runs on a 4GL thread of its own.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/browse/browse_class.h"
#include "framework/browse/edit_in_place_manager.h"
#include "framework/browse/letter_locator.h"
#include "framework/window/window_manager.h"
#include "runtime/core/queue.h"
#include "runtime/data/view.h"
#include "runtime/ui/window.h"
#include "tests/framework/data/family_fixture.h"

namespace fwtest {

rt::RecordDescription itemRecord();
rt::TableDescription itemTable();
// The statements that make the item table on one backend.
std::vector<std::string> itemTableStatements(bool postgres);
enum ItemKey { ItemPK = 0, ItemByName = 1, ItemByNumber = 2 };

// The item table's file with its managers; one per test.
struct ItemFiles {
  // numbered: the number key numbers new records, storing them as they are
  // primed (the framework's own numbering by adding the record early).
  explicit ItemFiles(ErrorManager& errors, bool numbered = false);
  ~ItemFiles();

  rt::Record record{itemRecord()};
  rt::File file{itemTable(), record};
  FileManager manager;
  RelationManager relations;
};

// Control numbers of the browse window.
inline constexpr int ItemList = 1, InsertButton = 2, ChangeButton = 3, DeleteButton = 4, SelectButton = 5,
                     CloseButton = 6, LocatorEntry = 7, Sheet = 8, FirstTab = 9, SecondTab = 10, QueryButton = 11,
                     QueryResult = 12;

class ItemBrowse;

struct ItemBrowseOptions {
  ItemKey order = ItemPK;
  std::vector<ItemKey> moreOrders;  // further sort orders, after `order`
  std::uint8_t request = 0;
  int rows = 10;
  bool buttons = true;          // Insert, Change, Delete
  bool selectButton = false;
  bool locator = false;
  std::uint8_t noCase = 0;
  std::uint8_t fileLoaded = 0;
  std::uint8_t retainRow = 1;
  std::uint8_t allowUnfilled = 0;
  bool toolbar = false;
  bool resizer = false;         // the list follows the window's size
  bool onSecondTab = false;     // the list lies on the second tab of a sheet
  std::uint8_t activeInvisible = 0;
  std::uint8_t quickScan = 0;
  // The update procedure, run on the browse's thread; its response.
  std::function<std::uint8_t(ItemBrowse& browse, std::uint8_t request)> update;
  // The record buffer's name before the browse starts.
  std::string nameBefore;
  // Query by example: a Query button and a query-result text; the browse
  // uses the query (which the test owns) and shares it between its orders.
  BrowseQuery* query = nullptr;
  std::uint8_t queryShared = 0;
  // Edit in place instead of an update procedure (ASKPROCEDURE 0), with the
  // browse's action bytes; the columns listed get no editor; a non-zero
  // insertPlace gives the browse its own manager with that INSERT.
  bool editInPlace = false;
  std::uint8_t tabAction = 0, enterAction = 0, arrowAction = 0, focusLossAction = 0;
  std::vector<int> columnsWithoutEditor;
  std::uint8_t insertPlace = 0;
  // The order's step object; null: the thumb is placed by row.
  BrowseStep* step = nullptr;
};

class ItemBrowse : public WindowManager {
 public:
  ItemFiles& files() { return files_; }
  ItemBrowse(ItemFiles& files, ErrorManager& errors, ItemBrowseOptions options);
  ~ItemBrowse() override;

  ErrorLevel Init() override;
  ErrorLevel Kill() override;
  std::uint8_t CallProcedure(std::uint16_t number, std::uint8_t request) override;

  // The queue row layout: name, number, view position.
  static rt::RecordDescription rowRecord();

  BrowseClass browse;
  LetterLocator locator;
  std::unique_ptr<EditInPlaceManager> ownEditor;
  std::int32_t navigation = 0;

 private:
  rt::WindowDefinition definition();

  ItemFiles& files_;
  ErrorManager& errors_;
  ItemBrowseOptions options_;
  rt::Queue queue_{rowRecord()};
  std::unique_ptr<rt::View> view_;
  std::unique_ptr<rt::Window> window_;
  ToolbarManager toolbar_;
  WindowResizer resizer_;
  bool filesOpened_ = false;
};

// The browse tests' base: the item table made fresh on each backend.
class BrowseTest : public DataTest {
 public:
  // An update procedure for the tests: stores the buffer's record as it is
  // (insert or change) or deletes it; completed when that worked.
  static std::uint8_t storeRecord(ItemBrowse& browse, std::uint8_t request);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds items named by the list (numbered 1, 2, ... unless given); ids.
  void addItems(const std::vector<std::string>& names);
  std::int32_t addItem(const std::string& name, std::int32_t number);
  // Adds n items "r01".."rNN" with numbers 1..n.
  void addNumbered(int n);
  // Starts the browse procedure on a thread of its own.
  void startBrowse(ItemBrowseOptions options);
  int browseWindow() { return screen.window("Items"); }
  // The names the list shows now, and the selected row.
  std::vector<std::string> shownNames();
  int selectedRow();
  int thumb();
  std::vector<std::string> tableNames();
  std::string itemTableName() { return tableName("dbo.TItem"); }


  std::unique_ptr<ItemFiles> files;
  std::atomic<int> response{-1};
  std::string nameAfter;  // the record buffer's name when the browse has ended
};

}  // namespace fwtest
