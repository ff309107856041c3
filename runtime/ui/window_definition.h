#pragma once
// Window definitions as data: what a window resource holds (title, size,
// font, menu bar, toolbar, controls with their bindings). Positions and sizes
// are in dialog units; the screen converts them with the font's metrics.
#include <climits>
#include <string>
#include <vector>

#include "runtime/core/any_ref.h"
#include "runtime/ui/properties.h"

namespace rt {

class Queue;

// x or y of a window left to the runtime (and to the screen) to choose.
inline constexpr int DefaultPosition = INT_MIN;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum ControlFlag : unsigned {
  FlagHidden = 1u << 0,
  FlagDisabled = 1u << 1,
  FlagDefault = 1u << 2,      // the default button
  FlagRequired = 1u << 3,     // an entry that must not be left blank
  FlagReadOnly = 1u << 4,
  FlagVScroll = 1u << 5,      // a list with a vertical scroll bar
  FlagHScroll = 1u << 6,
  FlagTransparent = 1u << 7,
};

// What the runtime itself does when a menu item or button is accepted and
// the program lets the event's default action happen.
enum class StandardAction {
  None,
  Close,         // closes the window (the application frame: the program)
  PrintSetup,
  Cut,
  Copy,
  Paste,
  Tile,
  Cascade,
  ArrangeIcons,
  Help,          // help at the window's topic (a Help button, the F1 key)
  HelpContents,
  HelpSearch,
  HelpOnHelp,
};

inline bool isHelpAction(StandardAction action) {
  return action == StandardAction::Help || action == StandardAction::HelpContents ||
         action == StandardAction::HelpSearch || action == StandardAction::HelpOnHelp;
}

struct ControlDefinition {
  int number = 0;             // 0 when created at run time: the next free number
  ControlType type = ControlType::String;
  std::string text;           // caption, prompt, tab or menu text
  Rect position;              // relative to the client area; unused for tabs and menu entries
  int parent = 0;             // the sheet of a tab, the tab or group of a control, the menu of an item
  std::string picture;        // entries and strings: "@s10", "@n-14"
  std::string format;         // list boxes: "44L|M~Par Name~L(2)@s10@..."
  std::string icon;           // buttons and toolbar buttons: "VCRFIRST.ICO"
  std::string tip;            // tool tip
  std::string status;         // status-bar text (menu items, list boxes)
  AnyRef use;                 // the bound variable of an entry, check or string
  Queue* from = nullptr;      // list boxes: the queue shown
  unsigned flags = 0;         // ControlFlag bits
  StandardAction standard = StandardAction::None;
};

struct FontDefinition {
  std::string name = "MS Sans Serif";
  int size = 8;
};

enum class WindowKind {
  Plain,     // a top-level window or dialog
  Frame,     // the application frame: holds the MDI children, menu bar and toolbar
  MdiChild,  // a child window inside the application frame
};

enum WindowFlag : unsigned {
  WindowSystemMenu = 1u << 0,
  WindowResizable = 1u << 1,
  WindowMaximizable = 1u << 2,
  WindowMinimizable = 1u << 3,
  WindowCentered = 1u << 4,
  WindowStatusBar = 1u << 5,
};

struct WindowDefinition {
  std::string label;          // "P1$QUICKWINDOW"
  std::string title;
  Rect position{DefaultPosition, DefaultPosition, 0, 0};
  FontDefinition font;
  WindowKind kind = WindowKind::Plain;
  unsigned flags = WindowSystemMenu;
  std::string icon;
  std::string help;           // the window's help topic: a heading of the program's help file
  std::vector<ControlDefinition> menuBar;   // Menu and Item entries; an item's parent is its menu (0 = the bar)
  std::vector<ControlDefinition> toolbar;   // usually buttons with icons and tips
  std::vector<ControlDefinition> controls;  // the client area, in tab order
};

}  // namespace rt
