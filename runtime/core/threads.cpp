/*
 * Runs each 4GL thread on a detached std::thread and passes one runtime lock among them through a
 * single scheduler: a mutex, a condition variable, the owner's number and a record per live
 * thread. A thread frees the lock only in waitUntil or as it ends, after its end hooks and copy
 * drop, and both paths wake every waiter to re-check.
 */
#include "runtime/core/threads.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/core/thread_copies.h"
#include "runtime/core/thread_number.h"

namespace rt {
namespace {

enum class ThreadState { Starting, Running, Waiting };

struct ThreadRecord {
  ThreadState state = ThreadState::Starting;
  const std::function<bool()>* ready = nullptr;  // while Waiting
};

// One scheduler for the process. It is never destroyed: threads that are
// still blocked when the process ends must not find it gone.
struct Scheduler {
  std::mutex mutex;
  std::condition_variable changed;
  int lockOwner = 0;  // thread number holding the runtime lock, 0 = free
  int nextNumber = 1;
  std::map<int, ThreadRecord> threads;
  std::vector<std::function<void(int)>> endHooks;

  // True only with the lock free and every live thread Waiting on a false condition, or with no
  // live threads; `ready` is set for every Waiting record, as waitUntil sets and clears it with
  // the state under this mutex.
  bool idle() const {
    if (lockOwner != 0) return false;
    for (const auto& [number, record] : threads) {
      if (record.state != ThreadState::Waiting) return false;
      if ((*record.ready)()) return false;
    }
    return true;
  }
};

Scheduler& scheduler() {
  static Scheduler* s = new Scheduler;
  return *s;
}

// Expects `lock` to hold the scheduler mutex; the wait releases it until the runtime lock is free.
void acquireRuntimeLock(std::unique_lock<std::mutex>& lock, int number) {
  Scheduler& s = scheduler();
  s.changed.wait(lock, [&] { return s.lockOwner == 0; });
  s.lockOwner = number;
  s.threads[number].state = ThreadState::Running;
}

void runThread(int number, ThreadProcedure procedure, std::string parameter) {
  detail::setCurrentThreadNumber(number);
  Scheduler& s = scheduler();
  {
    std::unique_lock lock(s.mutex);
    acquireRuntimeLock(lock, number);
  }
  try {
    procedure(parameter);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarsk: thread %d ended by an uncaught exception: %s\n", number, e.what());
  } catch (...) {
    std::fprintf(stderr, "tarsk: thread %d ended by an uncaught exception\n", number);
  }
  // Copied under the mutex and run outside it: a hook taking a MailboxLock or calling waitUntil
  // locks the same mutex.
  std::vector<std::function<void(int)>> hooks;
  {
    std::lock_guard lock(s.mutex);
    hooks = s.endHooks;
  }
  for (auto& hook : hooks) hook(number);
  // Last, once nothing the hooks did can need it: a thread's state ends
  // with the thread.
  dropThreadCopies(number);
  {
    std::lock_guard lock(s.mutex);
    s.threads.erase(number);
    s.lockOwner = 0;
  }
  s.changed.notify_all();
}

}  // namespace

int startThread(ThreadProcedure procedure, std::string parameter, std::size_t /*stackSize*/) {
  Scheduler& s = scheduler();
  int number;
  {
    std::lock_guard lock(s.mutex);
    number = s.nextNumber++;
    // Registered before the thread exists, so the wait below sees Starting rather than absent,
    // which it would take as ended.
    s.threads[number] = ThreadRecord{};
  }
  std::thread(runThread, number, std::move(procedure), std::move(parameter)).detach();
  if (holdsRuntimeLock()) {
    // Let the new thread get going: until it has nothing to do, or has ended.
    waitUntil([&s, number] {
      auto it = s.threads.find(number);
      if (it == s.threads.end()) return true;
      return it->second.state == ThreadState::Waiting && !(*it->second.ready)();
    });
  }
  return number;
}

bool holdsRuntimeLock() {
  int me = currentThreadNumber();
  if (me == 0) return false;
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  return s.lockOwner == me;
}

int liveThreadCount() {
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  return static_cast<int>(s.threads.size());
}

int liveThreadCountLocked() { return static_cast<int>(scheduler().threads.size()); }

bool threadAlive(int number) {
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  return s.threads.count(number) != 0;
}

MailboxLock::MailboxLock() : lock_(scheduler().mutex) {}

MailboxLock::~MailboxLock() {
  lock_.unlock();
  scheduler().changed.notify_all();
}

void waitUntil(const std::function<bool()>& ready) {
  Scheduler& s = scheduler();
  int me = currentThreadNumber();
  std::unique_lock lock(s.mutex);
  // Number 0, or a thread without the runtime lock, just blocks until ready is true; nothing is
  // handed over.
  auto it = me == 0 ? s.threads.end() : s.threads.find(me);
  if (it == s.threads.end() || s.lockOwner != me) {
    s.changed.wait(lock, ready);
    return;
  }
  it->second.state = ThreadState::Waiting;
  it->second.ready = &ready;
  s.lockOwner = 0;
  s.changed.notify_all();
  // The mutex stays held from this wake into acquireRuntimeLock, so no other thread can take the
  // freed lock in between.
  s.changed.wait(lock, [&] { return s.lockOwner == 0 && ready(); });
  it->second.ready = nullptr;
  acquireRuntimeLock(lock, me);
}

bool waitUntilIdle(std::chrono::milliseconds limit) {
  Scheduler& s = scheduler();
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, limit, [&] { return s.idle(); });
}

bool waitUntilNoThreads(std::chrono::milliseconds limit) {
  Scheduler& s = scheduler();
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, limit, [&] { return s.threads.empty(); });
}

bool waitUntilEnded(int number, std::chrono::milliseconds limit) {
  Scheduler& s = scheduler();
  std::unique_lock lock(s.mutex);
  auto ended = [&] { return s.threads.count(number) == 0; };
  // A caller holding the runtime lock must free it for the thread to end, so it waits without the
  // limit.
  if (currentThreadNumber() != 0 && s.lockOwner == currentThreadNumber()) {
    lock.unlock();
    waitUntil(ended);
    return true;
  }
  return s.changed.wait_for(lock, limit, ended);
}

void addThreadEndHook(std::function<void(int)> hook) {
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  s.endHooks.push_back(std::move(hook));
}

}  // namespace rt
