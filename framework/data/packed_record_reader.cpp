/*
 * Splits a packed byte string into records made of the items bound with AddItem. Init sets the end
 * rule and an empty layout, and SetSource copies the text and rewinds. Each Next reads one
 * record's items in layout order and only then assigns them to the bound variables. Reset reads
 * the record count at the front in the counted modes and starts CHARPNT, which is 1-based, just
 * past it.
 */
#include "framework/data/packed_record_reader.h"

#include <cstring>

namespace {
// What Next returns once the records are exhausted, and also when no layout or source is set.
constexpr std::uint8_t NoMoreRecords = 5;
}

void PackedRecordReader::Init(std::uint8_t mode) {
  STR.reset();
  SOURCESIZE = 0;
  DESCRIPTOR = std::make_unique<std::vector<DescriptorEntry>>();
  TERMINATION = mode;
  TERMINATORVALUE.clear();
  Reset();
}

void PackedRecordReader::AddItem(std::uint8_t type, const rt::AnyRef& variable) {
  if (DESCRIPTOR) DESCRIPTOR->push_back({type, variable});
}

void PackedRecordReader::SetSource(std::string_view text) {
  STR = std::make_unique<std::string>(text);
  SOURCESIZE = static_cast<std::int32_t>(STR->size());
  Reset();
}

void PackedRecordReader::Reset() {
  RECORDPNT = 1;
  CHARPNT = 1;
  ITEMS = 0;
  if (!STR) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(STR->data());
  // A count shorter than its field leaves ITEMS 0, so Next finds no records: a one-byte source in
  // ByCount16 mode yields nothing.
  if (TERMINATION == ByCount8 && STR->size() >= 1) {
    ITEMS = bytes[0];
    CHARPNT = 2;
  } else if (TERMINATION == ByCount16 && STR->size() >= 2) {
    // Little-endian: the bytes 0x03, 0x01 give a count of 259 records.
    ITEMS = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    CHARPNT = 3;
  }
}

std::size_t PackedRecordReader::remaining() const {
  // CHARPNT is 1-based, so with a 10-byte source and CHARPNT 11 nothing is left and 0 comes back.
  if (!STR || CHARPNT < 1 || static_cast<std::size_t>(CHARPNT - 1) >= STR->size()) return 0;
  return STR->size() - static_cast<std::size_t>(CHARPNT - 1);
}

bool PackedRecordReader::readItem(std::uint8_t type, rt::Value& value) {
  const std::size_t left = remaining();
  if (left == 0) return false;
  const char* at = STR->data() + (CHARPNT - 1);
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  std::size_t used = 0;
  switch (type) {
    case ZeroTerminated: {
      // The zero byte is looked for in at most 1024 bytes, so text longer than 1023 characters
      // counts as cut short.
      const std::size_t limit = std::min(left, MaxZeroTerminated + 1);
      const void* zero = std::memchr(at, 0, limit);
      if (!zero) return false;
      const std::size_t length = static_cast<const char*>(zero) - at;
      value = rt::Value(std::string(at, length));
      used = length + 1;
      break;
    }
    case LengthPrefixed: {
      const std::size_t length = bytes[0];
      if (left < 1 + length) return false;
      value = rt::Value(std::string(at + 1, length));
      used = 1 + length;
      break;
    }
    // No length check here: remaining() already ruled out an empty tail.
    case UByte:
      value = rt::Value(static_cast<int>(bytes[0]));
      used = 1;
      break;
    case Short:
    case UShort: {
      if (left < 2) return false;
      const std::uint16_t raw = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
      value = type == Short ? rt::Value(static_cast<std::int16_t>(raw)) : rt::Value(raw);
      used = 2;
      break;
    }
    case Long: {
      if (left < 4) return false;
      const std::uint32_t low = static_cast<std::uint32_t>(bytes[0] | (bytes[1] << 8));
      const std::uint32_t high = static_cast<std::uint32_t>(bytes[2] | (bytes[3] << 8));
      // Two 16-bit halves joined low first, then taken as signed: the bytes FF FF FF FF give -1.
      value = rt::Value(static_cast<std::int32_t>(low | (high << 16)));
      used = 4;
      break;
    }
    default:
      return false;  // an unknown item type cannot be skipped safely
  }
  CHARPNT += static_cast<std::int32_t>(used);
  return true;
}

std::uint8_t PackedRecordReader::Next() {
  if (!DESCRIPTOR || !STR) return NoMoreRecords;
  // RECORDPNT counts from 1, so a count of 2 allows two records, and the third call ends.
  if ((TERMINATION == ByCount16 || TERMINATION == ByCount8) && RECORDPNT > ITEMS) return NoMoreRecords;
  if (TERMINATION == ByLength && CHARPNT > SOURCESIZE) return NoMoreRecords;

  // Items are read first and assigned afterwards, so that a record cut short
  // by the end of the source leaves the variables as they were.
  std::vector<rt::Value> values;
  values.reserve(DESCRIPTOR->size());
  for (std::size_t i = 0; i < DESCRIPTOR->size(); ++i) {
    rt::Value v;
    if (!readItem((*DESCRIPTOR)[i].type, v)) return NoMoreRecords;
    // Only the first item is compared with TERMINATORVALUE, and the terminator record is never
    // assigned; without a terminator the records end where an item runs out.
    if (i == 0 && TERMINATION == ByTerminator && rt::compare(v, rt::Value(TERMINATORVALUE)) == 0)
      return NoMoreRecords;
    values.push_back(std::move(v));
  }
  for (std::size_t i = 0; i < values.size(); ++i) (*DESCRIPTOR)[i].variable.set(values[i]);
  ++RECORDPNT;
  return 0;
}

void PackedRecordReader::Kill() {
  DESCRIPTOR.reset();
  STR.reset();
  SOURCESIZE = 0;
}
