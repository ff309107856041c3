/*
 * Searches the loaded messages newest first and tracks a current entry, which reads as blank when
 * its position is out of range.
 */
#include "framework/errors/message_list.h"

#include <algorithm>

bool MessageList::find(MessageId id) {
  for (std::size_t i = entries_.size(); i-- > 0;) {
    // Set before the test, so a miss leaves entry 0 current; on an empty list the position is
    // unchanged.
    current_ = i;
    if (entries_[i].ID == id) return true;
  }
  return false;
}

std::optional<std::size_t> MessageList::findBefore(std::size_t position, MessageId id) const {
  for (std::size_t i = std::min(position, entries_.size()); i-- > 0;) {
    if (entries_[i].ID == id) return i;
  }
  return std::nullopt;
}

const MessageEntry& MessageList::current() const {
  static const MessageEntry blank;
  return current_ < entries_.size() ? entries_[current_] : blank;
}

void MessageList::setCurrent(std::size_t position) {
  if (position < entries_.size()) current_ = position;
}
