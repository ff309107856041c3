#pragma once
// An in-memory table of fixed records (the 4GL's queue): entries laid out by
// a record description, and one record buffer, the "current entry", through
// which entries are added, read and replaced. Every operation leaves the
// calling thread's runtime error: 0 after success, 30 ("Entry Not Found")
// for a position or key that is not there, 80 for a key that names no field.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/any_ref.h"
#include "runtime/core/record_description.h"

namespace rt {

inline constexpr int EntryNotFound = 30;

// One component of a queue key: a field (0-based index) and its direction.
struct QueueKeyPart {
  int field = 0;
  bool ascending = true;
};
using QueueKey = std::vector<QueueKeyPart>;

class Queue {
 public:
  explicit Queue(RecordDescription description);
  Queue(const Queue&) = delete;
  Queue& operator=(const Queue&) = delete;

  const RecordDescription& description() const { return description_; }
  std::size_t recordSize() const { return description_.size; }

  // The record buffer. Its address stays the same for the queue's life, so
  // references into it (field(), or AnyRef::at) stay valid.
  std::span<std::byte> buffer() { return buffer_; }
  std::span<const std::byte> buffer() const { return buffer_; }
  AnyRef field(int index);
  AnyRef field(std::string_view label);
  // Strings to spaces, numbers to zero.
  void clearBuffer();

  // Adds the buffer as a new entry: at the end, at a 1-based position
  // (below 1 counts as 1, beyond the end appends), or in the order of the
  // key after every entry with equal key values. The new entry becomes the
  // one last read.
  void add();
  void add(std::size_t position);
  void add(const QueueKey& key);

  // Reads entry `position` (1-based) into the buffer.
  void get(std::size_t position);
  // Reads the first entry whose key fields equal the buffer's.
  void get(const QueueKey& key);

  // Replaces the entry last read with the buffer.
  void put();
  // Removes the entry last read; no entry counts as read afterwards.
  void remove();

  // Stable sort by the key; no entry counts as read afterwards.
  void sort(const QueueKey& key);
  // Removes every entry.
  void free();

  std::size_t count() const { return entries_.size(); }
  // 1-based position of the entry last read or added; 0 when none.
  std::size_t pointer() const { return pointer_; }

  // Entry `position`'s bytes without touching the buffer; empty when there
  // is no such entry.
  std::span<const std::byte> entry(std::size_t position) const;

 private:
  // -1, 0, 1: entry bytes a against b under the key.
  int compareByKey(std::span<const std::byte> a, std::span<const std::byte> b,
                   const QueueKey& key) const;
  bool validKey(const QueueKey& key) const;
  void insertAt(std::size_t index);

  RecordDescription description_;
  std::vector<std::byte> buffer_;
  std::vector<std::vector<std::byte>> entries_;
  std::size_t pointer_ = 0;
};

}  // namespace rt
