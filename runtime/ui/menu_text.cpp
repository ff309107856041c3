/*
 * Splits a popup menu string into MenuEntry records in two passes. parseMenuText walks the
 * characters, cutting items at "|", "{" and "}" while tracking the nesting depth, and hands each
 * item's text to readItem. readItem strips an icon clause and the leading "~", "+" and "-" markers
 * into fields. A second pass numbers the choosable entries. withoutMnemonic stands apart and only
 * drops "&" markers for display.
 */
#include "runtime/ui/menu_text.h"

namespace rt {
namespace {

// The characters that may precede an icon clause; they decide whether a "[" opens one.
constexpr std::string_view Markers = "~+-";

// Takes an icon clause ("[31848(~NAME)]" or "[]") off the front of the text.
void readIcon(std::string_view& text, MenuEntry& entry) {
  // Without a closing "]" the text is left untouched; "[]" removes the clause but leaves the icon
  // empty.
  if (text.empty() || text.front() != '[') return;
  std::size_t close = text.find(']');
  if (close == std::string_view::npos) return;
  std::string_view clause = text.substr(1, close - 1);
  std::size_t open = clause.find("(~");
  if (open != std::string_view::npos) {
    std::string_view name = clause.substr(open + 2);
    if (!name.empty() && name.back() == ')') name.remove_suffix(1);
    entry.icon.assign(name);
  }
  text.remove_prefix(close + 1);
}

MenuEntry readItem(std::string_view text, int depth) {
  MenuEntry entry;
  entry.depth = depth;
  readIcon(text, entry);
  // Tested before the marker loop, which would otherwise read "-" as a cleared check mark with
  // empty text.
  if (text == "-") {
    entry.separator = true;
    entry.text = "-";
    return entry;
  }
  while (!text.empty()) {
    char flag = text.front();
    if (flag == '~') {
      entry.disabled = true;
    } else if (flag == '+') {
      entry.check = 1;
    } else if (flag == '-') {
      entry.check = 2;
    } else {
      break;
    }
    text.remove_prefix(1);
  }
  // The popup manager writes the clause after the markers ("~[]Empty").
  if (entry.icon.empty()) readIcon(text, entry);
  entry.text.assign(text);
  return entry;
}

}  // namespace

std::vector<MenuEntry> parseMenuText(std::string_view menu) {
  std::vector<MenuEntry> entries;
  int depth = 1;
  std::string collected;
  auto endItem = [&] {
    if (!collected.empty()) entries.push_back(readItem(collected, depth));
    collected.clear();
  };
  bool inIcon = false;  // "|" and braces inside an icon clause are part of it
  for (char c : menu) {
    if (inIcon) {
      collected.push_back(c);
      if (c == ']') inIcon = false;
      continue;
    }
    switch (c) {
      case '|':
        endItem();
        break;
      case '{':
        endItem();
        ++depth;
        break;
      case '}':
        endItem();
        // A surplus "}" is ignored, so the depth never drops below 1.
        if (depth > 1) --depth;
        break;
      case '[':
        // A "[" opens a clause only when nothing but markers has been collected, as in "~[]Empty";
        // in "Save[x|y]" the "|" still ends the item.
        if (collected.find_first_not_of(Markers) == std::string::npos) inIcon = true;
        collected.push_back(c);
        break;
      default:
        collected.push_back(c);
    }
  }
  endItem();

  int number = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // For "File{Open|Save}Quit", File is followed by a deeper entry, so it is a heading with 0;
    // Open gets 1, Save 2 and Quit 3.
    bool heading = i + 1 < entries.size() && entries[i + 1].depth > entries[i].depth;
    if (!entries[i].separator && !heading) entries[i].selection = ++number;
  }
  return entries;
}

std::string withoutMnemonic(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // A lone "&" at the end is dropped.
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace rt
