#pragma once
// The messages an error manager has loaded, in load order, with the one read
// last as the current entry. Entries point into the tables they came from,
// which therefore outlive the list.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/errors/error_constants.h"

struct MessageEntry {
  MessageId ID = 0;
  std::string_view MESSAGE;
  std::string_view TITLE;
  ErrorLevel FATALITY = LevelSilent;
};

class MessageList {
 public:
  void append(const MessageEntry& entry) { entries_.push_back(entry); }
  std::size_t size() const { return entries_.size(); }

  // Searches from the latest entry back, so that a later table overrides an
  // earlier one. When no entry has the identifier the search ends on the
  // first entry, which becomes current, and the result is false.
  bool find(MessageId id);

  // The latest entry before `position` with that identifier.
  std::optional<std::size_t> findBefore(std::size_t position, MessageId id) const;

  // A blank entry (identifier 0, silent, no texts) while the list is empty.
  const MessageEntry& current() const;
  const MessageEntry& at(std::size_t position) const { return entries_.at(position); }
  std::size_t currentPosition() const { return current_; }
  void setCurrent(std::size_t position);

 private:
  std::vector<MessageEntry> entries_;
  std::size_t current_ = 0;
};
