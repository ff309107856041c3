#pragma once
// A step object: maps the value of a sort order's free element to a place
// of the list's scroll thumb (0-100) and back. The browse treats a thumb at
// 1 or below as the top and at 100 as the end itself, and asks ValueAt only
// for 2 to 99. How values spread over the range is the step's own choice.
#include <cstdint>

#include "runtime/core/value.h"

class BrowseStep {
 public:
  BrowseStep() = default;
  BrowseStep(const BrowseStep&) = delete;
  BrowseStep& operator=(const BrowseStep&) = delete;
  virtual ~BrowseStep() = default;

  // Override points, in slot order.
  virtual std::int32_t PositionOf(const rt::Value& value) = 0;
  virtual rt::Value ValueAt(std::int32_t position) = 0;
  virtual void Kill() = 0;
  // low: the free element of the order's first record; high: of its last.
  virtual void SetLimits(const rt::Value& low, const rt::Value& high) = 0;
  // False spares the browse the two reads that SetLimits needs.
  virtual bool NeedsLimits() = 0;
};
