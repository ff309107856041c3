#pragma once
// A record buffer laid out byte by byte as its description says. A threaded
// record keeps one copy per 4GL thread: data() always answers the calling
// thread's copy, so code bound on one thread reads the right buffer on
// another. A new thread's copy starts cleared and goes when the thread ends.
#include <cstddef>
#include <span>
#include <vector>

#include "runtime/core/record_description.h"
#include "runtime/core/thread_copies.h"

namespace rt {

class Record {
 public:
  explicit Record(RecordDescription description, bool threaded = true);
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  const RecordDescription& description() const { return description_; }
  std::size_t size() const { return description_.size; }
  bool threaded() const { return threaded_; }

  std::byte* data();
  std::span<std::byte> bytes() { return {data(), size()}; }

  // Strings to spaces (zero-terminated ones to empty), numbers to zero.
  void clear();

 private:
  RecordDescription description_;
  bool threaded_;
  std::vector<std::byte> shared_;  // the one buffer of a record that is not threaded
  ThreadCopies<std::vector<std::byte>> copies_;
};

// Clears one buffer as a record of this description: the 4GL's blank.
void clearBuffer(const RecordDescription& description, std::span<std::byte> buffer);

}  // namespace rt
