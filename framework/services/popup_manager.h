#pragma once
// One context menu: an ordered list of named items, possibly nested in
// submenus, built item by item or from a menu string, shown at a position,
// answering the name of the item chosen. Items may mimic a button of the
// window (choosing one presses the button) or post an event to a control,
// and the same list can be shown as a floating toolbox on a thread of its own,
// whose buttons are enabled and disabled as the menu's items are.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IniManager;

struct PopupItem {
  std::int16_t CONTROLID = 0;
  std::int16_t DEPTH = 0;
  std::int16_t EVENT = 0;
  std::uint8_t MIMICMODE = 0;
  std::uint8_t DISABLED = 0;  // 0 not yet known, 1 disabled, 2 enabled
  std::uint8_t CHECK = 0;     // 0 no mark, 1 marked, 2 unmarked
  std::uint8_t ONTOOLBOX = 0;
  std::string ICON;
  std::string NAME;
  std::string TEXT;
};

class PopupManager {
 public:
  static constexpr std::size_t MaxItems = 255;
  static constexpr std::size_t NameCapacity = 1024;
  static constexpr std::size_t IconCapacity = 255;
  static constexpr std::size_t MenuTextCapacity = 10000;
  static constexpr int IconProperty = 31848;

  PopupManager() = default;
  PopupManager(const PopupManager&) = delete;
  PopupManager& operator=(const PopupManager&) = delete;
  ~PopupManager();

  void Initialise();
  // Closes a toolbox that is still open (and waits for its thread) before
  // the items go, so that the toolbox never reads a list that is gone.
  void Release();

  std::string AddMenuItem(std::string_view text);
  std::string AddMenuItem(std::string_view name, std::string_view text);
  std::string AddItemAfter(std::string_view afterItem, std::string_view name, std::string_view text,
                           std::int16_t depth);
  void AddMenu(std::string_view menu, std::string_view afterItem = {});
  void AddSubMenu(std::string_view title, std::string_view menu, std::string_view afterItem = {});
  std::string AddItemMimic(std::string_view name, std::string_view text, std::int32_t control);
  std::string AddItemEvent(std::string_view name, std::int32_t event, std::int32_t control);

  void DeleteItem(std::string_view name);
  void SetItemEnable(std::string_view name, bool enabled);
  void SetIcon(std::string_view name, std::string_view icon);
  void SetToolbox(std::string_view name, bool on);

  // 1-based position of the item, 0 when there is none.
  std::uint8_t Locate(std::string_view name);
  std::size_t Items() const;
  std::string LastSelection() const { return LASTSELECTION; }
  const PopupItem* Item(std::uint8_t position) const;

  // Shows the menu (x or y 0: the screen's default) or, on the toolbox's
  // own thread, serves the toolbox; acts on the choice; answers its name.
  std::string Ask(std::int32_t x = 0, std::int32_t y = 0);
  void StartToolbox(std::string_view title);

  // The menu string the runtime's popup shows; refreshes mimic items first.
  std::string BuildMenuText();
  // The name of the n-th choosable item (separators and submenu headings
  // are not counted); empty when there is none.
  std::string GetItemName(int selection) const;
  // The name of the item on the toolbox's n-th button; empty when there is none.
  std::string ToolboxItemName(int button) const;

  std::uint8_t CLEARKEYCODE = 0;
  std::string LASTSELECTION;
  std::unique_ptr<std::vector<PopupItem>> POPUPITEMS;
  IniManager* INIMGR = nullptr;
  std::uint8_t INTOOLBOX = 0;
  std::int32_t MYTHREAD = 0;
  std::int32_t PARENTWINDOW = 0;  // window ids
  std::int32_t THISWINDOW = 0;

 private:
  std::string MakeName(std::string_view source) const;
  std::string InsertItem(std::uint8_t position, std::int16_t depth, std::string_view nameSource,
                         std::string_view text);
  PopupItem* Find(std::string_view name);
  // The item of that name, added first when there is none; `found` is its name.
  PopupItem* FindOrAddItem(std::string_view name, std::string& found);
  void RefreshItem(PopupItem& item, int window);
  int CurrentWindow() const;
  void RunToolbox(std::string title);
  void RefreshToolbox();
  int ServeToolbox();

  int toolboxThread_ = 0;
};
