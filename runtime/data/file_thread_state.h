#pragma once
// The per-thread state of a File: its connection, cursor, current record,
// holds and watches. Private to the file; a view reaches it only through
// File::ViewAccess.
#include <memory>
#include <optional>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "runtime/data/connection.h"
#include "runtime/data/file.h"
#include "runtime/data/keyset_cursor.h"

namespace rt {

// A record held on a connection; let go when released, replaced or dropped,
// so that a thread that ends holds nothing.
class HeldRecord {
 public:
  HeldRecord() = default;
  HeldRecord(std::shared_ptr<Connection> connection, std::string table, std::string key)
      : connection_(std::move(connection)), table_(std::move(table)), key_(std::move(key)) {}
  HeldRecord(HeldRecord&& other) noexcept { *this = std::move(other); }
  HeldRecord& operator=(HeldRecord&& other) noexcept {
    if (this != &other) {
      release();
      connection_ = std::move(other.connection_);
      table_ = std::move(other.table_);
      key_ = std::move(other.key_);
    }
    return *this;
  }
  ~HeldRecord() { release(); }

  bool held() const { return connection_ != nullptr; }
  bool holds(const std::string& key) const { return held() && key_ == key; }
  void release() {
    if (connection_) connection_->release(table_, key_);
    connection_.reset();
  }

 private:
  std::shared_ptr<Connection> connection_;
  std::string table_, key_;
};

struct File::ThreadState {
  bool open = false;
  int mode = kOpenReadWriteDenyNone;
  std::shared_ptr<Connection> connection;
  std::string from;             // the quoted table name
  std::vector<bool> identity;   // per column: numbered by the database

  KeysetCursor cursor;
  bool cursorReady = false;

  std::optional<std::vector<SqlValue>> currentPrimary;
  std::optional<SqlRow> currentRow;  // the whole row, when it was read whole

  // The current record came from a projecting view: only these columns were
  // loaded, and the buffer as it was right after, so that PUT writes the
  // others only where the program changed them.
  bool partial = false;
  std::vector<std::size_t> partialColumns;
  std::vector<std::byte> partialImage;

  bool watchArmed = false;
  bool watched = false;
  SqlRow image;
  bool holdArmed = false;
  HeldRecord hold;

  bool passThroughActive = false;
  std::vector<SqlRow> passThrough;
  std::size_t passThroughNext = 0;
  bool quickScan = false;

  // The record buffer of the 4GL thread that read last (see File::buffer).
  int bufferThread = -1;
  std::byte* buffer = nullptr;

  bool writable() const { return (mode & 3) != 0; }
};

}  // namespace rt
