/*
 * Implements the typed reference. A constructor either binds a raw address or, for a record field,
 * keeps only the record and the field's offset, and address() turns either into bytes at each use.
 * get and set convert between those bytes and a Value by field type: reals through memcpy, the
 * three text layouts by their own length rules, and every other type as a little-endian integer of
 * the field's width. fits, clear and sameTarget use the same size and range helpers. readField
 * reads through at() over a constant buffer.
 */
#include "runtime/core/any_ref.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"

namespace rt {
namespace {

struct IntegerRange {
  std::int64_t low;
  std::int64_t high;
};

bool isSigned(FieldType type) {
  switch (type) {
    case FieldType::SByte:
    case FieldType::Short:
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return true;
    default: return false;
  }
}

IntegerRange rangeOf(FieldType type) {
  const std::size_t bits = numericWidth(type) * 8;
  if (isSigned(type)) {
    // Signed range of the width: for a Short, bits is 16, so high is 32767 and low is -32768.
    const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1;
    return {-high - 1, high};
  }
  // Unsigned types start at 0; a Byte gives {0, 255}.
  return {0, static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1)};
}

// Little-endian, whatever the host, and byte-wise so that unaligned fields
// in packed records are safe.
void storeInteger(std::byte* at, std::size_t width, std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);  // two's complement: wraps to the width below
  // Only the low `width` bytes are written, lowest first: 300 into one byte keeps 0x2C (44), and
  // -1 into two bytes stores FF FF.
  for (std::size_t i = 0; i < width; ++i) at[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

std::int64_t loadInteger(const std::byte* at, std::size_t width, bool isSignedType) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= std::to_integer<std::uint64_t>(at[i]) << (8 * i);
  // Sign-extends a narrower signed value from its top bit: two bytes FE FF load as 0xFFFE, bit 15
  // is set, the upper bits fill with ones, and the result is -2.
  if (isSignedType && width < 8 && (bits >> (8 * width - 1)) & 1) bits |= ~std::uint64_t{0} << (8 * width);
  return static_cast<std::int64_t>(bits);
}

float toFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  // A static_cast of a double beyond float's range is undefined behaviour in C++, so larger
  // magnitudes become an infinity of the same sign first.
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < std::numeric_limits<float>::lowest()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Characters a text type can hold in `size` bytes.
std::size_t textCapacity(FieldType type, std::size_t size) {
  switch (type) {
    case FieldType::String: return size;
    // A CString keeps one byte for its terminator; a PString spends its first byte on the length,
    // which also caps it at 255 characters: 10 bytes hold 9, 300 bytes still only 255.
    case FieldType::CString: return size > 0 ? size - 1 : 0;
    case FieldType::PString: return size > 0 ? std::min<std::size_t>(size - 1, 255) : 0;
    default: return 0;
  }
}

// Size a field of this type may take: numbers need at least their width.
bool usableSize(FieldType type, std::size_t size) {
  const std::size_t width = numericWidth(type);
  return width > 0 ? size >= width : size > 0;
}

// A numeric type uses only its width, whatever size is given: an 8-byte buffer bound as a Short is
// treated as 2 bytes.
std::size_t effectiveSize(FieldType type, std::size_t size) {
  const std::size_t width = numericWidth(type);
  return width > 0 ? width : size;
}

}  // namespace


AnyRef::AnyRef(FieldType type, void* address, std::size_t size, std::size_t characters) {
  // Returning here before kind_ is set leaves the reference unbound with all members at their
  // defaults.
  if (address == nullptr || !usableSize(type, size)) return;
  kind_ = Kind::Variable;
  type_ = type;
  size_ = effectiveSize(type, size);
  // Only text types keep a character limit; numeric references carry 0.
  characters_ = isTextType(type) ? characters : 0;
  address_ = static_cast<std::byte*>(address);
}

AnyRef::AnyRef(std::int8_t& v) : AnyRef(FieldType::SByte, &v, sizeof v) {}
AnyRef::AnyRef(std::uint8_t& v) : AnyRef(FieldType::Byte, &v, sizeof v) {}
AnyRef::AnyRef(std::int16_t& v) : AnyRef(FieldType::Short, &v, sizeof v) {}
AnyRef::AnyRef(std::uint16_t& v) : AnyRef(FieldType::UShort, &v, sizeof v) {}
AnyRef::AnyRef(std::int32_t& v) : AnyRef(FieldType::Long, &v, sizeof v) {}
AnyRef::AnyRef(std::uint32_t& v) : AnyRef(FieldType::ULong, &v, sizeof v) {}
AnyRef::AnyRef(float& v) : AnyRef(FieldType::SReal, &v, sizeof v) {}
AnyRef::AnyRef(double& v) : AnyRef(FieldType::Real, &v, sizeof v) {}

AnyRef AnyRef::text(char* buffer, std::size_t size) { return AnyRef(FieldType::String, buffer, size); }
AnyRef AnyRef::cstring(char* buffer, std::size_t size) { return AnyRef(FieldType::CString, buffer, size); }

AnyRef AnyRef::at(std::span<std::byte> buffer, const FieldDescription& field) {
  // The offset is tested first so that buffer.size() - field.offset cannot wrap below zero in the
  // second test.
  if (field.offset > buffer.size() || field.size > buffer.size() - field.offset) return {};
  return AnyRef(field.type, buffer.data() + field.offset, field.size, field.characters);
}

AnyRef AnyRef::field(Record& record, int index) {
  const auto& fields = record.description().fields;
  if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) return {};
  const FieldDescription& f = fields[static_cast<std::size_t>(index)];
  // The same wrap-free bounds test, against the record's size; the field is checked once here, but
  // no address is kept.
  if (f.offset > record.size() || f.size > record.size() - f.offset || !usableSize(f.type, f.size)) return {};
  AnyRef ref;
  ref.kind_ = Kind::RecordField;
  ref.type_ = f.type;
  ref.size_ = effectiveSize(f.type, f.size);
  ref.characters_ = isTextType(f.type) ? f.characters : 0;
  ref.record_ = &record;
  // Only the offset is stored; address() adds it to record_->data() on every use.
  ref.offset_ = f.offset;
  return ref;
}

AnyRef AnyRef::field(Record& record, std::string_view label) {
  // The index found is range-checked by the index overload, so an index outside the field list
  // leaves the reference unbound.
  return field(record, record.description().indexOf(label));
}

std::byte* AnyRef::address() const {
  switch (kind_) {
    case Kind::Unbound: return nullptr;
    case Kind::Variable: return address_;
    // Recomputed on every call, so the reference follows wherever the record's data() points at
    // that moment.
    case Kind::RecordField: return record_->data() + offset_;
  }
  return nullptr;
}

std::span<std::byte> AnyRef::bytes() const {
  std::byte* at = address();
  return at ? std::span<std::byte>(at, size_) : std::span<std::byte>();
}

Value AnyRef::get() const {
  const std::byte* at = address();
  if (!at) return Value();
  switch (type_) {
    case FieldType::SReal: {
      float f;
      // memcpy instead of a cast pointer, since a field in a packed record may be unaligned; the
      // float widens to double.
      std::memcpy(&f, at, sizeof f);
      return Value(static_cast<double>(f));
    }
    case FieldType::Real: {
      double d;
      std::memcpy(&d, at, sizeof d);
      return Value(d);
    }
    // A String is read with its padding blanks: all size_ bytes.
    case FieldType::String: return Value(std::string(reinterpret_cast<const char*>(at), size_));
    case FieldType::CString: {
      const auto* chars = reinterpret_cast<const char*>(at);
      const void* zero = std::memchr(chars, 0, size_);
      // Without a terminator the whole field is taken as text.
      const std::size_t n = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - chars) : size_;
      return Value(std::string(chars, n));
    }
    case FieldType::PString: {
      // The length byte is clamped to the capacity so reading stays inside the field: a 5-byte
      // PString whose length byte is 9 reads 4 characters.
      const std::size_t n = std::min(std::to_integer<std::size_t>(at[0]), textCapacity(type_, size_));
      return Value(std::string(reinterpret_cast<const char*>(at) + 1, n));
    }
    // All remaining types, Date and Time included, load as integers of size_ bytes.
    default: return Value(loadInteger(at, size_, isSigned(type_)));
  }
}

void AnyRef::set(const Value& value) const {
  std::byte* at = address();
  if (!at) return;
  std::span<std::byte> target(at, size_);
  switch (type_) {
    case FieldType::SReal: {
      const float f = toFloat(value.toReal());
      std::memcpy(at, &f, sizeof f);
      return;
    }
    case FieldType::Real: {
      const double d = value.toReal();
      std::memcpy(at, &d, sizeof d);
      return;
    }
    case FieldType::String: storeBlankPadded(target, value.toText(), characters_); return;
    case FieldType::CString: storeZeroTerminated(target, value.toText(), characters_); return;
    case FieldType::PString: storeLengthPrefixed(target, value.toText(), characters_); return;
    // Out-of-range integers wrap to the width through storeInteger.
    default: storeInteger(at, size_, value.toInteger()); return;
  }
}

bool AnyRef::fits(const Value& value) const {
  if (!bound()) return false;
  if (isTextType(type_)) {
    const std::string text = value.toText();
    // Trailing blanks don't count: a 5-byte String accepts "ab" followed by six spaces, since only
    // "ab" must fit.
    const std::string_view kept = rtrim(text);
    // Both the byte capacity and the character limit must hold, so multi-byte text can fail on
    // either.
    return kept.size() <= textCapacity(type_, size_) && characterCount(kept) <= characterLimit();
  }
  const Value number = value.toNumber();
  // Every number is taken to fit a Real.
  if (type_ == FieldType::Real) return true;
  if (type_ == FieldType::SReal) {
    const double d = number.toReal();
    // NaN fits; any other value needs a magnitude no greater than float's maximum.
    return std::isnan(d) || std::fabs(d) <= std::numeric_limits<float>::max();
  }
  if (number.isReal()) {
    const double d = number.toReal();
    if (std::trunc(d) != d) return false;  // also NaN and infinities
    // A real must be whole and inside the int64 range before toInteger converts it; 3.5 for a Long
    // already fails the trunc test.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  }
  const std::int64_t v = number.toInteger();
  const IntegerRange range = rangeOf(type_);
  // For example 300 against a Byte: the range is 0 to 255, so it does not fit.
  return v >= range.low && v <= range.high;
}

void AnyRef::clear(int how) const {
  std::byte* at = address();
  if (!at) return;
  if (isTextType(type_)) {
    const std::size_t capacity = textCapacity(type_, size_);
    if (how > 0) {
      // The highest code point, as often as it fits, orders after every
      // text the field can hold, and is UTF-8 that any database takes;
      // bytes too few for it take the highest character that fits them.
      static constexpr std::string_view highest[] = {"", "\x7F", "\xDF\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"};
      // Prefilling with the type's padding (blanks for a String, zeros otherwise) leaves any bytes
      // after the last written character as padding.
      std::memset(at, type_ == FieldType::String ? ' ' : 0, size_);
      std::byte* text = type_ == FieldType::PString ? at + 1 : at;
      std::size_t i = 0;
      for (std::size_t n = 0; i < capacity && n < characterLimit(); ++n) {
        // Takes the longest sequence the remaining bytes allow, up to four: a 6-byte CString has
        // capacity 5, so one four-byte character is written, then one one-byte character, and i
        // ends at 5.
        const std::string_view c = highest[std::min<std::size_t>(capacity - i, 4)];
        std::memcpy(text + i, c.data(), c.size());
        i += c.size();
      }
      // The length byte counts bytes written, not characters.
      if (type_ == FieldType::PString) at[0] = static_cast<std::byte>(i);
    } else if (how == 0 && type_ == FieldType::String) {
      std::memset(at, ' ', size_);
    } else {
      // A CString or PString with how 0, and every text with negative how, become all zero bytes:
      // an empty text, length byte 0.
      std::memset(at, 0, size_);
    }
    return;
  }
  // A blank number is all zero bytes, for integers and reals alike.
  if (how == 0) {
    std::memset(at, 0, size_);
    return;
  }
  switch (type_) {
    case FieldType::SReal: {
      const float f = how > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
      std::memcpy(at, &f, sizeof f);
      return;
    }
    case FieldType::Real: {
      const double d = how > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
      std::memcpy(at, &d, sizeof d);
      return;
    }
    default: {
      const IntegerRange range = rangeOf(type_);
      // A Short cleared with +1 stores 32767, with -1 stores -32768.
      storeInteger(at, size_, how > 0 ? range.high : range.low);
      return;
    }
  }
}

bool AnyRef::sameTarget(const AnyRef& other) const {
  // Compares the addresses resolved now, so a variable reference and a record-field reference
  // match when they currently name the same bytes.
  return bound() && other.bound() && type_ == other.type_ && size_ == other.size_ &&
         address() == other.address();
}

Value readField(std::span<const std::byte> buffer, const FieldDescription& field) {
  // Reading never writes, so viewing the constant bytes through a reference is safe.
  auto writable = std::span<std::byte>(const_cast<std::byte*>(buffer.data()), buffer.size());
  return AnyRef::at(writable, field).get();
}

}  // namespace rt
