// The program's start-up and shutdown order around Main, and the silent end
// on a runtime of the wrong version.
#include "app/program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dictionary.h"
#include "app/globals.h"
#include "runtime/core/thread_number.h"
#include "runtime/settings/ini_file.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> steps;

// Each step writes down what it sees of the global objects, so the order of
// set-up and tear-down shows in the record.
std::string globalsSeen() {
  return std::string(GlobalErrors.ERRORS ? "errors" : "no errors") + ", " +
         (INIMgr.SECTORS ? "settings" : "no settings");
}
int firstThread = 0;  // the thread the sequence started on

void dictionaryInit() {
  firstThread = rt::currentThreadNumber();
  steps.push_back("DictionaryInit: " + globalsSeen());
}
void dictionaryKill() { steps.push_back("DictionaryKill: " + globalsSeen()); }
void mainProcedure() {
  const bool sameThread = firstThread != 0 && rt::currentThreadNumber() == firstThread;
  steps.push_back(std::string("Main on ") + (sameThread ? "the program's first thread" : "another thread") +
                  " with request " + std::to_string(GlobalRequest) + ": " + globalsSeen());
}

constexpr ProgramParts recordingParts{dictionaryInit, dictionaryKill, mainProcedure};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    steps.clear();
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tarsk-program-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dataDir_);
    ::setenv("TARSK_DATA_DIR", dataDir_.c_str(), 1);
    rt::reportFailuresToGoogleTest(screen_);
  }
  ~ProgramTest() override {
    rt::detail::setRuntimeVersion(261, 2, 0);
    ::unsetenv("TARSK_DATA_DIR");
    std::filesystem::remove_all(dataDir_);
  }

  int run() {
    return rt::runProgram(screen_, [] { return ProgramEntry(recordingParts); });
  }

  std::filesystem::path dataDir_;
  rt::HeadlessScreen screen_;
};

TEST_F(ProgramTest, GlobalObjectsComeUpBeforeMainAndGoDownInReverse) {
  EXPECT_EQ(run(), 0);
  EXPECT_THAT(steps, ElementsAre("DictionaryInit: errors, settings",
                                 "Main on the program's first thread with request 0: errors, settings",
                                 "DictionaryKill: errors, no settings"));
  EXPECT_EQ(GlobalErrors.ERRORS, nullptr) << "the error manager is released last";
  EXPECT_TRUE(std::filesystem::exists(dataDir_ / "tarsk.INI"))
      << "releasing the settings manager writes its sector list to the data folder";
  EXPECT_EQ(rt::getIniValue((dataDir_ / "tarsk.INI").string(), "__Dont_Touch_Me__", "Sectors", ""), "0");
}

TEST_F(ProgramTest, ARuntimeOfTheWrongVersionEndsSilentlyWithCodeZero) {
  rt::detail::setRuntimeVersion(262, 0, 0);
  EXPECT_EQ(run(), 0);
  EXPECT_THAT(steps, IsEmpty());
  EXPECT_THAT(screen_.messages(), IsEmpty());
  EXPECT_THAT(screen_.openWindows(), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(dataDir_)) << "nothing was written";
}

TEST_F(ProgramTest, TheDictionaryReferencesAreValidOnlyWhileMainRuns) {
  static std::vector<bool> seenInMain;
  seenInMain.clear();
  static constexpr ProgramParts realDictionary{DictionaryInit, DictionaryKill, [] {
    seenInMain = {FileParentManager != nullptr, ChildManager != nullptr, FileParentRelations != nullptr,
                  ChildRelations != nullptr};
  }};
  EXPECT_EQ(rt::runProgram(screen_, [] { return ProgramEntry(realDictionary); }), 0);
  EXPECT_THAT(seenInMain, ElementsAre(true, true, true, true));
  EXPECT_EQ(FileParentManager, nullptr);
  EXPECT_EQ(ChildManager, nullptr);
  EXPECT_EQ(FileParentRelations, nullptr);
  EXPECT_EQ(ChildRelations, nullptr);
  EXPECT_THAT(screen_.messages(), IsEmpty()) << "nothing is opened before Main asks for it";
}

}  // namespace
