// Windows come back where the user left them: their place, size and
// maximised state, and their lists' column widths, kept in the settings
// file under the procedure's name.
#include <charconv>
#include <optional>
#include <string>

#include "framework/services/ini_manager.h"
#include "runtime/ui/window.h"

namespace {

constexpr std::string_view XEntry = "XPos", YEntry = "YPos", WidthEntry = "Width", HeightEntry = "Height",
                           MaximizeEntry = "Maximize";

// Parses the whole text as a decimal int. Empty text, text with anything after the digits ("12px")
// or a value outside int's range gives nullopt, so a missing or damaged entry is ignored.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end) return std::nullopt;
  return value;
}

// E.g. the list with control number 7 keeps its widths under "Columns7".
std::string columnsEntry(int list) { return "Columns" + std::to_string(list); }

bool isList(const rt::Window& window, int control) {
  return window.get(control, rt::prop::Type).toInteger() == static_cast<int>(rt::ControlType::List);
}

}  // namespace

void IniManager::Fetch(std::string_view procedure, rt::Window& window) const {
  if (!window.isOpen()) return;
  auto fetch = [&](std::string_view entry) { return number(FetchValue(procedure, entry)); };
  // Starts from the frame's current place, so a value that is missing or unreadable keeps the
  // current one. x and y, and width and height, are only taken in pairs, and a size only when both
  // are positive.
  rt::Rect place = window.position(0);
  const auto x = fetch(XEntry), y = fetch(YEntry), width = fetch(WidthEntry), height = fetch(HeightEntry);
  if (x && y) {
    place.x = *x;
    place.y = *y;
  }
  if (width && height && *width > 0 && *height > 0) {
    place.width = *width;
    place.height = *height;
  }
  if (!(place == window.position(0))) window.setPosition(0, place);
  if (fetch(MaximizeEntry).value_or(0) != 0) window.set(0, rt::prop::Maximize, 1);
  for (int control : window.controls()) {
    if (!isList(window, control)) continue;
    const std::string widths = FetchValue(procedure, columnsEntry(control));
    std::size_t start = 0;
    // Splits the entry at commas, column n taking the n-th piece. An empty or unreadable piece
    // skips its column without shifting the rest, so "120,,80" sets columns 1 and 3. After the
    // last piece start is one past the end, which ends the loop.
    for (int column = 1; start <= widths.size(); ++column) {
      const std::size_t comma = std::min(widths.find(',', start), widths.size());
      if (auto width = number(std::string_view(widths).substr(start, comma - start)); width && *width > 0)
        window.set(control, {rt::prop::ColumnWidth, column}, *width);
      start = comma + 1;
    }
  }
}

void IniManager::Update(std::string_view procedure, const rt::Window& window) {
  const rt::Rect place = window.normalPosition();
  if (place.x != rt::DefaultPosition && place.y != rt::DefaultPosition) {
    PutValue(procedure, XEntry, std::to_string(place.x));
    PutValue(procedure, YEntry, std::to_string(place.y));
  }
  PutValue(procedure, WidthEntry, std::to_string(place.width));
  PutValue(procedure, HeightEntry, std::to_string(place.height));
  PutValue(procedure, MaximizeEntry, window.maximized() ? "1" : "0");
  if (!window.isOpen()) return;
  for (int control : window.controls()) {
    if (!isList(window, control)) continue;
    std::string widths;
    // Widths are read until the first column that reports none (zero or less), e.g. 120, 80 then 0
    // gives "120,80".
    for (int column = 1;; ++column) {
      const auto width = window.get(control, {rt::prop::ColumnWidth, column}).toInteger();
      if (width <= 0) break;
      if (column > 1) widths += ',';
      widths += std::to_string(width);
    }
    PutValue(procedure, columnsEntry(control), widths);
  }
}
