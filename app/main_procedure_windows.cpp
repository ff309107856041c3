/*
 * Builds Main's two window definitions as plain values: a small notice with two lines of text, and
 * the frame with a menu bar and a toolbar generated from the ToolButtons table. Menu items take
 * the negative numbers from main_procedure.h, and toolbar buttons take TbFirst to TbLast. Main's
 * OnAccepted uses these numbers to tell toolbar presses, which it relays, from menu items.
 */
#include "app/main_procedure_windows.h"

#include <iterator>

#include "app/main_procedure.h"
#include "framework/services/toolbar_buttons.h"
#include "runtime/ui/control_definitions.h"

namespace {

// One toolbar button: its control number, left edge, icon file and tooltip. Top, width and height
// are the same for every button (2, 16, 14).
struct ToolButton {
  int number;
  int x;
  const char* icon;
  const char* tip;
};

// Left to right, in the groups the user sees: moving, selecting, updating,
// previous value and help.
constexpr ToolButton ToolButtons[] = {
    {TbTop, 4, "VCRFIRST.ICO", "Go to the First Page"},
    {TbPageUp, 20, "VCRPRIOR.ICO", "Go to the Prior Page"},
    {TbUp, 36, "VCRUP.ICO", "Go to the Prior Record"},
    {TbQuery, 52, "FIND.ICO", "Locate record"},
    {TbDown, 68, "VCRDOWN.ICO", "Go to the Next Record"},
    {TbPageDown, 84, "VCRNEXT.ICO", "Go to the Next Page"},
    {TbBottom, 100, "VCRLAST.ICO", "Go to the Last Page"},
    {TbSelect, 120, "MARK.ICO", "Select This Record"},
    {TbInsert, 136, "INSERT.ICO", "Insert a New Record"},
    {TbChange, 152, "EDIT.ICO", "Edit This Record"},
    {TbDelete, 168, "DELETE.ICO", "Delete This Record"},
    {TbHistory, 188, "DITTO.ICO", "Previous value"},
    {TbHelp, 204, "HELP.ICO", "Get Help"},
};
// Main relays the whole TbFirst to TbLast range, so a table whose row count differs from that
// range fails to compile.
static_assert(std::size(ToolButtons) == TbLast - TbFirst + 1);

}  // namespace

rt::WindowDefinition SQLOpenWindow() {
  using namespace rt::controls;
  rt::WindowDefinition d;
  d.label = "P1$SQLOPENWINDOW";
  d.title = "Initializing Database";
  // Only the size is fixed; DefaultPosition leaves the place to the runtime.
  d.position = rt::Rect{rt::DefaultPosition, rt::DefaultPosition, 208, 26};
  d.controls = {string(1, "Please wait while the program connects to the database.", {27, 3, 0, 0}),
                string(2, "This process could take several seconds.", {27, 12, 0, 0})};
  return d;
}

rt::WindowDefinition AppFrame() {
  using namespace rt::controls;
  using rt::StandardAction;
  rt::WindowDefinition d;
  d.label = "P1$APPFRAME";
  d.title = "Application";
  d.kind = rt::WindowKind::Frame;
  // The frame's size is ours to choose: room for the toolbar and a browse or two.
  d.position = rt::Rect{rt::DefaultPosition, rt::DefaultPosition, 420, 300};
  // WindowStatusBar is needed because Main's Init writes the database description into the frame's
  // status bar.
  d.flags = rt::WindowSystemMenu | rt::WindowResizable | rt::WindowMaximizable | rt::WindowMinimizable |
            rt::WindowStatusBar;
  // Each item names its parent menu's number. Items with a StandardAction are the runtime's work,
  // while ItemBrowseParents has none and is handled in Main's OnAccepted.
  d.menuBar = {
      menu(MenuFile, "&File"),
      item(ItemPrintSetup, "&Print Setup ...", MenuFile, "Setup printer", StandardAction::PrintSetup),
      item(ItemExit, "E&xit", MenuFile, "Exit this application", StandardAction::Close),
      menu(MenuEdit, "&Edit"),
      item(ItemCut, "Cu&t", MenuEdit, "Remove item to Windows Clipboard", StandardAction::Cut),
      item(ItemCopy, "&Copy", MenuEdit, "Copy item to Windows Clipboard", StandardAction::Copy),
      item(ItemPaste, "&Paste", MenuEdit, "Paste contents of Windows Clipboard", StandardAction::Paste),
      menu(MenuBrowse, "&Browse"),
      item(ItemBrowseParents, "Browse the FILE_Parent file", MenuBrowse, "Browse FILE_Parent"),
      menu(MenuWindow, "&Window", 0, "Create and Arrange windows"),
      item(ItemTile, "T&ile", MenuWindow, "Make all open windows visible", StandardAction::Tile),
      item(ItemCascade, "&Cascade", MenuWindow, "Stack all open windows", StandardAction::Cascade),
      item(ItemArrangeIcons, "&Arrange Icons", MenuWindow, "Align all window icons", StandardAction::ArrangeIcons),
      menu(MenuHelp, "&Help", 0, "Windows Help"),
      item(ItemHelpContents, "&Contents", MenuHelp, "View the contents of the help file",
           StandardAction::HelpContents),
      item(ItemHelpSearch, "&Search for Help On...", MenuHelp, "Search for help on a subject",
           StandardAction::HelpSearch),
      item(ItemHelpOnHelp, "&How to Use Help", MenuHelp, "How to use Windows Help", StandardAction::HelpOnHelp),
  };
  // Buttons in one group touch: each is 16 wide and the next starts 16 further on. A new group
  // starts 4 further out; for example TbBottom covers 100 to 116 and TbSelect starts at 120.
  for (const ToolButton& b : ToolButtons) d.toolbar.push_back(toolButton(b.number, b.icon, b.tip, {b.x, 2, 16, 14}));
  return d;
}
