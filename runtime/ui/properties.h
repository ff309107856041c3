#pragma once
// Every number the window model answers to: property numbers, event numbers,
// key codes and control types. The framework reads and writes properties by
// number, so a number here stands for the service beside it; numbers 32400
// and up are this runtime's own.
namespace rt {

namespace prop {
// Files (the driver's SQL pass-through statement).
inline constexpr int SqlStatement = 29184;

// Controls and windows.
inline constexpr int Parent = 31239;            // containing control (a tab's sheet, a control's tab or group)
inline constexpr int Use = 31248;               // the bound variable (set through Window::bind)
inline constexpr int ExcludeFromResize = 31257; // the window resizer leaves the control alone
inline constexpr int AutoWidth = 31296;         // the runtime chooses the control's width
inline constexpr int ClientWidth = 31311;       // window: width of the client area
inline constexpr int ClientHeight = 31312;      // window: height of the client area
inline constexpr int Text = 31744;              // caption; window title; an entry's picture
inline constexpr int Type = 31745;              // control type (ControlType)
inline constexpr int MouseDownRow = 31776;      // list: row under the mouse at the last click
inline constexpr int MouseDownColumn = 31781;   // list: column under the mouse at the last click
inline constexpr int Default = 31838;           // button: the window's default button (Enter presses it)
inline constexpr int Disabled = 31839;
inline constexpr int Drop = 31840;              // list: shown as a drop-down list
inline constexpr int Hide = 31845;
inline constexpr int Icon = 31848;
inline constexpr int Iconize = 31849;           // window: minimised
inline constexpr int ImmediateResize = 31850;   // window: send size events while resizing
inline constexpr int Maximize = 31855;          // window: maximised
inline constexpr int ReadOnly = 31867;
inline constexpr int Transparent = 31880;
inline constexpr int VScroll = 31883;           // list: vertical scroll bar shown
inline constexpr int Items = 31886;             // list: rows shown (read only, from the height)
inline constexpr int Selected = 31887;          // list: selected row (1-based); sheet: selected tab (1-based)
inline constexpr int AcceptAll = 31898;         // window: the select-everything check is running
inline constexpr int VScrollPos = 31902;        // list: thumb position 0-100
inline constexpr int ToolTip = 31904;
inline constexpr int Visible = 31911;           // read only: shown now (not hidden, on the selected tab)
inline constexpr int MinWidth = 31917;
inline constexpr int MinHeight = 31918;
inline constexpr int MaxWidth = 31919;
inline constexpr int MaxHeight = 31920;
inline constexpr int Edit = 32005;              // list, index = column: control shown over that column
inline constexpr int Alert = 32006;             // index = slot (1-255): an alerted key; 0 removes it
inline constexpr int NextField = 32011;         // read only: control after this one (0 = the first; 0 at the end)
inline constexpr int ColumnPicture = 32261;     // list, index = column
inline constexpr int ColumnFormat = 32266;      // list, index = column: the column's format text, empty past the last
inline constexpr int ColumnTextColor = 32296;   // list, index = column; -1 = default

// This runtime's own.
inline constexpr int XPos = 32400;
inline constexpr int YPos = 32401;
inline constexpr int Width = 32402;
inline constexpr int Height = 32403;
inline constexpr int ScreenText = 32404;        // entry: the text shown now
inline constexpr int Required = 32405;          // entry: must not be blank
inline constexpr int StatusText = 32406;        // text shown in the status bar for the control
inline constexpr int Format = 32407;            // list: the whole list format
inline constexpr int Checked = 32408;           // check box, menu item: marked
inline constexpr int Thread = 32409;            // window: the 4GL thread that opened it (read only)
inline constexpr int Blocked = 32410;           // window: a higher window of its thread is open (read only)
inline constexpr int ColumnWidth = 32411;       // list, index = column: width in dialog units
inline constexpr int StatusBar = 32412;         // window: the lasting text of its status bar (the frame's)

// System properties (rt::systemProperty).
inline constexpr int TargetWindow = 31301;      // id of the calling thread's top window
inline constexpr int ActiveThread = 31895;      // thread of the active window
inline constexpr int DeferMoves = 31933;        // batch of control moves in progress
}  // namespace prop

namespace event {
inline constexpr int Accepted = 1;
inline constexpr int NewSelection = 2;
inline constexpr int ScrollUp = 3;
inline constexpr int ScrollDown = 4;
inline constexpr int PageUp = 5;
inline constexpr int PageDown = 6;
inline constexpr int ScrollTop = 7;
inline constexpr int ScrollBottom = 8;
inline constexpr int Locate = 9;
inline constexpr int AlertKey = 15;
inline constexpr int ScrollDrag = 20;
inline constexpr int Rejected = 26;
inline constexpr int Selected = 257;
inline constexpr int CloseWindow = 513;
inline constexpr int CloseDown = 514;
inline constexpr int OpenWindow = 515;
inline constexpr int LoseFocus = 517;
inline constexpr int GainFocus = 518;
inline constexpr int Timer = 523;
inline constexpr int Moved = 545;
inline constexpr int Maximized = 547;
inline constexpr int Restored = 548;
inline constexpr int Completed = 549;
inline constexpr int Resized = 561;
// Posted to a list's window when a table the list shows has changed; the
// runtime's own, outside the numbers of the program's events.
inline constexpr int TableChanged = 1536;
// Posted to a list when the user clicks a column's header; MouseDownRow is
// then 0 and MouseDownColumn the column.
inline constexpr int HeaderPressed = 1537;
}  // namespace event

// Key codes: the virtual key, plus 256 with Shift, 512 with Ctrl, 1024 with
// Alt. Mouse actions have codes of their own below 8 and 130.
namespace key {
inline constexpr int MouseLeft = 1;
inline constexpr int MouseRight = 2;
inline constexpr int MouseLeft2 = 5;  // double click
inline constexpr int MouseRightUp = 130;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int PgUp = 33;
inline constexpr int PgDn = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;
inline constexpr int Quote = 222;
inline constexpr int Shift = 256;
inline constexpr int Ctrl = 512;
inline constexpr int Alt = 1024;
inline constexpr int ShiftTab = Shift + Tab;      // 265
inline constexpr int CtrlEnter = Ctrl + Enter;    // 525
inline constexpr int CtrlQuote = Ctrl + Quote;    // 734
// Letters and digits are their upper-case character codes ('A' = 65, '0' = 48).
}  // namespace key

// Control types (the Type property).
enum class ControlType : int {
  String = 1,    // static text
  Prompt = 2,
  Image = 3,
  Region = 4,
  Line = 5,
  Box = 6,
  Entry = 8,
  Button = 9,
  Text = 10,     // multi-line text
  Option = 11,
  Check = 12,
  Group = 13,
  List = 14,
  Combo = 15,
  Spin = 16,
  Menu = 19,
  Item = 20,     // menu item
  Radio = 21,
  Panel = 34,
  Sheet = 37,
  Tab = 38,
};

}  // namespace rt
