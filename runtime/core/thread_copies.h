#pragma once
// A variable with one copy per 4GL thread (the 4GL's THREAD attribute). Each
// thread's copy is created on its first use, starts as a value-initialised T
// and keeps its address for the life of the process, so typed references to
// it stay valid.
#include <map>
#include <memory>
#include <mutex>

#include "runtime/core/thread_number.h"

namespace rt {

template <typename T>
class ThreadCopies {
 public:
  ThreadCopies() = default;
  ThreadCopies(const ThreadCopies&) = delete;
  ThreadCopies& operator=(const ThreadCopies&) = delete;

  // The calling thread's copy.
  T& get() { return of(currentThreadNumber()); }
  T& operator*() { return get(); }
  T* operator->() { return &get(); }

  // Thread `number`'s copy.
  T& of(int number) {
    std::lock_guard lock(mutex_);
    auto& slot = copies_[number];
    if (!slot) slot = std::make_unique<T>();
    return *slot;
  }

 private:
  std::mutex mutex_;
  std::map<int, std::unique_ptr<T>> copies_;
};

}  // namespace rt
