#pragma once
// A typed reference ("any" reference): names a variable, or a field of a
// record, together with its type, so that framework code can read, assign,
// compare and clear it without knowing what it is. A reference to a field of
// an rt::Record resolves the calling thread's copy of the record at every use;
// it never keeps an address, so a reference made at start-up on one thread
// reads the right buffer on another.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/core/record.h"
#include "runtime/core/record_description.h"
#include "runtime/core/value.h"

namespace rt {

class AnyRef {
 public:
  // Not bound: reads give the integer 0, writes do nothing.
  AnyRef() = default;

  // Any variable of the given type. A size too small for a numeric type,
  // or a null address, leaves the reference unbound. A text keeps at most
  // `characters` characters (0: as many as its bytes hold).
  AnyRef(FieldType type, void* address, std::size_t size, std::size_t characters = 0);

  // Variables of the plain numeric types.
  explicit AnyRef(std::int8_t& v);
  explicit AnyRef(std::uint8_t& v);
  explicit AnyRef(std::int16_t& v);
  explicit AnyRef(std::uint16_t& v);
  explicit AnyRef(std::int32_t& v);
  explicit AnyRef(std::uint32_t& v);
  explicit AnyRef(float& v);
  explicit AnyRef(double& v);

  // Fixed text buffers: blank-padded (FieldType::String) or zero-terminated
  // (FieldType::CString, at most size-1 characters).
  static AnyRef text(char* buffer, std::size_t size);
  static AnyRef cstring(char* buffer, std::size_t size);
  template <std::size_t N>
  static AnyRef text(char (&buffer)[N]) { return text(buffer, N); }
  template <std::size_t N>
  static AnyRef cstring(char (&buffer)[N]) { return cstring(buffer, N); }

  // A field of a fixed buffer laid out as `field` says (e.g. a queue's
  // buffer, or one of its entries). Unbound when the field lies outside.
  static AnyRef at(std::span<std::byte> buffer, const FieldDescription& field);

  // A field of a record, by 0-based index or by label (case-insensitive).
  // Unbound when there is no such field or it lies outside the record.
  static AnyRef field(Record& record, int index);
  static AnyRef field(Record& record, std::string_view label);

  bool bound() const { return kind_ != Kind::Unbound; }
  FieldType type() const { return type_; }
  std::size_t size() const { return size_; }
  // The most characters a text holds (0: as many as its bytes hold).
  std::size_t characters() const { return characters_; }
  // The record a field reference resolves through; nullptr for variables.
  Record* record() const { return record_; }

  // The bytes the reference names now (the calling thread's copy for a
  // record field); nullptr when unbound.
  std::byte* address() const;
  std::span<std::byte> bytes() const;

  // Texts read as stored: a String with its padding blanks, a CString up
  // to its terminator, a PString as long as its length byte says.
  Value get() const;
  // Assigns with the 4GL's conversions. Texts are cut silently to the
  // field, on a character boundary (String blank-padded, CString
  // zero-terminated, the rest zeroed);
  // numbers outside the target's range wrap to its width, reals truncate.
  void set(const Value& value) const;
  void assign(const AnyRef& from) const { set(from.get()); }
  // True when set(value) would store the value unchanged: a number within
  // the target's range (and whole for integer targets), a text that fits.
  bool fits(const Value& value) const;

  int compare(const AnyRef& other) const { return rt::compare(get(), other.get()); }
  int compare(const Value& value) const { return rt::compare(get(), value); }
  bool isBlank() const { return get().isBlank(); }

  // 0: the type's blank (spaces, empty text, zero). +1: the highest value
  // (texts filled with U+10FFFF, numbers the type's maximum). -1: the lowest
  // (texts all zero bytes, numbers the type's minimum).
  void clear(int how = 0) const;

  // Both name the same bytes now (and with the same type).
  bool sameTarget(const AnyRef& other) const;

 private:
  enum class Kind { Unbound, Variable, RecordField };
  std::size_t characterLimit() const { return characters_ != 0 ? characters_ : std::string_view::npos; }

  Kind kind_ = Kind::Unbound;
  FieldType type_ = FieldType::Long;
  std::size_t size_ = 0;
  std::size_t characters_ = 0;
  std::byte* address_ = nullptr;  // variables only
  Record* record_ = nullptr;      // record fields only
  std::size_t offset_ = 0;        // record fields only
};

// Reads a field of a fixed buffer without a reference (e.g. an entry of a
// queue); the integer 0 when the field lies outside.
Value readField(std::span<const std::byte> buffer, const FieldDescription& field);


}  // namespace rt
