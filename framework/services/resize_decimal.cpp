#include "framework/services/resize_decimal.h"

namespace {

// Products of two six-digit fixed-point numbers need more than 64 bits.
__extension__ typedef __int128 Wide;

// a / b rounded half away from zero (b > 0).
std::int64_t roundedDivide(Wide a, Wide b) {
  Wide q = (a < 0 ? -a : a) * 2 + b;
  q /= 2 * b;
  return static_cast<std::int64_t>(a < 0 ? -q : q);
}

}  // namespace

ResizeDecimal ResizeDecimal::Ratio(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return ResizeDecimal(1);
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // Four fractional digits, then widened to the internal six.
  return FromUnits(roundedDivide(static_cast<Wide>(numerator) * 10000, denominator) * (One / 10000));
}

ResizeDecimal operator*(ResizeDecimal a, ResizeDecimal b) {
  return ResizeDecimal::FromUnits(
      roundedDivide(static_cast<Wide>(a.units_) * b.units_, ResizeDecimal::One));
}

std::int32_t ResizeDecimal::Whole() const { return static_cast<std::int32_t>(roundedDivide(units_, One)); }
