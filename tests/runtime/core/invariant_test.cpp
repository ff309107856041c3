// A broken invariant ends the program at once and names itself; one that
// holds costs nothing but its check.
#include <gtest/gtest.h>

#include "runtime/core/invariant.h"

namespace rt {
namespace {

TEST(InvariantDeathTest, ABrokenOneEndsTheProgramNamingConditionFileAndLine) {
  const int rows = 3;
  TARSK_INVARIANT(rows == 3);
  EXPECT_DEATH(TARSK_INVARIANT(rows < 3), "invariant_test.cpp:[0-9]+: invariant broken: rows < 3");
}

}  // namespace
}  // namespace rt
