#include "runtime/core/invariant.h"

#include <cstdio>
#include <cstdlib>

namespace rt::detail {

void invariantBroken(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace rt::detail
