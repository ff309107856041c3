#include "runtime/data/sqlite/sqlite_change_source.h"

#include <sqlite3.h>

#include "runtime/core/runtime_error.h"

namespace rt {

void SqliteChangeSource::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::unique_ptr<ChangeSource> SqliteChangeSource::start(const DatabaseTarget& target, TableChanged changed) {
  sqlite3* raw = nullptr;
  // The file exists by now: a thread's connection made it, if it was new.
  const int rc = sqlite3_open_v2(target.location.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before rc is checked: SQLite may return a handle even when the open fails, and that
  // handle must be closed and gives the more precise message.
  std::unique_ptr<sqlite3, DatabaseCloser> db(raw);
  if (rc != SQLITE_OK) {
    setError(FileDriverError, {}, std::to_string(rc),
             std::string(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)) + ": " + target.location);
    return nullptr;
  }
  // A short wait only: a read that stays busy keeps the last counter, and the next interval reads
  // it again.
  sqlite3_busy_timeout(db.get(), 100);
  std::unique_ptr<SqliteChangeSource> source(new SqliteChangeSource(db.release(), std::move(changed)));
  // Read before the subscriber reads its first page, so that no commit
  // after that read goes unnoticed.
  source->version_ = source->dataVersion();
  // The thread holds a raw pointer; the destructor joins it before db_ or statement_ go away.
  source->thread_ = std::thread([s = source.get()] { s->run(); });
  return source;
}

SqliteChangeSource::SqliteChangeSource(sqlite3* db, TableChanged changed)
    : db_(db), changed_(std::move(changed)) {}

SqliteChangeSource::~SqliteChangeSource() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // Without this notify, the thread would sleep out up to a whole kInterval before it saw stop_.
  stopping_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SqliteChangeSource::StatementFinalizer::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

std::int64_t SqliteChangeSource::dataVersion() {
  if (!statement_) {
    sqlite3_stmt* raw = nullptr;
    // If the prepare fails, statement_ stays null, the next call tries again, and meanwhile
    // version_ is returned unchanged.
    sqlite3_prepare_v2(db_.get(), "PRAGMA data_version", -1, &raw, nullptr);
    statement_.reset(raw);
  }
  std::int64_t version = version_;
  if (statement_ && sqlite3_step(statement_.get()) == SQLITE_ROW) version = sqlite3_column_int64(statement_.get(), 0);
  if (statement_) sqlite3_reset(statement_.get());
  return version;
}

void SqliteChangeSource::run() {
  std::unique_lock lock(mutex_);
  // wait_for returns true as soon as stop_ is set, which ends the loop; otherwise it returns false
  // when the interval runs out.
  while (!stopping_.wait_for(lock, kInterval, [this] { return stop_; })) {
    // Unlocked for the read, so that a destructor can set stop_ while the read is still running.
    lock.unlock();
    if (const std::int64_t now = dataVersion(); now != version_) {
      version_ = now;
      changed_({});
    }
    lock.lock();
  }
}

}  // namespace rt
