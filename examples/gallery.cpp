// Opens sample windows with every kind of control the screen shows: the
// application frame with its menus and toolbar, a browse with its list, a
// form with a sheet, entries, a check box and a group, on threads of their
// own. With --screenshot DIR it saves a picture of each window and ends.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/core/queue.h"
#include "runtime/core/threads.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "runtime/ui/window.h"

namespace {

using namespace rt;

ControlDefinition make(int number, ControlType type, std::string text, Rect position = {}, int parent = 0) {
  ControlDefinition c;
  c.number = number;
  c.type = type;
  c.text = std::move(text);
  c.position = position;
  c.parent = parent;
  return c;
}

ControlDefinition item(int number, std::string text, int menu, std::string status,
                       StandardAction standard = StandardAction::None) {
  ControlDefinition c = make(number, ControlType::Item, std::move(text), {}, menu);
  c.status = std::move(status);
  c.standard = standard;
  return c;
}

WindowDefinition frameDefinition() {
  WindowDefinition d;
  d.label = "GALLERY$FRAME";
  d.title = "Application";
  d.kind = WindowKind::Frame;
  d.position = Rect{DefaultPosition, DefaultPosition, 420, 300};
  d.flags = WindowSystemMenu | WindowResizable | WindowMaximizable | WindowMinimizable | WindowStatusBar;
  d.menuBar = {make(-1, ControlType::Menu, "&File"),
               item(-2, "&Print Setup ...", -1, "Setup printer", StandardAction::PrintSetup),
               item(-3, "E&xit", -1, "Exit this application", StandardAction::Close),
               make(-4, ControlType::Menu, "&Edit"),
               item(-5, "Cu&t", -4, "Remove item to Windows Clipboard", StandardAction::Cut),
               item(-6, "&Copy", -4, "Copy item to Windows Clipboard", StandardAction::Copy),
               item(-7, "&Paste", -4, "Paste contents of Windows Clipboard", StandardAction::Paste),
               make(-10, ControlType::Menu, "&Window"),
               item(-11, "T&ile", -10, "Make all open windows visible", StandardAction::Tile),
               item(-12, "&Cascade", -10, "Stack all open windows", StandardAction::Cascade),
               item(-13, "&Arrange Icons", -10, "Align all window icons", StandardAction::ArrangeIcons)};
  struct Tool {
    int number, x;
    const char* icon;
    const char* tip;
  };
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
  for (const Tool& t : tools) {
    ControlDefinition c = make(t.number, ControlType::Button, "", {t.x, 2, 16, 14});
    c.icon = t.icon;
    c.tip = t.tip;
    d.toolbar.push_back(c);
  }
  return d;
}

// A browse of 40 made-up rows, one page at a time, moved by its list events.
void browse(std::string_view) {
  RecordDescription rows;
  rows.size = 15;
  rows.fields = {FieldDescription{"ROW:NAME", "Name", FieldType::CString, 0, 11, "@s10"},
                 FieldDescription{"ROW:ID", "Id", FieldType::Long, 11, 4, "@n-14"}};
  Queue page(rows);
  WindowDefinition d;
  d.title = "Browse the FILE_Parent File";
  d.kind = WindowKind::MdiChild;
  d.position = Rect{DefaultPosition, DefaultPosition, 171, 188};
  d.flags = WindowSystemMenu | WindowResizable | WindowMaximizable | WindowMinimizable;
  ControlDefinition list = make(1, ControlType::List, "", {8, 20, 143, 124}, 6);
  list.format = "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@";
  list.from = &page;
  list.flags = FlagVScroll;
  list.status = "Browsing Records";
  d.controls = {make(5, ControlType::Sheet, "", {4, 4, 151, 162}),
                make(6, ControlType::Tab, "FIL:PK_Parent", {}, 5),
                list,
                make(2, ControlType::Button, "&Insert", {8, 148, 45, 14}, 6),
                make(3, ControlType::Button, "&Change", {57, 148, 45, 14}, 6),
                make(4, ControlType::Button, "&Delete", {106, 148, 45, 14}, 6),
                make(7, ControlType::Button, "Close", {61, 170, 45, 14}),
                make(8, ControlType::Button, "Help", {110, 170, 45, 14})};
  d.controls[6].standard = StandardAction::Close;
  const int total = 40;
  int top = 1;
  Window window(d);
  window.open();
  int shown = static_cast<int>(window.get(1, prop::Items).toInteger());
  auto load = [&] {
    page.free();
    for (int id = top; id < top + shown && id <= total; ++id) {
      page.field(0).set(Value("Parent " + std::to_string(id)));
      page.field(1).set(Value(id * 10));
      page.add();
    }
    window.set(1, prop::VScrollPos, (top - 1) * 100 / (total - shown));
    window.display(1);
  };
  load();
  window.set(1, prop::Selected, 1);
  AcceptLoop loop(window);
  while (loop.next()) {
    const Event& e = loop.event();
    int selected = static_cast<int>(window.get(1, prop::Selected).toInteger());
    int before = top;
    switch (e.number) {
      case event::ScrollDown:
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
        top = 1 + static_cast<int>(window.get(1, prop::VScrollPos).toInteger()) * (total - shown) / 100;
        break;
      case event::Accepted:
        if (e.control == 8)
          message("This is the gallery: the windows show, nothing is stored.", "Help", IconInformation);
        break;
      default: break;
    }
    if (top != before) load();
  }
}

// A form with a sheet of two tabs, entries with pictures and a list.
void form(std::string_view) {
  char parName[11] = "Smith";
  std::int32_t sysId = 42;
  std::uint8_t active = 1;
  RecordDescription rows;
  rows.size = 15;
  rows.fields = {FieldDescription{"CHI:NAME", "Name", FieldType::CString, 0, 11, "@s10"},
                 FieldDescription{"CHI:ID", "Id", FieldType::Long, 11, 4, "@n-14"}};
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
  ControlDefinition name = make(4, ControlType::Entry, "", {61, 20, 44, 10}, 2);
  name.picture = "@s10";
  name.use = AnyRef::cstring(parName);
  ControlDefinition id = make(6, ControlType::Entry, "", {61, 34, 64, 10}, 2);
  id.picture = "@n-14";
  id.use = AnyRef(sysId);
  ControlDefinition check = make(16, ControlType::Check, "&Active", {16, 70, 60, 10}, 2);
  check.use = AnyRef(active);
  ControlDefinition list = make(8, ControlType::List, "", {8, 20, 143, 74}, 7);
  list.format = "44L|M~Chi Name~L(2)@s10@64L|M~Sysid~C(0)@n-14@";
  list.from = &children;
  d.controls = {make(1, ControlType::Sheet, "", {4, 4, 151, 112}),
                make(2, ControlType::Tab, "General", {}, 1),
                make(3, ControlType::Prompt, "&Par Name:", {8, 20, 0, 0}, 2),
                name,
                make(5, ControlType::Prompt, "&Sys Id:", {8, 34, 0, 0}, 2),
                id,
                make(15, ControlType::Group, "Options", {8, 52, 140, 40}, 2),
                check,
                make(17, ControlType::String, "A string of text", {80, 70, 60, 10}, 2),
                make(7, ControlType::Tab, "child", {}, 1),
                list,
                make(9, ControlType::Button, "&Insert", {8, 98, 45, 14}, 7),
                make(10, ControlType::Button, "&Change", {57, 98, 45, 14}, 7),
                make(11, ControlType::Button, "&Delete", {106, 98, 45, 14}, 7),
                make(12, ControlType::Button, "OK", {12, 120, 45, 14}),
                make(13, ControlType::Button, "Cancel", {61, 120, 45, 14}),
                make(14, ControlType::Button, "Help", {110, 120, 45, 14})};
  d.controls[14].flags = FlagDefault;
  d.controls[15].standard = StandardAction::Close;
  Window window(d);
  window.open();
  AcceptLoop loop(window);
  while (loop.next()) {
    const Event& e = loop.event();
    if (e.number == event::Rejected) {
      message("The value does not fit the field.", "Entry", IconWarning);
      window.select(e.control);
    }
    if (e.number == event::Accepted && e.control == 12) window.select();
    if (e.number == event::Completed) window.close();
  }
}

int galleryMain() {
  Window frame(frameDefinition());
  frame.open();
  AcceptLoop loop(frame);
  while (loop.next()) {
    if (loop.event().number == event::OpenWindow) {
      startThread(browse);
      startThread(form);
    }
  }
  return 0;
}

void saveScreenshots(rt::QtScreen& screen, const QString& folder) {
  QDir().mkpath(folder);
  auto& controller = screen.controller();
  if (rt::qt::WindowView* frame = controller.frame()) {
    frame->mainWindow()->grab().save(folder + "/frame.png");
  }
  if (auto* form = controller.viewByTitle("Changing a FILE_Parent Record")) {
    form->outerWidget()->grab().save(folder + "/form.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  rt::QtScreen screen(argc, argv);
  QString screenshots;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--screenshot") screenshots = QString::fromLocal8Bit(argv[i + 1]);
  rt::installScreen(&screen);
  rt::Program program(galleryMain);
  program.start();
  if (!screenshots.isEmpty()) {
    // Waits until the three windows are up and have been drawn once.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      auto& controller = screen.controller();
      if (!controller.frame() || !controller.viewByTitle("Browse the FILE_Parent File") ||
          !controller.viewByTitle("Changing a FILE_Parent Record"))
        return;
      poll->stop();
      QTimer::singleShot(500, [&] {
        saveScreenshots(screen, screenshots);
        program.end();
      });
    });
    poll->start(100);
  }
  screen.exec();
  int code = program.wait();
  rt::installScreen(nullptr);
  std::printf("%s", screenshots.isEmpty() ? "" : "screenshots saved\n");
  return code;
}
