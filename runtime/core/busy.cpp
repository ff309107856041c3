#include "runtime/core/busy.h"

#include <atomic>

namespace rt {
namespace {
// Any thread may do long work; the screen is installed on another.
std::atomic<BusyIndicator> indicator{nullptr};

void show(bool busy) {
  if (BusyIndicator shown = indicator.load()) shown(busy);
}
}  // namespace

void setBusyIndicator(BusyIndicator to) { indicator.store(to); }

BusyScope::BusyScope() { show(true); }
BusyScope::~BusyScope() { show(false); }

}  // namespace rt
