/*
 * Opens a SQLite file read-only and prepares two statements once: a row count of Parent and a
 * 20-row page in SysId order at a bound offset. lastPage runs the count, turns it into an offset
 * and steps the page to its end, returning the last row's first column. Any SQLite failure prints
 * the connection's message and ends the process. The connection and statements are owned through
 * deleters that close and finalize them.
 */
#include "bench/offset_peer.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
  std::fprintf(stderr, "browse_bench: offset query, %s: %s\n", what, db ? sqlite3_errmsg(db) : "no connection");
  std::exit(1);
}

}  // namespace

void OffsetPeer::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close(db); }
void OffsetPeer::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

OffsetPeer::OffsetPeer(const std::string& sqliteFile) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(sqliteFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  db_.reset(db);  // a handle comes back even when the open fails, and is closed the same way
  if (rc != SQLITE_OK) fail(db, "open");
  count_ = prepare("SELECT count(*) FROM \"Parent\"");
  page_ = prepare("SELECT \"ParName\", \"SysId\" FROM \"Parent\" ORDER BY \"SysId\" LIMIT 20 OFFSET ?1");
}

OffsetPeer::~OffsetPeer() = default;

OffsetPeer::Statement OffsetPeer::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr) != SQLITE_OK) fail(db_.get(), "prepare");
  return Statement(statement);
}

std::string OffsetPeer::lastPage() {
  // Reset before each step so every call reruns the count from the start.
  sqlite3_reset(count_.get());
  if (sqlite3_step(count_.get()) != SQLITE_ROW) fail(db_.get(), "count");
  const sqlite3_int64 rows = sqlite3_column_int64(count_.get(), 0);
  sqlite3_reset(page_.get());
  // With 1,000 rows the offset is 980, giving rows 981 to 1,000; with 15 rows it is 0 and all 15
  // are read.
  sqlite3_bind_int64(page_.get(), 1, rows > 20 ? rows - 20 : 0);
  std::string last;
  int rc;
  // Each row overwrites last, so after the loop it holds the final row's name; an empty table
  // gives an empty string.
  while ((rc = sqlite3_step(page_.get())) == SQLITE_ROW)
    last = reinterpret_cast<const char*>(sqlite3_column_text(page_.get(), 0));
  // The loop stops on any code other than SQLITE_ROW; only SQLITE_DONE counts as a finished page.
  if (rc != SQLITE_DONE) fail(db_.get(), "page");
  return last;
}

}  // namespace bench
