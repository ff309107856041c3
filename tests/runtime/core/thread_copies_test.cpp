// Per-thread copies: a thread's copies go when it ends, and a set of copies
// that goes away leaves nothing behind for the next one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/core/thread_copies.h"

namespace rt {
namespace {

TEST(ThreadCopies, AThreadsCopiesGoWithTheThreadAndOnlyThose) {
  ThreadCopies<std::string> name;
  ThreadCopies<int> count;
  name.of(7) = "seven";
  count.of(7) = 7;
  name.of(8) = "eight";
  std::string* kept = &name.of(8);

  dropThreadCopies(7);
  EXPECT_EQ(name.of(7), "") << "thread 7's copy starts afresh";
  EXPECT_EQ(count.of(7), 0);
  EXPECT_EQ(&name.of(8), kept) << "another thread's copy keeps its place";
  EXPECT_EQ(name.of(8), "eight");
  dropThreadCopies(8);
  dropThreadCopies(7);
}

TEST(ThreadCopies, ANewSetOfCopiesStartsCleanWhereAnOldOneWas) {
  std::optional<ThreadCopies<int>> copies;
  copies.emplace();
  copies->get() = 42;
  copies->of(3) = 3;
  copies.reset();
  copies.emplace();  // very likely at the same address
  EXPECT_EQ(copies->get(), 0);
  EXPECT_EQ(copies->of(3), 0);
  EXPECT_EQ(copies->find(), &copies->get());
  copies->reset();
  EXPECT_EQ(copies->find(), nullptr);
}

}  // namespace
}  // namespace rt
