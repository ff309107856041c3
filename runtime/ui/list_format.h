#pragma once
// The columns of a list box, read from its format text, e.g.
// "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@": for each column its
// width and justification, modifiers ("|" right border, "M" resizable), a
// header between "~" with its own justification, and the picture between
// "@". Column n shows field n of the list's queue.
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class Alignment { Left, Right, Center, Decimal };

struct ListColumn {
  int width = 0;              // dialog units
  Alignment align = Alignment::Left;
  int indent = 0;
  std::string header;
  Alignment headerAlign = Alignment::Left;
  int headerIndent = 0;
  std::string picture;        // "@s10"
  bool rightBorder = false;
  bool resizable = false;
  std::string format;         // the column's own part of the format text
};

// Reads as many well-formed columns as the text holds; a malformed rest is
// ignored, so a bad format shows fewer columns rather than failing.
std::vector<ListColumn> parseListFormat(std::string_view format);

}  // namespace rt
