/*
 * Converts a SqlValue between its integer, real and text forms, and moves values in and out of
 * fixed-layout record buffers described by FieldDescription. readField decodes the field at its
 * offset into an integer, real or text value. writeField encodes a value back, printing numbers
 * for text fields and narrowing numbers to the field's width. Text that looks like a number is
 * parsed by parseNumberText, which asInteger and asReal also use, so "42" reads as 42 and "abc"
 * reads as 0.
 */
#include "runtime/data/sql_value.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"

namespace rt {
namespace {

template <typename T>
T load(const std::byte* p) {
  T v;
  // memcpy reads from any offset, where a cast pointer would need proper alignment.
  std::memcpy(&v, p, sizeof v);  // records are little-endian, as this machine
  return v;
}

template <typename T>
void store(std::byte* p, T v) {
  std::memcpy(p, &v, sizeof v);
}


// Stops at the first zero byte or at size, so a full field with no terminator is read whole.
std::string upToZero(const std::byte* p, std::size_t size) {
  const char* c = reinterpret_cast<const char*>(p);
  std::size_t n = 0;
  while (n < size && c[n] != '\0') ++n;
  return std::string(c, n);
}

// The bytes a numeric field needs; text and any other type give 0.
std::size_t numericSize(FieldType type) {
  switch (type) {
    case FieldType::Byte:
    case FieldType::SByte: return 1;
    case FieldType::Short:
    case FieldType::UShort: return 2;
    case FieldType::SReal:
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::Real: return 8;
    default: return 0;
  }
}

}  // namespace

double SqlValue::asReal() const {
  switch (kind) {
    case Kind::Integer: return static_cast<double>(integer);
    case Kind::Real: return real;
    case Kind::Text: {
      SqlValue n;
      return parseNumberText(text, n) ? n.asReal() : 0.0;
    }
    default: return 0.0;
  }
}

std::int64_t SqlValue::asInteger() const {
  switch (kind) {
    case Kind::Integer: return integer;
    case Kind::Real: {
      // Reals beyond the int64 range clamp to its ends and NaN gives 0, because casting them is
      // undefined. Other reals drop their fraction, so -2.7 gives -2.
      if (std::isnan(real)) return 0;
      if (real >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
      if (real <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(real);
    }
    case Kind::Text: {
      SqlValue n;
      return parseNumberText(text, n) ? n.asInteger() : 0;
    }
    default: return 0;
  }
}

std::string SqlValue::asText() const {
  switch (kind) {
    case Kind::Integer: return std::to_string(integer);
    case Kind::Real: {
      // Whole numbers below 1e15 print without a decimal point, so 3.0 gives "3". Other reals use
      // 15 significant digits, so 0.1 gives "0.1" and 1e15 gives "1e+15".
      if (real == std::trunc(real) && std::fabs(real) < 1e15) return std::to_string(static_cast<std::int64_t>(real));
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15g", real);
      return buf;
    }
    case Kind::Text: return text;
    default: return {};
  }
}

bool SqlValue::operator==(const SqlValue& other) const {
  // Kinds must match, so Integer 1 and Real 1.0 are unequal; two values of any other matching kind
  // are equal.
  if (kind != other.kind) return false;
  switch (kind) {
    case Kind::Integer: return integer == other.integer;
    case Kind::Real: return real == other.real;
    case Kind::Text: return text == other.text;
    default: return true;
  }
}

bool isTextField(FieldType type) {
  return type == FieldType::String || type == FieldType::CString || type == FieldType::PString;
}

SqlValue readField(const std::byte* buffer, const FieldDescription& field) {
  const std::byte* p = buffer + field.offset;
  // A numeric field narrower than its type reads as 0 rather than reading past its size.
  if (!isTextField(field.type) && field.size < numericSize(field.type)) return SqlValue::ofInteger(0);
  switch (field.type) {
    case FieldType::Byte: return SqlValue::ofInteger(load<std::uint8_t>(p));
    case FieldType::SByte: return SqlValue::ofInteger(load<std::int8_t>(p));
    case FieldType::Short: return SqlValue::ofInteger(load<std::int16_t>(p));
    case FieldType::UShort: return SqlValue::ofInteger(load<std::uint16_t>(p));
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: return SqlValue::ofInteger(load<std::int32_t>(p));
    case FieldType::ULong: return SqlValue::ofInteger(load<std::uint32_t>(p));
    case FieldType::SReal: return SqlValue::ofReal(load<float>(p));
    case FieldType::Real: return SqlValue::ofReal(load<double>(p));
    case FieldType::String:
    case FieldType::CString: return SqlValue::ofText(std::string(rtrim(upToZero(p, field.size))));
    case FieldType::PString: {
      if (field.size == 0) return SqlValue::ofText({});
      // The first byte is the length, capped to the room after it, so a size-11 field with length
      // byte 200 reads 10 bytes.
      std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(p[0]), field.size - 1);
      return SqlValue::ofText(std::string(rtrim(upToZero(p + 1, n))));
    }
  }
  // Any type not listed above gives a default SqlValue.
  return {};
}

void writeField(std::byte* buffer, const FieldDescription& field, const SqlValue& value) {
  std::byte* p = buffer + field.offset;
  if (isTextField(field.type)) {
    // Texts are stored straight from the value; only numbers need printing.
    std::string printed;
    // A value that is neither text nor number writes an empty text.
    if (value.isNumber()) printed = value.asText();
    const std::string_view text = value.isText() ? std::string_view(value.text) : std::string_view(printed);
    const std::span<std::byte> target(p, field.size);
    if (field.type == FieldType::String) storeBlankPadded(target, text, field.characters);
    else if (field.type == FieldType::CString) storeZeroTerminated(target, text, field.characters);
    else storeLengthPrefixed(target, text, field.characters);
    return;
  }
  // A numeric field too narrow for its type is left untouched.
  if (field.size < numericSize(field.type)) return;
  // Integers are narrowed to the field's width, so 300 stored into a Byte becomes 44.
  const std::int64_t i = value.asInteger();
  switch (field.type) {
    case FieldType::Byte: store(p, static_cast<std::uint8_t>(i)); break;
    case FieldType::SByte: store(p, static_cast<std::int8_t>(i)); break;
    case FieldType::Short: store(p, static_cast<std::int16_t>(i)); break;
    case FieldType::UShort: store(p, static_cast<std::uint16_t>(i)); break;
    case FieldType::Long:
    case FieldType::Date:
    case FieldType::Time: store(p, static_cast<std::int32_t>(i)); break;
    case FieldType::ULong: store(p, static_cast<std::uint32_t>(i)); break;
    case FieldType::SReal: store(p, static_cast<float>(value.asReal())); break;
    case FieldType::Real: store(p, value.asReal()); break;
    default: break;
  }
}

bool parseNumberText(const std::string& text, SqlValue& number) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Only spaces are trimmed, and blank or empty text is not a number.
  if (b == e) return false;
  std::string t = text.substr(b, e - b);
  bool digits = false, dot = false;
  // Accepts one leading sign, at most one dot, and digits: "-1.5" passes, while "1.2.3" and "1e5"
  // fail.
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if ((c == '-' || c == '+') && i == 0) continue;
    if (c == '.' && !dot) { dot = true; continue; }
    if (c >= '0' && c <= '9') { digits = true; continue; }
    return false;
  }
  // "-" and "." have no digit, so they fail.
  if (!digits) return false;
  if (!dot) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    // Integer text out of range sets ERANGE and falls through to a real, so twenty nines becomes
    // about 1e20.
    if (errno == 0) { number = SqlValue::ofInteger(v); return true; }
  }
  // Text with a dot is always a real, so "3." gives 3.0.
  number = SqlValue::ofReal(std::strtod(t.c_str(), nullptr));
  return true;
}

}  // namespace rt
