#include "runtime/data/change_watch.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "runtime/core/runtime_error.h"
#include "runtime/data/database_location.h"

namespace rt {

struct ChangeSubscription::Entry {
  std::string database;  // the target's key
  std::string table;
  ChangeNotice notice;
  bool pending = false;  // notified and not yet taken
};

namespace {

using Entry = ChangeSubscription::Entry;

// Two mutexes rather than the runtime lock, because a source's thread
// reports changes without it, and tests subscribe from threads of their own.
// `setup` orders subscribing and unsubscribing, which may wait for a
// source's thread (to start listening, or to end); `notify` guards the
// subscribers and their flags, and is all a report takes, so that a source
// never waits for a thread that waits for it.
struct Registry {
  std::mutex setup;
  std::mutex notify;
  std::map<std::string, ChangeSourceFactory> factories;
  int pending = 0;
  std::int64_t given = 0;
};

Registry& registry() {
  static Registry r;
  return r;
}

// One watched database: its source and the subscribers of its tables.
struct WatchedDatabase {
  std::vector<std::shared_ptr<Entry>> subscribers;  // changed under both locks, read under either
  std::set<std::string> tables;                     // under `setup`
  std::unique_ptr<ChangeSource> source;             // declared last: its thread ends first

  void report(std::string_view table) {
    Registry& r = registry();
    std::lock_guard lock(r.notify);
    for (const auto& entry : subscribers) {
      if (entry->pending || (!table.empty() && entry->table != table)) continue;
      entry->pending = true;
      ++r.pending;
      ++r.given;
      entry->notice();
    }
  }
};

// Under `setup`.
std::map<std::string, std::unique_ptr<WatchedDatabase>>& databases() {
  static std::map<std::string, std::unique_ptr<WatchedDatabase>> d;
  return d;
}

}  // namespace

void registerChangeSource(const std::string& backend, ChangeSourceFactory factory) {
  std::lock_guard lock(registry().setup);
  registry().factories[backend] = std::move(factory);
}

std::unique_ptr<ChangeSubscription> watchTable(const DatabaseTarget& target, const std::string& table,
                                               ChangeNotice notice) {
  Registry& r = registry();
  std::lock_guard setup(r.setup);
  auto factory = r.factories.find(target.backend);
  if (factory == r.factories.end()) {
    setError(FileDriverError, {}, "no change source", "Changes to \"" + target.backend + "\" cannot be watched");
    return nullptr;
  }
  const std::string key = target.key();
  std::unique_ptr<WatchedDatabase>& database = databases()[key];
  if (!database) {
    database = std::make_unique<WatchedDatabase>();
    WatchedDatabase* watched = database.get();
    rememberPasswordsOf(target);
    database->source = factory->second(target, [watched](std::string_view t) { watched->report(t); });
  }
  if (!database->source || (!database->tables.contains(table) && !database->source->watch(table))) {
    if (database->subscribers.empty()) databases().erase(key);
    return nullptr;
  }
  database->tables.insert(table);
  auto entry = std::make_shared<Entry>();
  entry->database = key;
  entry->table = table;
  entry->notice = std::move(notice);
  {
    std::lock_guard lock(r.notify);
    database->subscribers.push_back(entry);
  }
  auto subscription = std::make_unique<ChangeSubscription>();
  subscription->entry_ = std::move(entry);
  return subscription;
}

ChangeSubscription::~ChangeSubscription() {
  if (!entry_) return;
  Registry& r = registry();
  std::unique_ptr<WatchedDatabase> ending;
  std::lock_guard setup(r.setup);
  auto found = databases().find(entry_->database);
  if (found == databases().end()) return;
  {
    std::lock_guard lock(r.notify);
    auto& subscribers = found->second->subscribers;
    std::erase(subscribers, entry_);
    if (entry_->pending) --r.pending;
    if (!subscribers.empty()) return;
  }
  // The last subscriber: the source's thread ends with it, and a database
  // watched again later starts afresh.
  ending = std::move(found->second);
  databases().erase(found);
}

bool ChangeSubscription::take() {
  Registry& r = registry();
  std::lock_guard lock(r.notify);
  if (!entry_ || !entry_->pending) return false;
  entry_->pending = false;
  --r.pending;
  return true;
}

bool ChangeSubscription::pending() const {
  std::lock_guard lock(registry().notify);
  return entry_ && entry_->pending;
}

int pendingChangeNotices() {
  std::lock_guard lock(registry().notify);
  return registry().pending;
}

std::int64_t changeNoticesGiven() {
  std::lock_guard lock(registry().notify);
  return registry().given;
}

}  // namespace rt
