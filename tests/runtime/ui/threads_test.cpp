// 4GL threads and the runtime lock: program code never runs on two threads
// at once, a started thread gets going before its starter goes on, and a
// test can wait until every thread is idle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/thread_copies.h"
#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"

namespace rt {
namespace {

using ::testing::ElementsAre;

// A flag a thread can wait for; set from the test under the mailbox lock.
struct Gate {
  bool open = false;
  void release() {
    MailboxLock lock;
    open = true;
  }
  void pass() {
    waitUntil([this] { return open; });
  }
};

TEST(ThreadsTest, ProgramCodeNeverRunsOnTwoThreadsAtOnce) {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  long counter = 0;
  auto work = [&](std::string_view) {
    for (int i = 0; i < 20000; ++i) {
      if (++inside > 1) overlapped = true;
      long seen = counter;
      if (i % 1000 == 0) std::this_thread::yield();
      counter = seen + 1;
      --inside;
    }
  };
  startThread(work);
  startThread(work);
  startThread(work);
  ASSERT_TRUE(waitUntilNoThreads());
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(counter, 60000);
}

TEST(ThreadsTest, AStartedThreadRunsUntilItWaitsBeforeItsStarterGoesOn) {
  std::vector<std::string> order;
  Gate gate;
  int parentNumber = 0;
  int childNumber = 0;
  startThread([&](std::string_view) {
    parentNumber = currentThreadNumber();
    order.push_back("parent starts child");
    childNumber = startThread([&](std::string_view parameter) {
      order.push_back("child got " + std::string(parameter));
      gate.pass();
      order.push_back("child passed the gate");
    }, "hello");
    order.push_back("parent goes on");
  });
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_THAT(order, ElementsAre("parent starts child", "child got hello", "parent goes on"));
  EXPECT_GT(childNumber, parentNumber);
  gate.release();
  ASSERT_TRUE(waitUntilNoThreads());
  EXPECT_EQ(order.back(), "child passed the gate");
}

TEST(ThreadsTest, ThreadNumbersAreNeverReused) {
  std::vector<int> numbers;
  for (int i = 0; i < 3; ++i) {
    int n = startThread([](std::string_view) {});
    ASSERT_TRUE(waitUntilEnded(n));
    numbers.push_back(n);
  }
  EXPECT_LT(numbers[0], numbers[1]);
  EXPECT_LT(numbers[1], numbers[2]);
}

TEST(ThreadsTest, IdleMeansEveryThreadWaitsWithNothingToDo) {
  Gate first;
  Gate second;
  startThread([&](std::string_view) { first.pass(); second.pass(); });
  ASSERT_TRUE(waitUntilIdle());
  EXPECT_EQ(liveThreadCount(), 1);
  first.release();
  ASSERT_TRUE(waitUntilIdle());  // now waiting at the second gate
  EXPECT_EQ(liveThreadCount(), 1);
  second.release();
  ASSERT_TRUE(waitUntilNoThreads());
}

TEST(ThreadsTest, ThreadCopiesKeepOneValuePerThread) {
  ThreadCopies<int> request;
  std::vector<int> seen(2);
  Gate gate;
  for (int i = 0; i < 2; ++i) {
    startThread([&, i](std::string_view) {
      *request = 10 + i;
      gate.pass();  // the other thread runs and sets its own copy meanwhile
      seen[i] = *request;
    });
  }
  ASSERT_TRUE(waitUntilIdle());
  gate.release();
  ASSERT_TRUE(waitUntilNoThreads());
  EXPECT_THAT(seen, ElementsAre(10, 11));
}

}  // namespace
}  // namespace rt
