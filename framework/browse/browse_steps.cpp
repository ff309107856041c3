#include "framework/browse/browse_steps.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/text.h"

namespace {

constexpr double Places = 100.0;

std::int32_t place(double share) {
  if (!(share > 0)) return 0;  // NaN too
  return static_cast<std::int32_t>(std::lround(std::min(share, 1.0) * Places));
}

// Text compared as the tables order it: bytes, trailing blanks insignificant.
std::string_view keyOf(const std::string& text) { return rt::trimBlanks(text); }

// One digit per code point; three digits tell apart more places than the
// thumb has.
constexpr double Base = 0x110000;
constexpr std::size_t Digits = 3;

}  // namespace

std::int32_t NumberStep::PositionOf(const rt::Value& value) {
  if (high_ <= low_) return 0;
  return place((value.toReal() - low_) / (high_ - low_));
}

rt::Value NumberStep::ValueAt(std::int32_t position) {
  const double value = low_ + (high_ - low_) * position / Places;
  if (whole_) return rt::Value(static_cast<std::int64_t>(std::floor(value)));
  return rt::Value(value);
}

void NumberStep::SetLimits(const rt::Value& low, const rt::Value& high) {
  low_ = low.toReal();
  high_ = high.toReal();
  whole_ = low.toNumber().isInteger() && high.toNumber().isInteger();
}

double TextStep::fraction(const std::u32string& text) const {
  double f = 0, scale = 1;
  for (std::size_t i = 0; i < Digits; ++i) {
    scale /= Base;
    const std::size_t at = shared_.size() + i;
    if (at < text.size()) f += static_cast<double>(text[at]) * scale;
  }
  return f;
}

void TextStep::SetLimits(const rt::Value& low, const rt::Value& high) {
  low_ = std::string(keyOf(low.toText()));
  high_ = std::string(keyOf(high.toText()));
  const std::u32string a = rt::codePointsOf(low_), b = rt::codePointsOf(high_);
  const auto differ = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  shared_.assign(a.begin(), differ.first);
  lowFraction_ = fraction(a);
  highFraction_ = fraction(b);
}

std::int32_t TextStep::PositionOf(const rt::Value& value) {
  const std::string text(keyOf(value.toText()));
  if (text <= low_ || highFraction_ <= lowFraction_) return 0;
  if (text >= high_) return 100;
  // Between the limits, the value begins with what they share.
  return place((fraction(rt::codePointsOf(text)) - lowFraction_) / (highFraction_ - lowFraction_));
}

rt::Value TextStep::ValueAt(std::int32_t position) {
  double f = lowFraction_ + (highFraction_ - lowFraction_) * position / Places;
  std::u32string text = shared_;
  for (std::size_t i = 0; i < Digits; ++i) {
    f *= Base;
    auto digit = static_cast<char32_t>(std::clamp(std::floor(f), 0.0, Base - 1));
    f -= digit;
    if (digit == 0) break;  // a text ends at its first zero
    if (digit >= 0xD800 && digit <= 0xDFFF) digit = 0xE000;  // no character there: the next one
    text.push_back(digit);
  }
  std::string out;
  for (char32_t c : text) out += rt::utf8Of(c);
  return rt::Value(out);
}
