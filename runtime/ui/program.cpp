/*
 * Runs a program's entry routine on a 4GL thread and keeps the runtime's module table and version.
 * Program shares its State with the thread's lambda through a shared_ptr, so the thread can store
 * the exit code and finished flag even after the Program object is gone. wait and end return 0
 * when start was never called. The ending flag, set through setProgramEnding under the mailbox
 * lock, is what makes the program's other threads give up waiting and unwind.
 */
#include "runtime/ui/program.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/screen.h"

namespace rt {
namespace {

struct Version {
  int build = 261;
  int release = 2;
  int revision = 0;
};

std::mutex versionMutex;
Version runtimeVersion;

std::mutex modulesMutex;
std::vector<ModuleInitialiser> modules;

}  // namespace

void setProgramEnding(bool ending) {
  MailboxLock lock;
  model::programEnding() = ending;
}

void startUp(std::span<const ModuleInitialiser> table) {
  {
    std::lock_guard lock(modulesMutex);
    // The table is copied, so closeDown can run it after the caller's span is gone.
    modules.assign(table.begin(), table.end());
  }
  for (ModuleInitialiser initialise : table)
    if (initialise) initialise(0);
}

void closeDown() {
  std::vector<ModuleInitialiser> table;
  {
    std::lock_guard lock(modulesMutex);
    // Swapping empties the stored table, so a second closeDown calls nothing.
    table.swap(modules);
  }
  for (ModuleInitialiser initialise : table)
    if (initialise) initialise(1);
}

int versionCheck(int build, int release, int revision) {
  std::lock_guard lock(versionMutex);
  const Version& v = runtimeVersion;
  // With 261/2/0 here, (261,2,0) and (261,1,5) pass, the latter whatever its revision; (261,3,0),
  // (261,2,1) and (260,2,0) fail.
  if (build != v.build) return 0;
  if (release != v.release) return release < v.release ? 1 : 0;
  return revision <= v.revision ? 1 : 0;
}

namespace detail {
void setRuntimeVersion(int build, int release, int revision) {
  std::lock_guard lock(versionMutex);
  runtimeVersion = Version{build, release, revision};
}
}  // namespace detail

struct Program::State {
  std::atomic<bool> finished{false};
  std::atomic<int> exitCode{0};
};

Program::Program(std::function<int()> entry) : entry_(std::move(entry)), state_(std::make_shared<State>()) {}

Program::~Program() {
  // A thread_ of 0 means start was never called.
  if (thread_ != 0 && !state_->finished) end();
}

int Program::start() {
  std::shared_ptr<State> state = state_;
  std::function<int()> entry = entry_;
  thread_ = startThread([state, entry](std::string_view) {
    int code = entry();
    // The program is over when its first thread is: the threads it started
    // give up waiting, unwind their procedures and end.
    setProgramEnding(true);
    // Waits until only this thread is left, then clears the flag so that a later run is not ended
    // at once.
    waitUntil([] { return liveThreadCountLocked() <= 1; });
    setProgramEnding(false);
    state->exitCode = code;
    state->finished = true;
    model::emit(screen::ProgramEnded{code});
  });
  return thread_;
}

int Program::wait() {
  if (thread_ == 0) return 0;
  // The call is repeated until it reports that the thread has ended.
  while (!waitUntilEnded(thread_)) {
  }
  return state_->exitCode;
}

int Program::end() {
  if (thread_ == 0) return 0;
  if (threadAlive(thread_)) setProgramEnding(true);
  int code = wait();
  setProgramEnding(false);
  return code;
}

bool Program::finished() const { return state_->finished; }

int runProgram(ScreenBackend& screen, std::function<int()> entry) {
  installScreen(&screen);
  Program program(std::move(entry));
  program.start();
  // The screen runs on the calling thread; only once exec returns does the program get waited for,
  // and the screen is then removed so that later messages are dropped.
  screen.exec();
  int code = program.wait();
  installScreen(nullptr);
  return code;
}

}  // namespace rt
