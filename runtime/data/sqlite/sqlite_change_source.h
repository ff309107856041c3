#pragma once
// Watches an SQLite database file for commits by any other connection - of
// another program or of another thread of this one - through the file's
// change counter (PRAGMA data_version) on a connection of the watch's own,
// read every kInterval on a thread of its own: one cheap read per interval,
// nothing written. The counter does not say which table changed, so a
// change reports every table of the file.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/data/change_watch.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class SqliteChangeSource : public ChangeSource {
 public:
  static constexpr std::chrono::milliseconds kInterval{250};

  // Null with code 90 and SQLite's text when the file cannot be opened.
  static std::unique_ptr<ChangeSource> start(const DatabaseTarget& target, TableChanged changed);
  ~SqliteChangeSource() override;

  // Every table is watched already.
  bool watch(const std::string&) override { return true; }

 private:
  struct DatabaseCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const;
  };

  SqliteChangeSource(sqlite3* db, TableChanged changed);
  // The counter, or the last one known when it cannot be read (the file is
  // busy being checkpointed, say): the next interval reads it again.
  std::int64_t dataVersion();
  void run();

  std::unique_ptr<sqlite3, DatabaseCloser> db_;  // the thread's alone once it runs
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement_;  // declared after db_: finalised first
  TableChanged changed_;
  std::int64_t version_ = 0;
  // Only to stop the thread without waiting out its interval.
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace rt
