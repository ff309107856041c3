/*
 * Implements Queue as a vector of byte copies of the record buffer. Adding copies the buffer in,
 * and get copies an entry back out. pointer_ remembers the 1-based position of the last entry read
 * or added, and put and remove act on that position. Keyed operations compare the chosen fields of
 * two byte images in key order. Each operation ends with clearError after success, or with
 * setError, leaving code 30 or 80.
 */
#include "runtime/core/queue.h"

#include <algorithm>
#include <iterator>

#include "runtime/core/record.h"
#include "runtime/core/runtime_error.h"

namespace rt {
namespace {
void notFound() { setError(EntryNotFound, "Entry Not Found"); }
// A key naming no field is a caller's mistake, not a missing entry.
void badKey() { setError(NotSupported); }
}  // namespace

// buffer_ is declared after description_, so description_.size is already moved in when the buffer
// is sized.
Queue::Queue(RecordDescription description)
    : description_(std::move(description)), buffer_(description_.size) {
  clearBuffer();
}

AnyRef Queue::field(int index) {
  // An index outside the fields, including the -1 that indexOf gives for an unknown label, yields
  // a default AnyRef.
  if (index < 0 || static_cast<std::size_t>(index) >= description_.fields.size()) return {};
  return AnyRef::at(buffer_, description_.fields[static_cast<std::size_t>(index)]);
}

AnyRef Queue::field(std::string_view label) { return field(description_.indexOf(label)); }

void Queue::clearBuffer() { rt::clearBuffer(description_, buffer_); }

void Queue::insertAt(std::size_t index) {
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), buffer_);
  // A 0-based index becomes the 1-based pointer.
  pointer_ = index + 1;
  clearError();
}

void Queue::add() { insertAt(entries_.size()); }

void Queue::add(std::size_t position) {
  // With 3 entries, position 0 becomes index 0, and position 9 is clamped to 4, giving index 3,
  // which appends.
  insertAt(std::clamp<std::size_t>(position, 1, entries_.size() + 1) - 1);
}

void Queue::add(const QueueKey& key) {
  if (!validKey(key)) return badKey();
  // After the last entry that does not sort above the new one, so that
  // entries with equal keys keep the order they were added in.
  auto above = std::find_if(entries_.begin(), entries_.end(), [&](const std::vector<std::byte>& e) {
    // The first entry strictly greater marks the insertion point. With keys 1, 2, 2, 3, a new 2
    // goes at index 3, after both existing 2s.
    return compareByKey(e, buffer_, key) > 0;
  });
  insertAt(static_cast<std::size_t>(std::distance(entries_.begin(), above)));
}

void Queue::get(std::size_t position) {
  if (position < 1 || position > entries_.size()) return notFound();
  // The buffer is overwritten by a copy, and the entry stays in the queue.
  buffer_ = entries_[position - 1];
  pointer_ = position;
  clearError();
}

void Queue::get(const QueueKey& key) {
  if (!validKey(key)) return badKey();
  auto found = std::find_if(entries_.begin(), entries_.end(), [&](const std::vector<std::byte>& e) {
    // The buffer's own key fields are the search values, so they must be set before the call.
    return compareByKey(e, buffer_, key) == 0;
  });
  if (found == entries_.end()) return notFound();
  get(static_cast<std::size_t>(std::distance(entries_.begin(), found)) + 1);
}

void Queue::put() {
  // A pointer of 0, or one left stale by a shrink, counts as no entry read.
  if (pointer_ < 1 || pointer_ > entries_.size()) return notFound();
  entries_[pointer_ - 1] = buffer_;
  clearError();
}

void Queue::remove() {
  if (pointer_ < 1 || pointer_ > entries_.size()) return notFound();
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
  // Resetting the pointer keeps a second put or remove from acting on the entry that slid into the
  // freed slot.
  pointer_ = 0;
  clearError();
}

void Queue::sort(const QueueKey& key) {
  if (!validKey(key)) return badKey();
  std::stable_sort(entries_.begin(), entries_.end(),
                   [&](const std::vector<std::byte>& a, const std::vector<std::byte>& b) {
                     return compareByKey(a, b, key) < 0;
                   });
  // Positions changed, so the old pointer would name a different entry.
  pointer_ = 0;
  clearError();
}

void Queue::free() {
  entries_.clear();
  pointer_ = 0;
  clearError();
}

std::span<const std::byte> Queue::entry(std::size_t position) const {
  if (position < 1 || position > entries_.size()) return {};
  return entries_[position - 1];
}

bool Queue::validKey(const QueueKey& key) const {
  // An empty key is refused along with any out-of-range field.
  return !key.empty() && std::all_of(key.begin(), key.end(), [&](const QueueKeyPart& part) {
    return part.field >= 0 && static_cast<std::size_t>(part.field) < description_.fields.size();
  });
}

int Queue::compareByKey(std::span<const std::byte> a, std::span<const std::byte> b,
                        const QueueKey& key) const {
  for (const QueueKeyPart& part : key) {
    // The field index is within range because validKey was checked by every caller first.
    const FieldDescription& f = description_.fields[static_cast<std::size_t>(part.field)];
    const int c = compare(readField(a, f), readField(b, f));
    // The first differing field decides; a descending part flips the sign.
    if (c != 0) return part.ascending ? c : -c;
  }
  return 0;
}

}  // namespace rt
