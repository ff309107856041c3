#pragma once
// Positions: short printable texts that name a record by its key values, so
// that it can be read again (REGET) or reading can resume there (RESET).
// A file's position holds its primary-key values; a view's (or a key's) adds
// the values of its order and a short signature of that order, so a position
// taken under another order still finds its record by the primary key.
// Texts are escaped, so any byte survives, and trailing blanks (positions are
// kept in blank-padded fields) are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/sql_value.h"

namespace rt {

std::string encodeValues(const std::vector<SqlValue>& values);
bool decodeValues(std::string_view text, std::vector<SqlValue>& values);

struct Position {
  std::vector<SqlValue> primary;        // the primary key's values
  std::optional<std::uint16_t> order;   // signature of the order, for ordered positions
  std::vector<SqlValue> orderValues;    // the order's values (ordered positions only)

  std::string encode() const;
  static std::optional<Position> decode(std::string_view text);
};

// A short signature of an order's SQL text.
std::uint16_t orderSignature(std::string_view orderSql);

}  // namespace rt
