#pragma once
// The two step objects: they place the thumb where the selected record lies
// between the first and the last record of the order, and turn a thumb
// dragged to any place into the value the list restarts at. Both spread
// values evenly between the limits the browse reads once per page load, so
// that placing the thumb and following a drag cost one keyset read at any
// size of table.
#include <string>

#include "framework/browse/browse_step.h"

// A number key: the place is the value's share of the way from the lowest
// value to the highest.
class NumberStep : public BrowseStep {
 public:
  std::int32_t PositionOf(const rt::Value& value) override;
  rt::Value ValueAt(std::int32_t position) override;
  void Kill() override {}
  void SetLimits(const rt::Value& low, const rt::Value& high) override;
  bool NeedsLimits() override { return true; }

 private:
  double low_ = 0, high_ = 0;
  bool whole_ = true;  // both limits whole numbers: so is every value handed out
};

// A text key: the place is that of the value's leading characters (after
// those the two limits share) read as a fraction, each character a digit
// of its code point, so that it follows the tables' code point order.
class TextStep : public BrowseStep {
 public:
  std::int32_t PositionOf(const rt::Value& value) override;
  rt::Value ValueAt(std::int32_t position) override;
  void Kill() override {}
  void SetLimits(const rt::Value& low, const rt::Value& high) override;
  bool NeedsLimits() override { return true; }

 private:
  // The characters after the shared ones, as a fraction of 1.
  double fraction(const std::u32string& text) const;

  std::string low_, high_;
  std::u32string shared_;  // the leading characters both limits have
  double lowFraction_ = 0, highFraction_ = 0;
};
