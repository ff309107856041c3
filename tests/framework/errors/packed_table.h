#pragma once
// Builds message tables in their stored form for tests, kept alive for as
// long as the test needs the entries that point into them.
#include <list>
#include <string>
#include <vector>

#include "framework/errors/error_constants.h"

struct TestMessage {
  unsigned id;
  unsigned level;
  std::string title;
  std::string text;
};

inline std::vector<unsigned char> packMessages(const std::vector<TestMessage>& messages) {
  std::vector<unsigned char> bytes = {static_cast<unsigned char>(messages.size() & 0xFF),
                                      static_cast<unsigned char>(messages.size() >> 8)};
  for (const auto& m : messages) {
    bytes.push_back(static_cast<unsigned char>(m.id & 0xFF));
    bytes.push_back(static_cast<unsigned char>(m.id >> 8));
    bytes.push_back(static_cast<unsigned char>(m.level));
    bytes.push_back(static_cast<unsigned char>(m.title.size()));
    bytes.insert(bytes.end(), m.title.begin(), m.title.end());
    bytes.push_back(static_cast<unsigned char>(m.text.size()));
    bytes.insert(bytes.end(), m.text.begin(), m.text.end());
  }
  return bytes;
}

class TableStore {
 public:
  const std::vector<unsigned char>& keep(std::vector<unsigned char> bytes) {
    return tables_.emplace_back(std::move(bytes));
  }

 private:
  std::list<std::vector<unsigned char>> tables_;
};
