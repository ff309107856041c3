#pragma once
// A variable with one copy per 4GL thread (the 4GL's THREAD attribute), and
// the one way the runtime keeps per-thread state: record buffers, the file
// layer's cursors and connections, transactions. Copies are keyed by the
// runtime thread number, never by the system's thread id, which the system
// hands out again once a thread has ended.
//
// A thread's copy is made on its first use, starts value-initialised and
// keeps its address until the thread ends; then the runtime drops every copy
// the thread had, after the thread-end hooks have run, so a new thread always
// starts clean. A ThreadCopies that goes away drops its copies on every
// thread. Threads the runtime did not start all share number 0, whose copies
// last until the process ends (or dropThreadCopies(0)).
#include <cstdint>
#include <memory>

#include "runtime/core/thread_number.h"

namespace rt {

namespace detail {

struct ThreadCopyBase {
  virtual ~ThreadCopyBase() = default;
};

template <typename T>
struct ThreadCopy final : ThreadCopyBase {
  T value{};
};

// The process's one table of per-thread copies, by thread number and owner.
std::uint64_t newCopyOwner();
ThreadCopyBase* findThreadCopy(std::uint64_t owner, int thread);
ThreadCopyBase& addThreadCopy(std::uint64_t owner, int thread, std::unique_ptr<ThreadCopyBase> copy);
void dropCopiesOfOwner(std::uint64_t owner);
void dropCopyOf(std::uint64_t owner, int thread);

}  // namespace detail

// Drops every copy thread `number` has. The runtime calls it when one of
// its threads ends; a test that plays a numbered thread on a thread of its
// own calls it when that thread is done.
void dropThreadCopies(int number);

template <typename T>
class ThreadCopies {
 public:
  ThreadCopies() : owner_(detail::newCopyOwner()) {}
  ~ThreadCopies() { detail::dropCopiesOfOwner(owner_); }
  ThreadCopies(const ThreadCopies&) = delete;
  ThreadCopies& operator=(const ThreadCopies&) = delete;

  // The calling thread's copy.
  T& get() { return of(currentThreadNumber()); }
  T& operator*() { return get(); }
  T* operator->() { return &get(); }

  // Thread `number`'s copy.
  T& of(int number) {
    detail::ThreadCopyBase* found = detail::findThreadCopy(owner_, number);
    if (!found) found = &detail::addThreadCopy(owner_, number, std::make_unique<detail::ThreadCopy<T>>());
    return static_cast<detail::ThreadCopy<T>*>(found)->value;
  }
  // The calling thread's copy if it has one, else null.
  T* find() const {
    detail::ThreadCopyBase* found = detail::findThreadCopy(owner_, currentThreadNumber());
    return found ? &static_cast<detail::ThreadCopy<T>*>(found)->value : nullptr;
  }
  // Drops the calling thread's copy; its next use makes a new one.
  void reset() { detail::dropCopyOf(owner_, currentThreadNumber()); }

 private:
  std::uint64_t owner_;
};

}  // namespace rt
