#pragma once
// For GoogleTest programs: the headless screen's failures (an unexpected
// message box, a missing window) fail the running test with their text.
#include <gtest/gtest.h>

#include "runtime/ui/headless/headless_screen.h"

namespace rt {

inline void reportFailuresToGoogleTest(HeadlessScreen& screen) {
  screen.setFailureReporter([](const std::string& what) { ADD_FAILURE() << what; });
}

}  // namespace rt
