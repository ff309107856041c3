#pragma once
// Tells the program that a table of a database has changed, whoever changed
// it: another process, another machine, or another thread of this program.
// Each backend brings its own way of finding out (registerChangeSource, made
// in the same start-up call that registers the backend); a subscriber sees
// only this backend-neutral interface.
//
// Promises:
//  - A subscriber's notice is called at most once until the subscriber says
//    it has taken it (ChangeSubscription::take): a burst of changes, or a
//    transaction of many rows, is one notice, however often the source
//    reports it.
//  - A notice runs on a watcher thread, not a 4GL thread: it may only hand
//    the news on (post an event) and must not take the runtime lock.
//  - Once watchTable has returned, no later commit to the table goes
//    unnoticed; once a subscription is destroyed, its notice is never called
//    again.
//  - A backend that cannot tell which table changed reports every table of
//    the database: a notice may come for a change that did not touch the
//    subscriber's table, never the other way round.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/data/database_location.h"

namespace rt {

using ChangeNotice = std::function<void()>;

class ChangeSubscription {
 public:
  ChangeSubscription() = default;
  ~ChangeSubscription();
  ChangeSubscription(const ChangeSubscription&) = delete;
  ChangeSubscription& operator=(const ChangeSubscription&) = delete;

  // Takes the notice given last: true when there was one not yet taken, and
  // the next change notifies again. Called before the subscriber reads, so
  // that a change committed while it reads is not lost; a notice handed on
  // twice is taken once.
  [[nodiscard]] bool take();
  // Whether a notice was given and not yet taken.
  bool pending() const;

  struct Entry;  // the registry's record of this subscription

 private:
  friend std::unique_ptr<ChangeSubscription> watchTable(const DatabaseTarget&, const std::string&, ChangeNotice);
  std::shared_ptr<Entry> entry_;
};

// Calls `notice` when `table` ("dbo.Parent") of the database changes. Null,
// with the error set, when the database has no change source or cannot be
// watched.
[[nodiscard]] std::unique_ptr<ChangeSubscription> watchTable(const DatabaseTarget& target, const std::string& table,
                                                             ChangeNotice notice);

// For tests and benchmarks, which wait for a change to be taken rather than
// for a while: subscriptions notified and not yet taken, and notices given
// since the program started.
int pendingChangeNotices();
std::int64_t changeNoticesGiven();

// --- The driver's side

// What a source reports to: `table` changed; an empty name when the backend
// cannot tell which table, so every table of the database counts as changed.
using TableChanged = std::function<void(std::string_view table)>;

// Watches one database on a thread of its own until it is destroyed.
class ChangeSource {
 public:
  virtual ~ChangeSource() = default;
  // Starts watching a table as well. When this returns, later commits to it
  // are reported. False, with the error set, when the watch cannot start.
  [[nodiscard]] virtual bool watch(const std::string& table) = 0;
};

// Null, with the error set, when the database cannot be watched.
using ChangeSourceFactory = std::function<std::unique_ptr<ChangeSource>(const DatabaseTarget&, TableChanged)>;
void registerChangeSource(const std::string& backend, ChangeSourceFactory factory);

}  // namespace rt
