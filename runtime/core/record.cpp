/*
 * Implements Record's storage. A record that is not threaded owns one buffer, blanked at
 * construction. A threaded record asks ThreadCopies for the calling thread's vector in data().
 * bytes() and clear() both go through data().
 */
#include "runtime/core/record.h"

#include <algorithm>
#include <cstring>


namespace rt {

Record::Record(RecordDescription description, bool threaded)
    : description_(std::move(description)), threaded_(threaded) {
  if (!threaded_) {
    shared_.resize(description_.size);
    clearBuffer(description_, shared_);
  }
}

std::byte* Record::data() {
  if (!threaded_) return shared_.data();
  std::vector<std::byte>& copy = copies_.get();
  // A copy not yet sized, as on a thread's first use, is sized and blanked.
  if (copy.size() != description_.size) {
    copy.resize(description_.size);
    clearBuffer(description_, copy);
  }
  return copy.data();
}

void Record::clear() { clearBuffer(description_, bytes()); }

void clearBuffer(const RecordDescription& description, std::span<std::byte> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::byte{0});
  for (const auto& f : description.fields) {
    // Fields that would run past the buffer are skipped. CString and PString fields stay zero,
    // which reads as empty.
    if (f.type == FieldType::String && f.offset + f.size <= buffer.size())
      std::memset(buffer.data() + f.offset, ' ', f.size);
  }
}

}  // namespace rt
