/*
 * Holds each thread's runtime number in a thread_local, zero until set.
 */
#include "runtime/core/thread_number.h"

namespace rt {
namespace {
thread_local int number = 0;
}

int currentThreadNumber() { return number; }

namespace detail {
void setCurrentThreadNumber(int n) { number = n; }
}  // namespace detail

}  // namespace rt
