#include "runtime/core/thread_copies.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace rt::detail {
namespace {

// Keyed by (thread, owner), so that one thread's copies lie side by side.
// The mutex guards the table only: threads the runtime did not start (the
// screen's, a test's) use it without the runtime lock. Copies are destroyed
// outside it, since a copy's destructor may use another ThreadCopies.
struct Table {
  std::mutex mutex;
  std::uint64_t nextOwner = 1;
  std::map<std::pair<int, std::uint64_t>, std::unique_ptr<ThreadCopyBase>> copies;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: threads may still end while the process exits
  return *t;
}

}  // namespace

std::uint64_t newCopyOwner() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.nextOwner++;
}

ThreadCopyBase* findThreadCopy(std::uint64_t owner, int thread) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.copies.find({thread, owner});
  return it == t.copies.end() ? nullptr : it->second.get();
}

ThreadCopyBase& addThreadCopy(std::uint64_t owner, int thread, std::unique_ptr<ThreadCopyBase> copy) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto& slot = t.copies[{thread, owner}];
  if (!slot) slot = std::move(copy);
  return *slot;
}

void dropCopiesOfOwner(std::uint64_t owner) {
  std::vector<std::unique_ptr<ThreadCopyBase>> dropped;
  {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    for (auto it = t.copies.begin(); it != t.copies.end();) {
      if (it->first.second == owner) {
        dropped.push_back(std::move(it->second));
        it = t.copies.erase(it);
      } else {
        ++it;
      }
    }
  }
}

void dropCopyOf(std::uint64_t owner, int thread) {
  std::unique_ptr<ThreadCopyBase> dropped;
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.copies.find({thread, owner});
  if (it == t.copies.end()) return;
  dropped = std::move(it->second);
  t.copies.erase(it);
  // `dropped` is declared before the lock, so it is destroyed after the unlock.
}

}  // namespace rt::detail

namespace rt {

void dropThreadCopies(int number) {
  std::vector<std::unique_ptr<detail::ThreadCopyBase>> dropped;
  {
    detail::Table& t = detail::table();
    std::lock_guard lock(t.mutex);
    auto first = t.copies.lower_bound({number, 0});
    auto last = t.copies.lower_bound({number + 1, 0});
    for (auto it = first; it != last; ++it) dropped.push_back(std::move(it->second));
    t.copies.erase(first, last);
  }
}

}  // namespace rt
