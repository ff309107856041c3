// Long work is shown busy for exactly its scope, however the scope is left,
// and shown nowhere while no screen says how.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "runtime/core/busy.h"

namespace rt {
namespace {

std::vector<bool> shown;

TEST(BusyScope, ShowsBusyForItsScopeOnlyWhereAScreenSaysHow) {
  shown.clear();
  { BusyScope nothingShown; }
  EXPECT_TRUE(shown.empty());

  setBusyIndicator([](bool busy) { shown.push_back(busy); });
  {
    BusyScope work;
    EXPECT_EQ(shown, std::vector<bool>{true});
  }
  try {
    BusyScope failing;
    throw std::runtime_error("left early");
  } catch (const std::runtime_error&) {
  }
  setBusyIndicator(nullptr);
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
}  // namespace rt
