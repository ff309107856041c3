/*
 * Keeps the menu's items in one vector, addressed by unique names and by 1-based positions that
 * fit in a byte. Items are added through InsertItem, one at a time or by parsing a menu string in
 * AddMenu. Ask turns the list into the runtime's menu string, shows it, maps the answer back to an
 * item name, and posts that item's event to the thread that called Initialise, which must run
 * first to create the list. StartToolbox runs RunToolbox on a second thread that shares the items,
 * INTOOLBOX, THISWINDOW, PARENTWINDOW and toolboxThread_ with the owner.
 */
#include "framework/services/popup_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

namespace {

// Only trailing spaces go; leading spaces stay.
std::string_view clipped(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, std::min(text.size(), capacity)));
}

bool isSeparator(const PopupItem& item) { return item.TEXT == "-"; }

}  // namespace

PopupManager::~PopupManager() { Release(); }

void PopupManager::Initialise() {
  POPUPITEMS = std::make_unique<std::vector<PopupItem>>();
  // Clearing the key code after each Ask is on by default. MYTHREAD is the thread that Ask posts
  // the chosen item's event to.
  CLEARKEYCODE = 1;
  MYTHREAD = rt::currentThreadNumber();
}

void PopupManager::Release() {
  if (toolboxThread_ != 0 && rt::threadAlive(toolboxThread_)) {
    // Asked to close like any window, so that its own loop notices.
    rt::postToWindow(THISWINDOW, rt::event::CloseWindow);
    // A toolbox that releases itself cannot wait for its own thread, so only another thread waits.
    if (rt::currentThreadNumber() != toolboxThread_) rt::waitUntilEnded(toolboxThread_);
  }
  toolboxThread_ = 0;
  POPUPITEMS.reset();
}

// --- Building the list

std::string PopupManager::MakeName(std::string_view source) const {
  // Names keep only the letters, digits and underscores of the clipped text, e.g. "Save As..."
  // becomes "SaveAs"; a separator is named "Separator".
  source = clipped(source);
  std::string base;
  if (source == "-") {
    base = "Separator";
  } else {
    for (char c : source)
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') base += c;
  }
  // An empty name would read as "nothing chosen".
  if (base.empty()) base = "Item";
  base = cut(base, NameCapacity);
  auto taken = [this](const std::string& name) {
    return std::any_of(POPUPITEMS->begin(), POPUPITEMS->end(),
                       [&](const PopupItem& item) { return item.NAME == name; });
  };
  if (!taken(base)) return base;
  // A taken name gets the first free number appended ("SaveAs1", "SaveAs2" and so on), with the
  // base cut short enough that the number still fits in NameCapacity.
  for (int n = 1;; ++n) {
    std::string candidate = cut(base, NameCapacity - std::to_string(n).size()) + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
}

std::string PopupManager::InsertItem(std::uint8_t position, std::int16_t depth, std::string_view nameSource,
                                     std::string_view text) {
  if (!POPUPITEMS || POPUPITEMS->size() >= MaxItems) return {};
  std::vector<PopupItem>& items = *POPUPITEMS;
  // A position p of 1 or more inserts at index p, i.e. just after the p-th item as Locate counts
  // them; 0 or a position past the end appends.
  std::size_t at = position == 0 || position > items.size() ? items.size() : position;
  // Depth 0 inherits the depth of the item before the insertion point, or 1 at the top.
  if (depth == 0) depth = at > 0 ? items[at - 1].DEPTH : 1;
  PopupItem item;
  item.NAME = MakeName(nameSource);
  if (text != "-") {
    // Leading flag characters are consumed in any order: "~+Bold" gives a disabled, marked item
    // with the text "Bold". A lone "-" is a separator and keeps its text.
    while (!text.empty() && (text.front() == '~' || text.front() == '+' || text.front() == '-')) {
      if (text.front() == '~') item.DISABLED = 1;
      if (text.front() == '+') item.CHECK = 1;
      if (text.front() == '-') item.CHECK = 2;
      text.remove_prefix(1);
    }
  }
  item.TEXT = cut(text, NameCapacity);
  item.DEPTH = depth;
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
  return items[at].NAME;
}

// The name is made from the text. The two-argument form passes it through MakeName again, which
// keeps it because it is not yet taken.
std::string PopupManager::AddMenuItem(std::string_view text) { return AddMenuItem(MakeName(text), text); }

std::string PopupManager::AddMenuItem(std::string_view name, std::string_view text) {
  return AddItemAfter({}, name, text, 0);
}

std::string PopupManager::AddItemAfter(std::string_view afterItem, std::string_view name, std::string_view text,
                                       std::int16_t depth) {
  return InsertItem(Locate(afterItem), depth, name, text);
}

// Parses a menu string: '|' ends an item, '{' ends the heading before it and makes later items one
// level deeper, and '}' ends an item and goes back a level. E.g. "File{Open|Save}|Exit" adds File
// at depth d, Open and Save at d+1, and Exit at d. Each piece is both the name source and the
// text, so its flag characters mark the item.
void PopupManager::AddMenu(std::string_view menu, std::string_view afterItem) {
  if (!POPUPITEMS) return;
  std::uint8_t position = Locate(afterItem);
  int depth = position ? (*POPUPITEMS)[position - 1u].DEPTH : 1;
  std::string collected;
  auto endItem = [&] {
    if (collected.empty()) return;
    InsertItem(position, static_cast<std::int16_t>(depth), collected, collected);
    ++position;
    collected.clear();
  };
  for (std::size_t i = 0; i < menu.size(); ++i) {
    char c = menu[i];
    if (c == '|') {
      endItem();
    } else if (c == '{') {
      endItem();
      ++depth;
    } else if (c == '}') {
      endItem();
      --depth;
    } else {
      collected += c;
      if (i + 1 == menu.size()) endItem();
    }
  }
}

void PopupManager::AddSubMenu(std::string_view title, std::string_view menu, std::string_view afterItem) {
  // Trailing spaces are clipped from both parts, e.g. "Tools " and "A|B" become "Tools{A|B}".
  AddMenu(std::string(clipped(title)) + "{" + std::string(clipped(menu)) + "}", afterItem);
}

PopupItem* PopupManager::FindOrAddItem(std::string_view name, std::string& found) {
  found = std::string(name);
  if (PopupItem* item = Find(name)) return item;
  // When an item is added, found becomes the assigned name, e.g. "Save As" yields "SaveAs". When
  // the add fails, found is empty and Find gives nullptr.
  found = AddMenuItem(name);
  return Find(found);
}

std::string PopupManager::AddItemMimic(std::string_view name, std::string_view text, std::int32_t control) {
  std::string found;
  PopupItem* item = FindOrAddItem(name, found);
  if (!item) return {};
  item->MIMICMODE = 1;
  // EVENT 1 only marks the item as acting: for mimic items Ask posts an accepted event to
  // CONTROLID, pressing that control. A text that is empty or starts with '!' is replaced by the
  // control's caption on refresh.
  item->EVENT = 1;
  item->ONTOOLBOX = 1;
  item->TEXT = cut(text, NameCapacity);
  item->CONTROLID = static_cast<std::int16_t>(control);
  return found;
}

std::string PopupManager::AddItemEvent(std::string_view name, std::int32_t event, std::int32_t control) {
  std::string found;
  PopupItem* item = FindOrAddItem(name, found);
  if (!item) return {};
  item->MIMICMODE = 0;
  item->EVENT = static_cast<std::int16_t>(event);
  item->ONTOOLBOX = 1;
  item->CONTROLID = static_cast<std::int16_t>(control);
  return found;
}

void PopupManager::DeleteItem(std::string_view name) {
  if (std::uint8_t at = Locate(name)) POPUPITEMS->erase(POPUPITEMS->begin() + (at - 1));
}

void PopupManager::SetItemEnable(std::string_view name, bool enabled) {
  PopupItem* item = Find(name);
  if (!item || isSeparator(*item)) return;
  const std::uint8_t state = enabled ? 2 : 1;
  if (item->DISABLED == state) return;
  item->DISABLED = state;
  // An open toolbox shows the new state too: its own loop refreshes it.
  if (item->ONTOOLBOX && THISWINDOW != 0) rt::postToWindow(THISWINDOW, rt::event::Timer);
}

void PopupManager::SetIcon(std::string_view name, std::string_view icon) {
  if (PopupItem* item = Find(name)) item->ICON = cut(icon, IconCapacity);
}

void PopupManager::SetToolbox(std::string_view name, bool on) {
  if (PopupItem* item = Find(name)) item->ONTOOLBOX = on ? 1 : 0;
}

std::uint8_t PopupManager::Locate(std::string_view name) {
  if (!POPUPITEMS || name.empty()) return 0;
  for (std::size_t i = 0; i < POPUPITEMS->size(); ++i)
    if ((*POPUPITEMS)[i].NAME == name) return static_cast<std::uint8_t>(i + 1);
  return 0;
}

std::size_t PopupManager::Items() const { return POPUPITEMS ? POPUPITEMS->size() : 0; }

const PopupItem* PopupManager::Item(std::uint8_t position) const {
  if (!POPUPITEMS || position == 0 || position > POPUPITEMS->size()) return nullptr;
  return &(*POPUPITEMS)[position - 1u];
}

PopupItem* PopupManager::Find(std::string_view name) {
  std::uint8_t at = Locate(name);
  return at ? &(*POPUPITEMS)[at - 1u] : nullptr;
}

// --- Showing the menu

int PopupManager::CurrentWindow() const {
  rt::Window* top = rt::topWindow();
  return top ? top->id() : 0;
}

// Only mimic items read from the window's control. The caption is taken while the text is empty or
// starts with '!', and a leading '!' is then dropped, so the text stays fixed after one refresh.
// The disabled state and the icon are likewise read only while they are still 0 or empty.
void PopupManager::RefreshItem(PopupItem& item, int windowId) {
  if (item.MIMICMODE == 0) return;
  rt::Window* window = rt::findWindow(windowId);
  if (!window) return;
  auto textOf = [&](int property) {
    rt::Value v = window->get(item.CONTROLID, property);
    return v.isText() ? v.toText() : std::string();
  };
  std::string caption = textOf(rt::prop::Text);
  if (!caption.empty() && (item.TEXT.empty() || item.TEXT.front() == '!')) item.TEXT = cut(caption, NameCapacity);
  if (!item.TEXT.empty() && item.TEXT.front() == '!') item.TEXT.erase(0, 1);
  if (item.DISABLED == 0)
    item.DISABLED = window->get(item.CONTROLID, rt::prop::Disabled).toInteger() != 0 ? 1 : 2;
  if (item.ICON.empty()) item.ICON = cut(textOf(rt::prop::Icon), IconCapacity);
}

std::string PopupManager::BuildMenuText() {
  if (!POPUPITEMS) return {};
  // On the toolbox thread items are refreshed against PARENTWINDOW, the window that was current
  // when the toolbox started; elsewhere they are refreshed against the top window.
  int window = INTOOLBOX && rt::currentThreadNumber() == toolboxThread_ ? PARENTWINDOW : CurrentWindow();
  bool anyIcon = false;
  // The first pass only learns whether any item has an icon. If one has, every non-separator gets
  // an icon slot, "[]" when it has no icon.
  for (PopupItem& item : *POPUPITEMS) {
    RefreshItem(item, window);
    anyIcon = anyIcon || !item.ICON.empty();
  }
  std::string menu;
  int previousDepth = 1;
  for (PopupItem& item : *POPUPITEMS) {
    // Each item is prefixed by its step in depth from the item before: same '|', deeper '{',
    // shallower '}'. Depths 1, 2, 2, 1 give "|File{Open|Save}Exit".
    menu += item.DEPTH == previousDepth ? '|' : item.DEPTH > previousDepth ? '{' : '}';
    previousDepth = item.DEPTH;
    RefreshItem(item, window);
    if (item.DISABLED == 1) menu += '~';
    if (item.CHECK == 1) menu += '+';
    if (item.CHECK == 2) menu += '-';
    if (anyIcon && !isSeparator(item))
      menu += item.ICON.empty() ? std::string("[]")
                                : "[" + std::to_string(IconProperty) + "(~" + item.ICON + ")]";
    menu += item.TEXT;
  }
  return cut(menu, MenuTextCapacity);
}

std::string PopupManager::GetItemName(int selection) const {
  if (!POPUPITEMS || selection <= 0) return {};
  const std::vector<PopupItem>& items = *POPUPITEMS;
  int count = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (isSeparator(items[i])) continue;
    // An item followed by a deeper one heads a submenu and is not itself choosable. With File(1),
    // Open(2), Save(2), Exit(1), selection 3 is Exit.
    if (i + 1 < items.size() && items[i + 1].DEPTH > items[i].DEPTH) continue;
    if (++count == selection) return items[i].NAME;
  }
  return {};
}

std::string PopupManager::ToolboxItemName(int button) const {
  if (!POPUPITEMS || button <= 0) return {};
  int n = 0;
  for (const PopupItem& item : *POPUPITEMS)
    if (item.ONTOOLBOX && ++n == button) return item.NAME;
  return {};
}

std::string PopupManager::Ask(std::int32_t x, std::int32_t y) {
  if (!POPUPITEMS) return {};
  std::string menu = BuildMenuText();
  int result = 0;
  // Only the toolbox's own thread runs the toolbox's event loop; the owner
  // asking while the toolbox is open still gets its popup menu.
  const bool servingToolbox = INTOOLBOX && rt::currentThreadNumber() == toolboxThread_;
  if (servingToolbox) {
    result = ServeToolbox();
  } else {
    result = rt::popup(menu, x == 0 ? INT_MIN : x, y == 0 ? INT_MIN : y);
  }
  LASTSELECTION = servingToolbox ? ToolboxItemName(result) : GetItemName(result);
  // The key that opened the menu is used up, chosen or dismissed: left
  // behind, a later event without a key of its own (a toolbar press posted
  // from the frame) would look like it and open the menu again.
  if (CLEARKEYCODE) rt::setKeyCode(0);
  if (!LASTSELECTION.empty()) {
    if (PopupItem* item = Find(LASTSELECTION); item && (item->EVENT != 0 || item->MIMICMODE != 0)) {
      // Events go to MYTHREAD, the owner's thread, even when the choice was made on the toolbox
      // thread. A mimic item posts Accepted for its control; other items post their own event.
      rt::postToThread(MYTHREAD, item->MIMICMODE ? rt::event::Accepted : item->EVENT, item->CONTROLID);
    }
  }
  return LASTSELECTION;
}

// --- The toolbox

void PopupManager::StartToolbox(std::string_view title) {
  if (!POPUPITEMS || (toolboxThread_ != 0 && rt::threadAlive(toolboxThread_))) return;
  INTOOLBOX = 1;
  PARENTWINDOW = CurrentWindow();
  std::string text(title);
  // The title is copied into the lambda because the view need not outlive this call. This
  // assignment to toolboxThread_ happens only once startThread has returned.
  toolboxThread_ = rt::startThread([this, text](std::string_view) { RunToolbox(text); });
}

namespace {

// Shows an item on its toolbox button: its icon with the text as tip, or the text.
void showOnButton(rt::Window& toolbox, int button, const PopupItem& item) {
  if (!item.ICON.empty()) {
    toolbox.set(button, rt::prop::Icon, rt::Value("~" + item.ICON));
    toolbox.set(button, rt::prop::ToolTip, rt::Value(item.TEXT));
  } else {
    toolbox.set(button, rt::prop::Text, rt::Value(item.TEXT));
  }
}

}  // namespace

void PopupManager::RunToolbox(std::string title) {
  // Known before the first Ask below, which must serve the toolbox.
  toolboxThread_ = rt::currentThreadNumber();
  rt::WindowDefinition definition;
  definition.label = "P10$W";
  definition.title = title;
  definition.position = {rt::DefaultPosition, rt::DefaultPosition, 0, 0};
  rt::Window toolbox(definition);
  toolbox.open();
  THISWINDOW = toolbox.id();
  // Buttons are laid out in one row from the left. Natural widths 24 and 40 put them at x 0 and
  // 24, and the frame becomes 64 wide and as tall as the tallest button.
  int n = 0, x = 0, rowHeight = 0;
  for (PopupItem& item : *POPUPITEMS) {
    if (!item.ONTOOLBOX) continue;
    ++n;
    RefreshItem(item, PARENTWINDOW);
    rt::ControlDefinition button;
    button.number = n;
    button.type = rt::ControlType::Button;
    // Buttons start hidden and are unhidden together after RefreshToolbox has set their states.
    button.flags = rt::FlagHidden;
    if (!item.ICON.empty()) {
      button.icon = "~" + item.ICON;
      button.tip = item.TEXT;
    } else {
      button.text = item.TEXT;
    }
    toolbox.create(button);
    rt::Rect natural = toolbox.position(n);
    toolbox.setPosition(n, {x, 0, natural.width, natural.height});
    x += natural.width;
    rowHeight = std::max(rowHeight, natural.height);
  }
  RefreshToolbox();  // buttons of disabled items start disabled
  if (n > 0) toolbox.unhide(1, n);
  rt::Rect frame = toolbox.position(0);
  toolbox.setPosition(0, {frame.x, frame.y, x, rowHeight});
  // Each pick is acted on inside Ask. The loop ends when ServeToolbox answers 0, which gives an
  // empty name, or when the list is gone.
  while (POPUPITEMS && !Ask(0, 0).empty()) {
  }
  INTOOLBOX = 0;
  THISWINDOW = 0;
}

int PopupManager::ServeToolbox() {
  rt::Window* toolbox = rt::findWindow(THISWINDOW);
  if (!toolbox) {
    INTOOLBOX = 0;
    return 0;
  }
  rt::AcceptLoop loop(*toolbox);
  while (loop.next()) {
    const rt::Event& e = loop.event();
    // An accepted event's control is the button number, which ToolboxItemName maps to its item. A
    // Timer, as posted by SetItemEnable, refreshes the buttons.
    if (e.number == rt::event::Accepted && e.control != 0) {
      loop.end();
      return e.control;
    }
    if (e.number == rt::event::Timer) RefreshToolbox();
  }
  INTOOLBOX = 0;
  return 0;
}

void PopupManager::RefreshToolbox() {
  rt::Window* toolbox = rt::findWindow(THISWINDOW);
  if (!toolbox || !POPUPITEMS) return;
  int n = 0;
  for (PopupItem& item : *POPUPITEMS) {
    if (!item.ONTOOLBOX) continue;
    ++n;
    RefreshItem(item, PARENTWINDOW);
    showOnButton(*toolbox, n, item);
    // Only DISABLED 1 disables; 0 (not yet known) and 2 both enable the button.
    if (item.DISABLED == 1)
      toolbox->disable(n);
    else
      toolbox->enable(n);
  }
}
