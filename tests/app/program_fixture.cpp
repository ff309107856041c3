#include "tests/app/program_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "runtime/data/database_location.h"
#include "runtime/ui/headless/gtest_failures.h"

void ProgramTest::SetUp() {
  BackendTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  dataDir_ = std::filesystem::path(::testing::TempDir()) /
             ("tarsk-app-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dataDir_);
  std::filesystem::create_directories(dataDir_);
  ::setenv("TARSK_DATA_DIR", dataDir_.c_str(), 1);
  rt::reportFailuresToGoogleTest(screen);
}

void ProgramTest::TearDown() {
  if (started_ && !program_.finished()) {
    // A test that failed half-way may leave a form with changes open, whose
    // question on closing nobody would answer: the program is made to give
    // up instead.
    if (HasFailure()) {
      program_.end();
    } else {
      if (auto frame = screen.findWindow("Application")) screen.chooseMenu(*frame, ItemExit);
      program_.wait();
    }
  }
  ::unsetenv("TARSK_DATA_DIR");
  std::filesystem::remove_all(dataDir_);
  BackendTest::TearDown();
}

void ProgramTest::start() {
  started_ = true;
  program_.start();
  screen.waitIdle();
}

int ProgramTest::browse() { return screen.window(BrowseTitle); }

std::vector<std::string> ProgramTest::listColumn(int window, int list, std::size_t column) {
  std::vector<std::string> out;
  for (const auto& row : screen.listRows(window, list)) out.push_back(row.size() > column ? row[column] : "");
  return out;
}

int ProgramTest::runOtherStation(const std::string& program, const std::vector<std::string>& arguments) {
  const rt::DatabaseTarget target = rt::resolveDatabase("");
  std::vector<std::string> texts = {program, target.backend, target.location};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  for (std::string& text : texts) args.push_back(text.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
