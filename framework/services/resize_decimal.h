#pragma once
// Exact decimal arithmetic for the resizer's geometry: a fixed-point number
// with six fractional digits, so that scale factors held to four digits,
// halves and their products are computed without binary rounding, and the
// final coordinate is rounded once, half away from zero.
#include <cstdint>

class ResizeDecimal {
 public:
  static constexpr std::int64_t One = 1000000;

  constexpr ResizeDecimal() = default;
  constexpr ResizeDecimal(std::int64_t whole) : units_(whole * One) {}  // NOLINT: whole numbers read naturally

  // numerator / denominator held to four fractional digits (rounded half
  // away from zero); a zero denominator gives 1, so nothing scales.
  static ResizeDecimal Ratio(std::int64_t numerator, std::int64_t denominator);
  static constexpr ResizeDecimal FromUnits(std::int64_t units) {
    ResizeDecimal d;
    d.units_ = units;
    return d;
  }

  friend ResizeDecimal operator+(ResizeDecimal a, ResizeDecimal b) { return FromUnits(a.units_ + b.units_); }
  friend ResizeDecimal operator-(ResizeDecimal a, ResizeDecimal b) { return FromUnits(a.units_ - b.units_); }
  friend ResizeDecimal operator*(ResizeDecimal a, ResizeDecimal b);
  // Halving stays exact within six digits for every whole coordinate.
  ResizeDecimal Half() const { return FromUnits(units_ / 2); }

  // The whole number nearest, halves away from zero.
  std::int32_t Whole() const;
  std::int64_t Units() const { return units_; }

 private:
  std::int64_t units_ = 0;
};
