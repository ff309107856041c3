/*
 * Parses a list box's format text into ListColumn records through a small cursor, Reader, that
 * holds only a position into the borrowed text, so that text must outlive it. parseListFormat
 * reads columns back to back: a width, a justification letter, modifier characters, an optional
 * "~header~" with its own justification and an optional "@picture@". It then stores the column's
 * own slice of the text as its format. The first column that lacks a width or a letter, or leaves
 * a header or picture unclosed, stops the loop, and the columns read so far are returned.
 */
#include "runtime/ui/list_format.h"


#include "runtime/core/text.h"

namespace rt {
namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool done() const { return pos_ >= text_.size(); }
  char peek() const { return done() ? '\0' : text_[pos_]; }
  std::size_t pos() const { return pos_; }
  void skip() { ++pos_; }

  bool number(int& out) {
    if (done() || !std::isdigit(static_cast<unsigned char>(peek()))) return false;
    int value = 0;
    while (!done() && std::isdigit(static_cast<unsigned char>(peek()))) {
      // Digits past the cap are consumed but not added, which keeps the value from overflowing:
      // "1234567" reads as 123456.
      if (value < 100000) value = value * 10 + (peek() - '0');
      skip();
    }
    out = value;
    return true;
  }

  // A justification letter with an optional "(indent)".
  bool justification(Alignment& align, int& indent) {
    switch (upperAscii(peek())) {
      case 'L': align = Alignment::Left; break;
      case 'R': align = Alignment::Right; break;
      case 'C': align = Alignment::Center; break;
      case 'D': align = Alignment::Decimal; break;
      default: return false;
    }
    skip();
    // "L(-2)" gives an indent of -2; anything between the number and ")" is skipped, and a missing
    // ")" consumes the rest of the text.
    if (peek() == '(') {
      skip();
      int value = 0;
      bool negative = peek() == '-';
      if (negative) skip();
      number(value);
      indent = negative ? -value : value;
      while (!done() && peek() != ')') skip();
      if (!done()) skip();
    }
    return true;
  }

  // Text up to the next `delimiter`, which is consumed; false when missing.
  bool until(char delimiter, std::string& out) {
    // When the delimiter is missing the position is left where it was.
    std::size_t end = text_.find(delimiter, pos_);
    if (end == std::string_view::npos) return false;
    out.assign(text_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }

  std::string_view slice(std::size_t from) const { return text_.substr(from, pos_ - from); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<ListColumn> parseListFormat(std::string_view format) {
  std::vector<ListColumn> columns;
  Reader in(format);
  while (!in.done()) {
    std::size_t start = in.pos();
    ListColumn column;
    if (!in.number(column.width)) break;
    if (!in.justification(column.align, column.indent)) break;
    // Any character other than '~', '@' or a digit is consumed here, but only '|' and 'M'/'m' set
    // flags; a digit begins the next column.
    while (!in.done() && in.peek() != '~' && in.peek() != '@' &&
           !std::isdigit(static_cast<unsigned char>(in.peek()))) {
      char modifier = in.peek();
      if (modifier == '|') column.rightBorder = true;
      if (modifier == 'M' || modifier == 'm') column.resizable = true;
      in.skip();
    }
    if (in.peek() == '~') {
      in.skip();
      if (!in.until('~', column.header)) break;
      // The header's letter is optional, so a header without one keeps Left and indent 0.
      in.justification(column.headerAlign, column.headerIndent);
    }
    if (in.peek() == '@') {
      in.skip();
      std::string picture;
      if (!in.until('@', picture)) break;
      column.picture = "@" + picture;
    }
    // For "44L|M~Par Name~L(2)@s10@" this gives width 44, Left, a right border, resizable, header
    // "Par Name" (Left, indent 2) and picture "@s10".
    column.format.assign(in.slice(start));
    columns.push_back(std::move(column));
  }
  return columns;
}

}  // namespace rt
