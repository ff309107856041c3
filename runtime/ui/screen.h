#pragma once
// The seam between the window model and a screen (Qt, or the headless test
// screen). The model sends the screen ordered messages: windows opened,
// changed and closed, control states, list snapshots and dialog requests.
// The screen sends back what the user did, addressed to a window, and the
// answers to dialogs. The screen runs on the process's main thread, keeps
// its own copy of what it shows, and never reaches into the model.
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "runtime/ui/list_format.h"
#include "runtime/ui/menu_text.h"
#include "runtime/ui/window_definition.h"

namespace rt {

// Where a control lives in its window.
enum class ControlPlace { Body, MenuBar, Toolbar };

// Everything the screen needs to show one control.
struct ControlState {
  int number = 0;
  ControlType type = ControlType::String;
  ControlPlace place = ControlPlace::Body;
  int parent = 0;
  std::string text;           // caption (for an entry: its picture)
  std::string screenText;     // entries, strings, checks: the value as shown
  Rect position;
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  bool isDefault = false;
  bool required = false;
  bool checked = false;
  bool vscroll = false;
  bool transparent = false;
  std::string icon;
  std::string tip;
  std::string status;
  StandardAction standard = StandardAction::None;
  int selected = 0;           // list: selected row; sheet: selected tab (1-based)
  int thumb = 0;              // list: 0-100
  int rowsShown = 0;          // list
  // Decided by the window model, applied as they are by every screen:
  // whether the control is shown now (not hidden, on the selected tab,
  // inside shown containers), and every key it alerts now (its own and
  // its window's).
  bool shown = true;
  std::vector<int> alertKeys;
  std::vector<ListColumn> columns;  // list
  std::map<int, int> alerts;  // slot -> key code
  // Every other property the program set by number: (property, index) -> text.
  std::map<std::pair<int, int>, std::string> other;
};

struct WindowState {
  int id = 0;
  int thread = 0;
  WindowKind kind = WindowKind::Plain;
  int frame = 0;              // the application frame an MDI child lives in
  std::string label;
  std::string title;
  Rect position;
  FontDefinition font;
  unsigned flags = 0;
  std::string icon;
  bool blocked = false;       // a higher window of the same thread is open: no input
  bool maximized = false;     // shown maximised; position then holds the maximised size
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  std::map<std::pair<int, int>, std::string> other;
};

namespace screen {
struct WindowOpened {
  WindowState window;
  std::vector<ControlState> controls;  // menu bar, toolbar and body
};
struct WindowChanged {
  WindowState window;
};
struct WindowClosed {
  int window = 0;
};
// A control was created or one of its properties changed.
struct ControlChanged {
  int window = 0;
  ControlState control;
};
struct ControlDestroyed {
  int window = 0;
  int control = 0;
};
// A list box's rows as of the last redisplay, one text per column.
struct ListContents {
  int window = 0;
  int control = 0;
  std::vector<std::vector<std::string>> rows;
};
// Where the window's keyboard focus is. Control 0: nowhere, while a window
// of the same thread above it takes the input; its focus comes back when
// that window closes.
struct FocusChanged {
  int window = 0;
  int control = 0;
};
struct CursorChanged {
  std::string cursor;  // empty: the default cursor
};
struct Beep {
  int frequency = 0;
  int duration = 0;
};
// The heading of the help file's part on how to use help, shown for
// StandardAction::HelpOnHelp.
inline constexpr const char* UsingHelpTopic = "Using help";
struct Standard {
  int window = 0;
  StandardAction action = StandardAction::None;
  // The help actions: the program's help file and the topic to show (the
  // window's; empty: the file's beginning).
  std::string helpFile;
  std::string topic;
};
// Blocking dialogs: the asking thread waits until answerMessage/answerPopup.
struct MessageRequest {
  int request = 0;
  int thread = 0;
  std::string text;
  std::string title;
  std::string icon;
  unsigned buttons = 0;
  unsigned defaultButton = 0;
};
struct PopupRequest {
  int request = 0;
  int thread = 0;
  std::string menu;
  std::vector<MenuEntry> entries;
  int x = 0, y = 0;           // DefaultPosition: where the screen likes
};
struct ProgramEnded {
  int exitCode = 0;
};
}  // namespace screen

using ScreenMessage =
    std::variant<screen::WindowOpened, screen::WindowChanged, screen::WindowClosed,
                 screen::ControlChanged, screen::ControlDestroyed, screen::ListContents,
                 screen::FocusChanged, screen::CursorChanged, screen::Beep, screen::Standard,
                 screen::MessageRequest, screen::PopupRequest, screen::ProgramEnded>;

// What the user did, addressed to a window. A screen sends the focused
// entry's pending text (Text) before any other input to the same window, so
// that a press sees what was typed.
struct UserInput {
  enum class Kind {
    Press,      // a button, menu item, toolbar button or check box
    Key,        // a key (code and character); row/column: under the mouse
    Text,       // an entry's text, when the user leaves it or presses Enter
    Choose,     // a list row or a sheet's tab (row = 1-based index)
    Scroll,     // a list scroll action: scrollEvent is event 3 to 9
    Thumb,      // the list's thumb dragged to `thumb` (0-100)
    Resize,     // the window's new width and height in dialog units
    Move,       // the window's new x and y
    Maximize,   // the window was maximised (maximized true) or restored
    Header,     // a click on a list's column header (column, 1-based)
    ColumnWidth,  // a list's column dragged to `width` dialog units (column, 1-based)
    Activate,   // the window became the active one
    Focus,      // the control got the focus
    Close,      // the window's close box
  };
  Kind kind = Kind::Press;
  int control = 0;
  int keyCode = 0;
  int keyChar = 0;
  std::string text;
  int row = 0;
  int column = 0;
  int scrollEvent = 0;
  int thumb = 0;
  int width = 0, height = 0;
  int x = 0, y = 0;
  bool maximized = false;

  static UserInput press(int control);
  static UserInput key(int control, int keyCode, int keyChar = 0, int row = 0, int column = 0);
  static UserInput typed(int control, std::string text);
  static UserInput choose(int control, int row);
  static UserInput scroll(int control, int scrollEvent);
  static UserInput thumbTo(int control, int position);
  static UserInput resize(int width, int height);
  static UserInput move(int x, int y);
  static UserInput maximize(bool maximized);
  static UserInput header(int control, int column);
  static UserInput columnWidth(int control, int column, int width);
  static UserInput activate();
  static UserInput focus(int control);
  static UserInput close();
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  // Called by 4GL threads, one at a time and in order. Must return quickly;
  // it may call answerMessage/answerPopup/sendInput but nothing else of the
  // model.
  virtual void show(const ScreenMessage& message) = 0;
  // Runs the screen on the calling (main) thread until ProgramEnded has been
  // shown, which may happen before exec() is entered.
  virtual void exec() = 0;
};

// The screen that model messages go to; nullptr when there is none (then
// dialogs answer with their default button and nothing is shown).
void installScreen(ScreenBackend* screen);
ScreenBackend* installedScreen();

// Called by the screen, from any thread.
// The desktop's screens (their usable areas, in dialog units of the default
// dialog font), so that a window is never placed where nobody can see it.
// None known: windows go where they are told.
void setScreenAreas(std::vector<Rect> areas);
void sendInput(int window, const UserInput& input);
void answerMessage(int request, unsigned button);
void answerPopup(int request, int selection);

}  // namespace rt
