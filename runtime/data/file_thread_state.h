#pragma once
// The per-thread state of a File: its connection, cursor, current record,
// holds and watches. Shared by File and View, which reads through it.
#include <memory>
#include <optional>
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/data/file.h"

namespace rt {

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
  bool held = false;
  std::string heldKey;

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
