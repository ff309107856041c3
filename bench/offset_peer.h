#pragma once
// The other reference for the end of the parent table: what a program that
// pages by row number does, COUNT(*) and then LIMIT 20 OFFSET count - 20, on
// a bare SQLite connection of its own.
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

class OffsetPeer {
 public:
  // Opens the file read-only; exits the process when that fails.
  explicit OffsetPeer(const std::string& sqliteFile);
  ~OffsetPeer();
  OffsetPeer(const OffsetPeer&) = delete;
  OffsetPeer& operator=(const OffsetPeer&) = delete;

  // Counts, then reads the last 20 rows; the last row's ParName.
  std::string lastPage();

 private:
  struct CloseDatabase {
    void operator()(sqlite3* db) const;
  };
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

  Statement prepare(const char* sql);

  std::unique_ptr<sqlite3, CloseDatabase> db_;  // declared first: closed last
  Statement count_, page_;
};

}  // namespace bench
