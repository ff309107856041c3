#pragma once
// A 4GL value: a number (an exact 64-bit integer or a real) or a text of
// one-byte characters. Conversions and comparison follow the 4GL's rules, so
// that a field read from a record, a queue column and a literal compare the
// same way wherever the framework meets them.
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

class Value {
 public:
  enum class Kind { Integer, Real, Text };

  Value() = default;  // the integer 0
  template <std::integral T>
  Value(T v) : kind_(Kind::Integer), integer_(static_cast<std::int64_t>(v)) {}  // NOLINT
  Value(double v) : kind_(Kind::Real), real_(v) {}                              // NOLINT
  Value(float v) : kind_(Kind::Real), real_(v) {}                               // NOLINT
  Value(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}        // NOLINT
  Value(std::string_view text) : kind_(Kind::Text), text_(text) {}              // NOLINT
  Value(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}       // NOLINT

  Kind kind() const { return kind_; }
  bool isNumber() const { return kind_ != Kind::Text; }
  bool isInteger() const { return kind_ == Kind::Integer; }
  bool isReal() const { return kind_ == Kind::Real; }
  bool isText() const { return kind_ == Kind::Text; }

  // The value as a number: texts give the number they spell (blanks around
  // it ignored), or 0 when they spell none.
  Value toNumber() const;
  // Reals truncate toward zero and saturate at the int64 range (NaN gives 0).
  std::int64_t toInteger() const;
  double toReal() const;
  // Numbers without needless zeros: "12", "-3", "1.5".
  std::string toText() const;
  // The bytes of a text value; empty for numbers (use toText for those).
  const std::string& text() const { return text_; }

  // Zero, or a text of nothing but spaces.
  bool isBlank() const;

 private:
  Kind kind_ = Kind::Integer;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
};

// The number a text spells ("12", " -3.5 ", "+7", ".5"), or nullopt when it
// is not a plain decimal number. Integers that fit stay exact.
std::optional<Value> parseNumber(std::string_view text);

// -1, 0 or 1. Numbers by value; texts byte by byte (unsigned) with trailing
// blanks insignificant; a number against a text compares as numbers when the
// text spells one, otherwise as texts.
int compare(const Value& a, const Value& b);

// Texts only, byte by byte, trailing blanks insignificant.
int compareTexts(std::string_view a, std::string_view b);

inline bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }
inline std::strong_ordering operator<=>(const Value& a, const Value& b) { return compare(a, b) <=> 0; }

// For test output: texts in quotes, numbers as their text.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace rt
