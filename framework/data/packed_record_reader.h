#pragma once
// Reads typed records out of a packed byte string (the toolbar keeps its
// tool-tip table that way): a record is a series of items in a declared
// layout, and the end is known by the source's length, by a record count at
// its start, or by a terminator record. A record that would run past the end
// of the source is not read: it counts as the end.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/any_ref.h"

class PackedRecordReader {
 public:
  // How the end of the records is recognised.
  enum Termination : std::uint8_t {
    ByLength = 1,
    ByCount16 = 2,
    ByCount8 = 3,
    ByTerminator = 4,
  };
  // Item types of the packed format; integers little-endian.
  enum ItemType : std::uint8_t {
    ZeroTerminated = 1,  // at most 1023 characters before the zero byte
    LengthPrefixed = 2,  // one length byte, then 0-255 characters
    UByte = 3,
    Short = 4,
    UShort = 5,
    Long = 6,
  };
  static constexpr std::size_t MaxZeroTerminated = 1023;
  static constexpr std::size_t TerminatorCapacity = 32;

  void Init(std::uint8_t mode);
  void AddItem(std::uint8_t type, const rt::AnyRef& variable);
  void SetSource(std::string_view text);
  void Reset();
  // 0: a record was read into the bound variables; 5: no more records.
  std::uint8_t Next();
  void Kill();

  struct DescriptorEntry {
    std::uint8_t type;
    rt::AnyRef variable;
  };

  std::int32_t CHARPNT = 1;
  std::uint16_t ITEMS = 0;
  std::uint16_t RECORDPNT = 1;
  std::int32_t SOURCESIZE = 0;
  std::unique_ptr<std::string> STR;
  std::uint8_t TERMINATION = ByLength;
  std::string TERMINATORVALUE;
  std::unique_ptr<std::vector<DescriptorEntry>> DESCRIPTOR;

 private:
  // Reads one item at CHARPNT and moves past it; false when the source ends
  // inside the item (nothing is assigned then).
  bool readItem(std::uint8_t type, rt::Value& value);
  std::size_t remaining() const;
};
