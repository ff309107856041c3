/*
 * Implements 4GL conversions and ordering. parseNumber is the one route from text to number:
 * toNumber, toInteger and toReal on texts, and compare against a text all go through it. Integers
 * stay exact in int64; realText prints reals in plain decimal.
 */
#include "runtime/core/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>

#include "runtime/core/text.h"

namespace rt {
namespace {

// Shortest plain decimal that shows the value to 15 significant digits:
// no exponent and no needless zeros.
std::string realText(double x) {
  if (std::isnan(x)) return "0";
  if (std::isinf(x)) return x < 0 ? "-1e309" : "1e309";  // never produced by the runtime itself
  if (x == 0) return "0";
  if (std::trunc(x) == x && std::fabs(x) < 1e18) return std::to_string(static_cast<std::int64_t>(x));
  // Keeps 15 significant digits: 123.456 has magnitude 2 and gets 12 places, 0.001234 has -3 and
  // gets 17, and 1e20 clamps to 0. The 320 extra bytes hold the integer part of any finite double.
  const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(x))));
  const int places = std::clamp(14 - magnitude, 0, 340);
  std::string text(static_cast<std::size_t>(places + 320), '\0');
  const int n = std::snprintf(text.data(), text.size(), "%.*f", places, x);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  // Zeros are cut only after a point: 1.5 prints as 1.50000000000000 and becomes 1.5, while a
  // whole 1e20 keeps its zeros.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A tiny negative whose rounded digits are all zero trims to -0, shown as 0.
  if (text == "-0") return std::string(1, '0');
  return text;
}

int sign(long double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

}  // namespace

std::optional<Value> parseNumber(std::string_view text) {
  text = trimBlanks(text);
  std::string_view body = text;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // Only digits and one point may follow the sign, so "1e5", "12a", "1.2.3" and a lone "-" give
  // nullopt.
  std::size_t digits = 0, points = 0;
  for (char c : body) {
    if (c >= '0' && c <= '9') ++digits;
    else if (c == '.') ++points;
    else return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;

  // Plain digit strings stay exact when they fit: "-9223372036854775808" is the int64 minimum,
  // while "9223372036854775808" and anything past uint64 fall through to a real.
  if (points == 0) {
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    if (error == std::errc() && end == body.data() + body.size()) {
      const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
      if (!negative && magnitude <= limit) return Value(static_cast<std::int64_t>(magnitude));
      if (negative && magnitude <= limit + 1)
        return Value(static_cast<std::int64_t>(0 - magnitude));  // wraps exactly to the negative
    }
  }
  // Reals, and integers too large for 64 bits.
  std::string plain(body);
  if (plain.front() == '.') plain.insert(plain.begin(), '0');
  double magnitude = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
  // Digits beyond a double's range still count as a number.
  if (error != std::errc() && error != std::errc::result_out_of_range) return std::nullopt;
  (void)end;
  return Value(negative ? -magnitude : magnitude);
}

Value Value::toNumber() const {
  if (isNumber()) return *this;
  auto number = parseNumber(text_);
  // A text that spells no number, such as "abc" or "", becomes the integer 0.
  return number ? *number : Value(0);
}

std::int64_t Value::toInteger() const {
  switch (kind_) {
    case Kind::Integer: return integer_;
    case Kind::Real: {
      if (std::isnan(real_)) return 0;
      const double t = std::trunc(real_);
      // 2^63 is exact as a double; anything at or beyond it saturates.
      if (t >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
      // -2^63 is itself an int64, so only values below it saturate; -2.7 truncates to -2.
      if (t < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(t);
    }
    case Kind::Text: return toNumber().toInteger();
  }
  return 0;
}

double Value::toReal() const {
  switch (kind_) {
    case Kind::Integer: return static_cast<double>(integer_);
    case Kind::Real: return real_;
    case Kind::Text: return toNumber().toReal();
  }
  return 0;
}

std::string Value::toText() const {
  switch (kind_) {
    case Kind::Integer: return std::to_string(integer_);
    case Kind::Real: return realText(real_);
    case Kind::Text: return text_;
  }
  return {};
}

bool Value::isBlank() const {
  switch (kind_) {
    case Kind::Integer: return integer_ == 0;
    case Kind::Real: return real_ == 0;
    // Only the space counts as blank; a tab makes a text non-blank.
    case Kind::Text: return text_.find_first_not_of(' ') == std::string::npos;
  }
  return true;
}

int compareTexts(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    const int c = std::memcmp(a.data(), b.data(), common);  // compares as unsigned char
    if (c != 0) return c < 0 ? -1 : 1;
  }
  // The shorter text counts as padded with blanks.
  const bool aLonger = a.size() > b.size();
  // Past the common part, the first non-blank byte decides against the implied blank: "ab" sorts
  // before "abc" since 'c' is above a space, but after "ab" plus a tab.
  std::string_view rest = aLonger ? a.substr(common) : b.substr(common);
  for (char ch : rest) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte != ' ') return (byte > ' ') == aLonger ? 1 : -1;
  }
  return 0;
}

namespace {
int compareNumbers(const Value& a, const Value& b) {
  // Two integers compare exactly in int64; otherwise only the integer side is widened, to long
  // double, rather than rounded to double.
  if (a.isInteger() && b.isInteger()) {
    const auto x = a.toInteger(), y = b.toInteger();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // long double holds every int64 exactly on the platforms we build for.
  const long double x = a.isInteger() ? static_cast<long double>(a.toInteger()) : a.toReal();
  const long double y = b.isInteger() ? static_cast<long double>(b.toInteger()) : b.toReal();
  return sign(x - y);
}
}  // namespace

int compare(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b);
  if (a.isText() && b.isText()) return compareTexts(a.text(), b.text());
  // Exactly one side is text here. "  12 " equals 12, while "12a" spells no number and compares as
  // text with "12", coming out greater.
  const Value& text = a.isText() ? a : b;
  if (auto number = parseNumber(text.text())) {
    return a.isText() ? compareNumbers(*number, b) : compareNumbers(a, *number);
  }
  return compareTexts(a.toText(), b.toText());
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  if (value.isText()) return out << '"' << value.text() << '"';
  return out << value.toText();
}

}  // namespace rt
