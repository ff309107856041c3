#pragma once
// A display picture ("@s10", "@n-14", "@n10.2", "@d2", "@t1"), parsed once:
// formats a value for display and turns what a user typed back into a value,
// refusing text that does not fit the picture.
//
// Number pictures: @n [$] [-] [0|*] width [,|_] [.places] [-] [b]
//   $ currency prefix; - before or after the width: negatives allowed and
//   shown with a minus there (a picture without it refuses negative entry,
//   but still shows a stored negative with a leading minus, never hiding it);
//   0 / * fill to the width with zeros / asterisks; grouping is on with ","
//   unless "_" follows the width or the picture zero-fills; b shows zero as
//   blanks. Values are right-justified in the width; a value that does not
//   fit shows as "#" repeated over the width. No width: as wide as needed.
// String pictures: @s width. Entry longer than the width is refused.
// Date pictures (values are day numbers, day 1 = 28 December 1800, so day 4
//   is 31 December 1800; 0 = no date, shown blank):
//   @d1 mm/dd/yy  @d2 mm/dd/yyyy  @d3 Mmm d, yyyy  @d4 Month d, yyyy
//   @d5 dd/mm/yy  @d6 dd/mm/yyyy. Two-digit years 00-49 are 20xx, 50-99 19xx.
// Time pictures (values are centiseconds since midnight plus one; 0 = no
//   time, shown blank): @t1 hh:mm  @t2 hhmm  @t3 hh:mmAM  @t4 hh:mm:ss.
// The leading "@" may be left out and letters may be in either case.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/calendar.h"
#include "runtime/core/value.h"

namespace rt {

class Picture {
 public:
  enum class Kind { String, Number, Date, Time };

  // nullopt for a text that is not a picture this runtime knows.
  static std::optional<Picture> parse(std::string_view text);

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }
  // Characters the formatted value takes (0 = as many as needed).
  std::size_t width() const { return width_; }
  // Number pictures: digits after the decimal point.
  int places() const { return places_; }

  std::string format(const Value& value) const;
  // The value a typed text stands for, or nullopt when it does not fit:
  // not a number, negative without a sign in the picture, more decimals
  // than the picture has, too wide, an impossible date or time. A blank
  // entry gives the blank value (0, or an empty text).
  std::optional<Value> deformat(std::string_view typed) const;

 private:
  std::string formatNumber(const Value& value) const;
  std::optional<Value> deformatNumber(std::string_view typed) const;
  std::string formatDate(std::int64_t day) const;
  std::optional<Value> deformatDate(std::string_view typed) const;
  std::string formatTime(std::int64_t time) const;
  std::optional<Value> deformatTime(std::string_view typed) const;

  Kind kind_ = Kind::String;
  std::string text_;
  std::size_t width_ = 0;
  // Numbers.
  int places_ = 0;
  bool currency_ = false;
  bool leadingSign_ = false;
  bool trailingSign_ = false;
  char fill_ = ' ';
  char grouping_ = ',';  // 0: none
  bool blankWhenZero_ = false;
  // Dates and times: the variant number after the letter.
  int variant_ = 1;
};

}  // namespace rt
