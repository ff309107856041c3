#include "runtime/core/record.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/thread_number.h"

namespace rt {

Record::Record(RecordDescription description, bool threaded)
    : description_(std::move(description)), threaded_(threaded) {}

std::byte* Record::data() {
  const int key = threaded_ ? currentThreadNumber() : 0;
  std::lock_guard lock(mutex_);
  auto [it, inserted] = copies_.try_emplace(key);
  if (inserted) {
    it->second.resize(description_.size);
    clearBuffer(description_, it->second);
  }
  return it->second.data();
}

void Record::clear() { clearBuffer(description_, bytes()); }

void clearBuffer(const RecordDescription& description, std::span<std::byte> buffer) {
  std::fill(buffer.begin(), buffer.end(), std::byte{0});
  for (const auto& f : description.fields) {
    if (f.type == FieldType::String && f.offset + f.size <= buffer.size())
      std::memset(buffer.data() + f.offset, ' ', f.size);
  }
}

}  // namespace rt
