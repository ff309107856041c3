#pragma once
// Reads a popup menu string: items separated by "|", "{" opening a submenu
// under the item before it and "}" closing it; an item may start with an
// icon clause ("[31848(~name)]" or "[]") and with "~" (disabled), "+"
// (checked) or "-" (check mark cleared) in any number and order; the text
// "-" alone is a separator. Choosable items (not separators, not submenu
// headings) are numbered 1, 2, ... in order: the number a popup returns.
#include <string>
#include <string_view>
#include <vector>

namespace rt {

struct MenuEntry {
  int depth = 1;
  std::string text;           // as shown, with its "&" mnemonic
  std::string icon;
  bool separator = false;
  bool disabled = false;
  int check = 0;              // 0 none, 1 marked, 2 unmarked
  int selection = 0;          // the number choosing it returns; 0 for separators and headings
};

std::vector<MenuEntry> parseMenuText(std::string_view menu);

// The text without "&" mnemonics ("&Insert" -> "Insert"; "&&" stays "&").
std::string withoutMnemonic(std::string_view text);

}  // namespace rt
