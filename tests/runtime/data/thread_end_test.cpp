// What a 4GL thread leaves behind in the file layer when it ends: nothing. A
// thread that ends with its file open, a record read and held, and a
// transaction running gives all of it up, and the next thread - which the
// system may well run under the ended thread's id - starts clean.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "backend_fixture.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/threads.h"
#include "runtime/data/transaction.h"

namespace rt::test {
namespace {

class ThreadEnd : public BackendTest {};

TEST_P(ThreadEnd, ANewThreadStartsCleanAndTheEndedOneHoldsNothing) {
  openFile(parents);
  const std::int32_t first = addParent("first");
  addParent("second");
  parents.close();

  // What each new thread finds before it touches anything.
  struct Found {
    bool open = true;
    int nextCode = 0;
    int openCode = -1;
    std::string buffer;
    bool inTransaction = true;
    int logoutCode = -1;
  };
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("thread " + std::to_string(round + 1));
    Found found;
    const int number = startThread([&](std::string_view) {
      found.open = parents.isOpen();
      found.buffer = text(parent, 0);
      parents.next();
      found.nextCode = errorCode();
      parents.open();
      found.openCode = errorCode();
      found.inTransaction = inTransaction();
      // And leave behind what a browse thread might: a transaction running,
      // the file open in the middle of a sequence, its first record held.
      parents.enlist();
      logout(1);
      found.logoutCode = errorCode();
      parents.set();
      parents.hold();
      parents.next();
    });
    ASSERT_TRUE(waitUntilEnded(number));
    EXPECT_FALSE(found.open);
    EXPECT_EQ(found.nextCode, FileNotOpen);
    EXPECT_EQ(found.openCode, 0) << "not 52: the file is not open on a new thread";
    EXPECT_EQ(found.buffer, "") << "a new thread's record buffer starts cleared";
    EXPECT_FALSE(found.inTransaction);
    EXPECT_EQ(found.logoutCode, 0) << "the ended thread's transaction is not still holding the database";
  }

  // The last thread's hold went with it: this station can hold the record.
  openFile(parents);
  parent.clear();
  setNumber(parent, 1, first);
  parents.hold();
  parents.get(0);
  EXPECT_EQ(errorCode(), 0) << errorText();
  parents.release();
}

INSTANTIATE_TEST_SUITE_P(Backends, ThreadEnd, ::testing::ValuesIn(allBackends()), backendName);

}  // namespace
}  // namespace rt::test
