// Opens sample windows with every kind of control the screen shows: the
// application frame with its menus and toolbar, a browse with its list (and
// query by example: a Query button, the query's text, saved queries in its
// popup menu), a form with a sheet, entries, a check box and a group, and a
// browse of the child table edited in place, on threads of their own. With
// --screenshot DIR it saves a picture of each window and ends.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include <filesystem>
#include <vector>

#include "framework/browse/query_by_example.h"
#include "framework/errors/error_manager.h"
#include "framework/services/ini_manager.h"
#include "framework/services/popup_manager.h"

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "framework/browse/browse_class.h"
#include "framework/window/window_manager.h"
#include "runtime/core/queue.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/data/view.h"
#include "runtime/core/threads.h"
#include "runtime/data/expression.h"
#include "runtime/data/expression_eval.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/control_definitions.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "runtime/ui/window.h"

namespace {

using namespace rt;

using controls::button;
using controls::item;
using controls::menu;
using controls::prompt;
using controls::sheet;
using controls::tab;

WindowDefinition frameDefinition() {
  WindowDefinition d;
  d.label = "GALLERY$FRAME";
  d.title = "Application";
  d.kind = WindowKind::Frame;
  d.position = Rect{DefaultPosition, DefaultPosition, 420, 300};
  d.flags = WindowSystemMenu | WindowResizable | WindowMaximizable | WindowMinimizable | WindowStatusBar;
  // Each item's third argument is the number of the menu listed just before it, so Cut (-5), Copy
  // (-6) and Paste (-7) belong under &Edit (-4), and menus and items all use negative numbers.
  d.menuBar = {menu(-1, "&File"),
               item(-2, "&Print Setup ...", -1, "Setup printer", StandardAction::PrintSetup),
               item(-3, "E&xit", -1, "Exit this application", StandardAction::Close),
               menu(-4, "&Edit"),
               item(-5, "Cu&t", -4, "Remove item to Windows Clipboard", StandardAction::Cut),
               item(-6, "&Copy", -4, "Copy item to Windows Clipboard", StandardAction::Copy),
               item(-7, "&Paste", -4, "Paste contents of Windows Clipboard", StandardAction::Paste),
               menu(-10, "&Window"),
               item(-11, "T&ile", -10, "Make all open windows visible", StandardAction::Tile),
               item(-12, "&Cascade", -10, "Stack all open windows", StandardAction::Cascade),
               item(-13, "&Arrange Icons", -10, "Align all window icons", StandardAction::ArrangeIcons)};
  // One toolbar button: its control number, its left edge on the bar, its icon file and its tip.
  struct Tool {
    int number, x;
    const char* icon;
    const char* tip;
  };
  // Each button is 16 wide, so a step of 16 in x puts neighbours edge to edge and a step of 20
  // leaves a 4-unit gap: 100 to 120 and 168 to 188 split the bar into three groups. The buttons
  // appear by x, not by their control numbers, which run out of order.
  const Tool tools[] = {{2005, 4, "VCRFIRST.ICO", "Go to the First Page"},
                        {2007, 20, "VCRPRIOR.ICO", "Go to the Prior Page"},
                        {2009, 36, "VCRUP.ICO", "Go to the Prior Record"},
                        {2010, 52, "FIND.ICO", "Locate record"},
                        {2008, 68, "VCRDOWN.ICO", "Go to the Next Record"},
                        {2006, 84, "VCRNEXT.ICO", "Go to the Next Page"},
                        {2004, 100, "VCRLAST.ICO", "Go to the Last Page"},
                        {2003, 120, "MARK.ICO", "Select This Record"},
                        {2000, 136, "INSERT.ICO", "Insert a New Record"},
                        {2001, 152, "EDIT.ICO", "Edit This Record"},
                        {2002, 168, "DELETE.ICO", "Delete This Record"},
                        {2011, 188, "DITTO.ICO", "Previous value"},
                        {2012, 204, "HELP.ICO", "Get Help"}};
  // Every button sits at y 2 and is 16 by 14.
  for (const Tool& t : tools) {
    d.toolbar.push_back(controls::toolButton(t.number, t.icon, t.tip, {t.x, 2, 16, 14}));
  }
  return d;
}

// --- Query by example on the gallery's browse

constexpr int QueryButton = 9, QueryResult = 10;
// Slot given with prop::Alert in attach, when the right mouse release on the list is registered.
constexpr int RightButtonSlot = 249;

// The browse's query over its two columns, with saved queries kept in a
// settings file of the gallery's own, offered in the list's popup menu.
class GalleryQuery {
 public:
  // The error manager and the settings file are set up before query_.Init, which is given both.
  // The settings live in the system's temporary folder, so saved queries are still there on the
  // next run. The AddItem order makes ROW:NAME field 1 and ROW:ID field 2, the numbers setValues
  // writes to.
  GalleryQuery() {
    errors_.Initialise();
    settings_.Initialise((std::filesystem::temp_directory_path() / "tarsk-gallery.INI").string());
    query_.Init(errors_, "Gallery", &settings_);
    query_.SaveQueries = 1;
    query_.AddItem("ROW:NAME", "Par Name", "@s10");
    query_.AddItem("ROW:ID", "Sys Id", "@n-14");
    // Two saved queries to choose from, the first time.
    if (query_.ListSavedQueries().empty()) {
      // Each saved query is built by filling both fields and then saving what they hold.
      setValues("Parent 1*", "");
      query_.SaveQuery("Parents 1 and 10-19");
      setValues("", ">300");
      query_.SaveQuery("Sys Id 300 and over");
      // Both fields are emptied again, so the first query asked for doesn't start from the last
      // one saved.
      setValues("", "");
    }
    popup_.Initialise();
  }
  // Torn down in reverse of the constructor's set-up, so the query is killed before the settings
  // and error manager it was given are released.
  ~GalleryQuery() {
    popup_.Release();
    query_.Kill();
    settings_.Release();
    errors_.Release();
  }

  // Once the window is open: the popup's items and the right button.
  void attach(Window& window) {
    // The popup is filled only after the window is open: saved queries first, a separator, then a
    // Query item that acts as the Query button does.
    query_.BuildSavedQueryItems(popup_, QueryButton);
    popup_.AddMenuItem("Separator2", "-");
    popup_.AddItemMimic("&Query", "!&Query", QueryButton);
    // Registers the right mouse release on the list (control 1) as an alert key, so it arrives as
    // an AlertKey event for handle.
    window.set(1, {prop::Alert, RightButtonSlot}, key::MouseRightUp);
  }

  // Takes the event; true when the query's filter has changed.
  bool handle(Window& window, const Event& e) {
    bool ask = false;
    // A right click only opens the popup; a choice made there comes back as a NewSelection on
    // QueryButton.
    if (e.number == event::AlertKey && e.control == 1 && keyCode() == key::MouseRightUp) popup_.Ask();
    // ask is set only when the popup's selection named a saved query.
    if (e.number == event::NewSelection && e.control == QueryButton) ask = query_.TakeSavedQueryChoice(popup_);
    if (e.number == event::Accepted && e.control == QueryButton) {
      query_.ClearLastChoice();
      ask = true;
    }
    if (!ask) return false;
    // The filter and the QueryResult text change only when Ask reports the query applied; a
    // cancelled query keeps the old filter.
    const bool applied = query_.Ask(1);
    if (applied) {
      filter = query_.BuildFilter();
      window.set(QueryResult, prop::Text, Value(filter));
    }
    // The popup's items are rebuilt after every ask, applied or not, so it lists the saved queries
    // as they stand afterwards.
    query_.BuildSavedQueryItems(popup_, QueryButton);
    return applied;
  }

  // Empty until a query is applied; the browse passes it to matchingRows.
  std::string filter;

 private:
  // Writes only the MIDDLE part of fields 1 and 2, the name and the id in AddItem order.
  void setValues(const std::string& name, const std::string& id) {
    QueryField f = query_.Field(1);
    f.MIDDLE = name;
    query_.PutField(1, f);
    f = query_.Field(2);
    f.MIDDLE = id;
    query_.PutField(2, f);
  }

  ErrorManager errors_;
  IniManager settings_;
  QueryByExample query_;
  PopupManager popup_;
};

// The made-up rows (1 to total) that the filter lets through.
std::vector<int> matchingRows(const RecordDescription& rows, const std::string& filter, int total) {
  std::vector<int> ids;
  std::string error;
  // An empty filter gives no tree; with no tree every row passes, which is also the case when
  // parseFilter returns none.
  ExprPtr tree = filter.empty() ? nullptr : parseFilter(filter, rows, error);
  for (int id = 1; id <= total; ++id) {
    if (tree) {
      // The made-up record: field 0 is the name and field 1 is ten times the row number, so row 7
      // is "Parent 7" with Sys Id 70 and the ids run 10 to 400.
      auto value = [id](int field) {
        return field == 0 ? SqlValue::ofText("Parent " + std::to_string(id)) : SqlValue::ofInteger(id * 10);
      };
      if (!isTrue(evaluate(*tree, rows, value))) continue;
    }
    ids.push_back(id);
  }
  return ids;
}

// A browse of 40 made-up rows, one page at a time, moved by its list events.
void browse(std::string_view) {
  // The page's record, two fields in the same order as the list's two columns.
  const RecordDescription rows = layOutRecord("Rows", {textField("ROW:NAME", "Name", FieldType::CString, 10, "@s10"),
                                                       numberField("ROW:ID", "Id", FieldType::Long, "@n-14")});
  // Holds only the rows on screen; load refills it from ids.
  Queue page(rows);
  WindowDefinition d;
  d.title = "Browse the FILE_Parent File";
  d.kind = WindowKind::MdiChild;
  d.position = Rect{DefaultPosition, DefaultPosition, 171, 202};
  d.flags = WindowSystemMenu | WindowResizable | WindowMaximizable | WindowMinimizable;
  ControlDefinition list =
      controls::list(1, "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@", {8, 20, 143, 124}, &page, 6);
  list.status = "Browsing Records";
  d.controls = {sheet(5, {4, 4, 151, 162}),
                tab(6, "FIL:PK_Parent", 5),
                list,
                button(2, "&Insert", {8, 148, 45, 14}, 6),
                button(3, "&Change", {57, 148, 45, 14}, 6),
                button(4, "&Delete", {106, 148, 45, 14}, 6),
                button(7, "Close", {61, 170, 45, 14}),
                button(8, "Help", {110, 170, 45, 14}),
                button(QueryButton, "&Query", {12, 170, 45, 14}),
                controls::string(QueryResult, "", {8, 188, 147, 10})};
  // Index 6 is the Close button.
  d.controls[6].standard = StandardAction::Close;
  GalleryQuery query;
  // With the empty starting filter, ids is 1 to 40. top is the 1-based position in ids of the
  // first row shown.
  std::vector<int> ids = matchingRows(rows, query.filter, 40);
  int total = static_cast<int>(ids.size());
  int top = 1;
  Window window(d);
  window.open();
  query.attach(window);
  // Read after open, because the list's size settles how many rows it shows.
  int shown = static_cast<int>(window.get(1, prop::Items).toInteger());
  // Refills the page with at most shown rows from ids[top-1] on; the at <= total test stops early
  // on the last page.
  auto load = [&] {
    page.free();
    for (int at = top; at < top + shown && at <= total; ++at) {
      const int id = ids[static_cast<std::size_t>(at) - 1];
      page.field(0).set(Value("Parent " + std::to_string(id)));
      page.field(1).set(Value(id * 10));
      page.add();
    }
    // Scroll position 0 to 100: with 40 rows, 10 shown and top 16 it is 15*100/30 = 50. When every
    // row fits, it is 0, which also avoids dividing by zero.
    window.set(1, prop::VScrollPos, total > shown ? (top - 1) * 100 / (total - shown) : 0);
    window.display(1);
  };
  load();
  window.set(1, prop::Selected, 1);
  AcceptLoop loop(window);
  while (loop.next()) {
    const Event& e = loop.event();
    int selected = static_cast<int>(window.get(1, prop::Selected).toInteger());
    int before = top;
    // A changed filter starts again at the first match, and continue keeps this event away from
    // the switch below.
    if (query.handle(window, e)) {
      ids = matchingRows(rows, query.filter, 40);
      total = static_cast<int>(ids.size());
      top = 1;
      load();
      window.set(1, prop::Selected, 1);
      continue;
    }
    switch (e.number) {
      case event::ScrollDown:
        // Down moves the selection until the last shown row, then scrolls by one, so the selection
        // stays on the bottom row while the rows move under it.
        if (selected < shown) window.set(1, prop::Selected, selected + 1);
        else top = std::min(top + 1, total - shown + 1);
        break;
      case event::ScrollUp:
        if (selected > 1) window.set(1, prop::Selected, selected - 1);
        else top = std::max(top - 1, 1);
        break;
      case event::PageDown: top = std::min(top + shown, total - shown + 1); break;
      case event::PageUp: top = std::max(top - shown, 1); break;
      case event::ScrollTop: top = 1; break;
      case event::ScrollBottom: top = total - shown + 1; break;
      case event::ScrollDrag:
        // The inverse of the thumb formula in load: position 50 with 40 rows and 10 shown gives 1
        // + 50*30/100 = 16.
        top = 1 + static_cast<int>(window.get(1, prop::VScrollPos).toInteger()) * (total - shown) / 100;
        break;
      case event::Accepted:
        if (e.control == 8)
          message("This is the gallery: the windows show, nothing is stored.", "Help", IconInformation);
        break;
      default: break;
    }
    // With 4 matches and 10 rows shown, total - shown + 1 is -5, so top is held at 1, the same
    // clamp that catches ScrollBottom.
    top = std::clamp(top, 1, std::max(total - shown + 1, 1));  // fewer matches than rows shown
    if (top != before) load();
  }
}

// A form with a sheet of two tabs, entries with pictures and a list.
void form(std::string_view) {
  // Room for ten characters and the terminator, the width of the @s10 entry bound to it.
  char parName[11] = "Smith";
  std::int32_t sysId = 42;
  std::uint8_t active = 1;
  const RecordDescription rows = layOutRecord("Rows", {textField("CHI:NAME", "Name", FieldType::CString, 10, "@s10"),
                                                       numberField("CHI:ID", "Id", FieldType::Long, "@n-14")});
  Queue children(rows);
  for (int i = 1; i <= 3; ++i) {
    children.field(0).set(Value("Child " + std::to_string(i)));
    children.field(1).set(Value(i));
    children.add();
  }
  WindowDefinition d;
  d.title = "Changing a FILE_Parent Record";
  d.position = Rect{DefaultPosition, DefaultPosition, 169, 138};
  d.flags = WindowSystemMenu | WindowResizable;
  // Entries write straight into parName and sysId, and the check box below into active, as the
  // user edits them.
  ControlDefinition name = controls::entry(4, "@s10", {61, 20, 44, 10}, AnyRef::cstring(parName), 2);
  ControlDefinition id = controls::entry(6, "@n-14", {61, 34, 64, 10}, AnyRef(sysId), 2);
  ControlDefinition check = controls::make(16, ControlType::Check, "&Active", {16, 70, 60, 10}, 2);
  check.use = AnyRef(active);
  ControlDefinition list =
      controls::list(8, "44L|M~Chi Name~L(2)@s10@64L|M~Sysid~C(0)@n-14@", {8, 20, 143, 74}, &children, 7);
  list.flags = 0;  // the form's list has no scroll bar
  d.controls = {sheet(1, {4, 4, 151, 112}),
                tab(2, "General", 1),
                prompt(3, "&Par Name:", {8, 20, 0, 0}, 2),
                name,
                prompt(5, "&Sys Id:", {8, 34, 0, 0}, 2),
                id,
                controls::make(15, ControlType::Group, "Options", {8, 52, 140, 40}, 2),
                check,
                controls::string(17, "A string of text", {80, 70, 60, 10}, 2),
                tab(7, "child", 1),
                list,
                button(9, "&Insert", {8, 98, 45, 14}, 7),
                button(10, "&Change", {57, 98, 45, 14}, 7),
                button(11, "&Delete", {106, 98, 45, 14}, 7),
                button(12, "OK", {12, 120, 45, 14}),
                button(13, "Cancel", {61, 120, 45, 14}),
                button(14, "Help", {110, 120, 45, 14})};
  // Index 14 is OK and index 15 is Cancel.
  d.controls[14].flags = FlagDefault;
  d.controls[15].standard = StandardAction::Close;
  Window window(d);
  window.open();
  AcceptLoop loop(window);
  while (loop.next()) {
    const Event& e = loop.event();
    // A value that doesn't fit its entry puts the focus back on that entry.
    if (e.number == event::Rejected) {
      message("The value does not fit the field.", "Entry", IconWarning);
      window.select(e.control);
    }
    // OK doesn't close the form: it calls select() with no control, and the window closes only on
    // a Completed event.
    if (e.number == event::Accepted && e.control == 12) window.select();
    if (e.number == event::Completed) window.close();
  }
}

// --- A browse of the child table edited in place

namespace in_place {
// Control numbers shared by the window's definition and the browse's settings in Init.
constexpr int List = 1, Insert = 2, Change = 3, Delete = 4, Close = 5;
constexpr int NameColumn = 1, ParentColumn = 2, IdColumn = 3;
}  // namespace in_place

WindowDefinition childInPlaceDefinition(Queue* rows) {
  using namespace in_place;
  WindowDefinition d;
  d.title = "Edit the child File in place";
  d.kind = WindowKind::MdiChild;
  d.position = Rect{DefaultPosition, DefaultPosition, 200, 150};
  d.flags = WindowSystemMenu | WindowResizable;
  // List height 2 + 10 + 9*12 = 122, so from y 4 it ends at 126, just above the buttons at 128.
  d.controls = {controls::list(List, "44L|M~Chi Name~L(2)@s10@64L|M~Par Sysid~C(0)@n-14@64L|M~Sysid~C(0)@n-14@",
                               {4, 4, 190, 2 + 10 + 9 * 12}, rows),
                button(Insert, "&Insert", {4, 128, 40, 14}), button(Change, "&Change", {48, 128, 40, 14}),
                button(Delete, "&Delete", {92, 128, 40, 14}), button(Close, "Close", {150, 128, 40, 14})};
  return d;
}

// Tab on the last column asks whether to save, Enter saves, and Down saves
// and goes on editing the same column of the next record. The server
// numbers the records, so their id column is shown but not edited.
class ChildInPlaceBrowse : public WindowManager {
 public:
  ErrorLevel Init() override {
    using namespace in_place;
    // If the base Init doesn't return LevelSilent, the procedure stops before opening anything.
    if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
    // VCRREQUEST points into this object, so it is valid only while the procedure lives.
    VCRREQUEST = &navigation_;
    ERRORS = &GlobalErrors;
    AddCloseButton(Close, RequestCancelled);
    // opened_ records that the relations were opened, so Kill closes them only then.
    ChildRelations->Open(false);
    opened_ = true;
    // The view must exist before browse_.Init, which is given *view_; the window is made
    // afterwards from rows_.
    view_ = std::make_unique<View>(child);
    browse_.Init(List, rows_.field("VIEWPOSITION"), *this, *ChildRelations, rows_, *view_);
    window_ = std::make_unique<Window>(childInPlaceDefinition(&rows_));
    window_->open();
    browse_.AddSortOrder(nullptr, CHI_PK_CHILD);
    for (const char* field : {"CHI:CHINAME", "CHI:PARSYSID", "CHI:SYSID"})
      browse_.AddColumn(AnyRef::field(child_Record, field), rows_.field(field));
    browse_.ASKPROCEDURE = 0;
    browse_.TABACTION = 0;               // ask
    browse_.ENTERACTION = 1;             // save
    browse_.ARROWACTION = 1 + 8 + 16;    // save, next record, same column
    browse_.FOCUSLOSSACTION = 0;         // save
    // Puts an entry for IdColumn in EDITLIST, with 0 and no control, which keeps the
    // server-numbered id column shown but not edited.
    browse_.EDITLIST->push_back(EditListEntry{IdColumn, 0, nullptr});
    browse_.INSERTCONTROL = Insert;
    browse_.CHANGECONTROL = Change;
    browse_.DELETECONTROL = Delete;
    RegisterAlertKeys();
    return LevelSilent;
  }

  // The base Kill runs first; the relations are closed only if Init got as far as opening them,
  // and the window goes last.
  ErrorLevel Kill() override {
    ErrorLevel level = WindowManager::Kill();
    if (opened_) ChildRelations->Close(false);
    opened_ = false;
    window_.reset();
    return level;
  }

 private:
  // Its fields include VIEWPOSITION and the three CHI fields that Init looks up by name.
  Queue rows_{ChildListRow()};
  std::unique_ptr<View> view_;
  std::unique_ptr<Window> window_;
  BrowseClass browse_;
  std::int32_t navigation_ = 0;
  bool opened_ = false;
};

void childInPlace(std::string_view) {
  // The procedure lives on this thread's stack for the whole of Run.
  ChildInPlaceBrowse procedure;
  procedure.Run();
}

void galleryFrame() {
  Window frame(frameDefinition());
  frame.open();
  AcceptLoop loop(frame);
  while (loop.next()) {
    // Each OpenWindow event starts the browse, the form and the in-place browse, each on a thread
    // of its own.
    if (loop.event().number == event::OpenWindow) {
      startThread(browse);
      startThread(form);
      startThread(childInPlace);
    }
  }
}

// The program's own start-up and close-down around the gallery's frame, so
// that the child table and edit in place are there as in the program.
int galleryMain() {
  ProgramParts parts = BuiltProgramParts();
  // Only Main is swapped, so the program's own start-up and close-down still run around the
  // gallery's frame.
  parts.Main = galleryFrame;
  return ProgramEntry(parts);
}

// Saves the frame, the form and the in-place browse, each only if its window is found by title,
// into a folder made if it is missing.
void saveScreenshots(rt::QtScreen& screen, const QString& folder) {
  QDir().mkpath(folder);
  auto& controller = screen.controller();
  if (rt::qt::WindowView* frame = controller.frame()) {
    frame->mainWindow()->grab().save(folder + "/frame.png");
  }
  if (auto* form = controller.viewByTitle("Changing a FILE_Parent Record")) {
    form->outerWidget()->grab().save(folder + "/form.png");
  }
  if (auto* inPlace = controller.viewByTitle("Edit the child File in place")) {
    inPlace->outerWidget()->grab().save(folder + "/in_place.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::QtScreen screen(argc, argv);
  QString screenshots;
  // Stops one short of the end, so a trailing --screenshot with no folder is ignored; a later one
  // wins over an earlier one.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--screenshot") screenshots = QString::fromLocal8Bit(argv[i + 1]);
  // The screen is installed before the program starts, and removed only after the program has
  // ended.
  rt::installScreen(&screen);
  rt::Program program(galleryMain);
  program.start();
  if (!screenshots.isEmpty()) {
    // Waits until the windows are up and have been drawn once.
    auto* poll = new QTimer(qApp);
    // Polls every 100 ms until the frame and all three titled windows exist, then stops polling.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto& controller = screen.controller();
      if (!controller.frame() || !controller.viewByTitle("Browse the FILE_Parent File") ||
          !controller.viewByTitle("Changing a FILE_Parent Record") ||
          !controller.viewByTitle("Edit the child File in place"))
        return;
      poll->stop();
      // Waits a further half second so every window has drawn, saves the pictures, then ends the
      // program, which lets screen.exec return.
      QTimer::singleShot(500, [&] {
        saveScreenshots(screen, screenshots);
        program.end();
      });
    });
    poll->start(100);
  }
  screen.exec();
  // The program's own exit code is returned whether or not screenshots were taken.
  int code = program.wait();
  rt::installScreen(nullptr);
  std::printf("%s", screenshots.isEmpty() ? "" : "screenshots saved\n");
  return code;
}
