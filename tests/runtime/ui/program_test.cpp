// The program runner: module initialisers in table order at start-up and
// close-down, a failed version check ending silently with code 0, and the
// exit code of the program's first routine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"
#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/window.h"

namespace rt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shared by the free-function initialisers and the entry routine, and cleared by the fixture
// before each test.
std::vector<std::string> calls;

void first(int closing) { calls.push_back("first " + std::to_string(closing)); }
void second(int closing) { calls.push_back("second " + std::to_string(closing)); }
void third(int closing) { calls.push_back("third " + std::to_string(closing)); }

// The initialisers are called in this table order both at start-up and at close-down.
constexpr ModuleInitialiser modules[] = {first, second, third};

// Brings the runtime up, checks its version, runs the application, brings it down.
int entry() {
  startUp(modules);
  if (!versionCheck(261, 2, 0)) return 0;
  calls.push_back("application on thread " + std::to_string(currentThreadNumber()));
  closeDown();
  return 0;
}

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    calls.clear();
    reportFailuresToGoogleTest(screen);
  }
  // Restores the runtime version that AFailedVersionCheckEndsSilentlyWithCodeZero changes, so
  // later tests check against 261.2.0 again.
  ~ProgramTest() override { detail::setRuntimeVersion(261, 2, 0); }

  HeadlessScreen screen;
};

TEST_F(ProgramTest, InitialisersRunInTableOrderAroundTheApplication) {
  int code = runProgram(screen, entry);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_THAT(std::vector(calls.begin(), calls.begin() + 3), ElementsAre("first 0", "second 0", "third 0"));
  EXPECT_THAT(calls[3], ::testing::StartsWith("application on thread "));
  EXPECT_THAT(std::vector(calls.begin() + 4, calls.end()), ElementsAre("first 1", "second 1", "third 1"));
  EXPECT_TRUE(screen.programEnded());
}

TEST_F(ProgramTest, AFailedVersionCheckEndsSilentlyWithCodeZero) {
  detail::setRuntimeVersion(262, 0, 0);
  EXPECT_EQ(runProgram(screen, entry), 0);
  // A failed check shows no message box and opens no window.
  EXPECT_THAT(calls, ElementsAre("first 0", "second 0", "third 0"));  // no application, no close-down
  EXPECT_THAT(screen.messages(), IsEmpty());
  EXPECT_THAT(screen.openWindows(), IsEmpty());
}

TEST_F(ProgramTest, VersionCheckAcceptsOlderReleasesOfTheSameBuild) {
  struct Case {
    int build, release, revision;
    bool suitable;
  };
  // Same build with an equal or lower release passes; a higher release, a higher revision or
  // another build fails.
  for (Case c : {Case{261, 2, 0, true}, Case{261, 1, 9, true}, Case{261, 2, 1, false}, Case{261, 3, 0, false},
                 Case{260, 2, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.build) + "." + std::to_string(c.release) + "." + std::to_string(c.revision));
    EXPECT_EQ(versionCheck(c.build, c.release, c.revision) != 0, c.suitable);
  }
}

TEST_F(ProgramTest, ThreadsTheProgramLeftRunningEndWithIt) {
  int code = runProgram(screen, [] {
    startThread([](std::string_view) {
      WindowDefinition d;
      d.title = "Left open";
      Window window(d);
      window.open();
      AcceptLoop loop(window);
      // This loop ends only when its window closes, so the thread is still running when the entry
      // routine returns.
      while (loop.next()) {
      }
    });
    return 3;
  });
  // runProgram passes on the entry routine's return value as the exit code, and ends the threads
  // it left running.
  EXPECT_EQ(code, 3);
  EXPECT_EQ(liveThreadCount(), 0);
  EXPECT_THAT(screen.openWindows(), IsEmpty());
}

}  // namespace
}  // namespace rt
