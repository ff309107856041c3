#pragma once
// TARSK_INVARIANT(condition) states what the code around it relies on. In
// test and debug builds a condition that does not hold ends the program at
// once, with the condition, the file and the line on standard error, where
// the fault starts rather than where it shows; in release builds it costs
// nothing (the condition is not evaluated).
namespace rt::detail {
[[noreturn]] void invariantBroken(const char* condition, const char* file, int line);
}  // namespace rt::detail

#ifdef TARSK_CHECK_INVARIANTS
#define TARSK_INVARIANT(condition) \
  ((condition) ? static_cast<void>(0) : ::rt::detail::invariantBroken(#condition, __FILE__, __LINE__))
#else
#define TARSK_INVARIANT(condition) static_cast<void>(sizeof(!(condition)))
#endif
