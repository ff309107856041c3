#include "runtime/data/sql_value.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runtime/core/fixed_text.h"
#include "runtime/core/latin1_text.h"

namespace rt {
namespace {

template <typename T>
T load(const std::byte* p) {
  T v;
  std::memcpy(&v, p, sizeof v);  // records are little-endian, as this machine
  return v;
}

template <typename T>
void store(std::byte* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

std::string trimRight(const std::string& s) { return std::string(rtrim(s)); }

std::string upToZero(const std::byte* p, std::size_t size) {
  const char* c = reinterpret_cast<const char*>(p);
  std::size_t n = 0;
  while (n < size && c[n] != '\0') ++n;
  return std::string(c, n);
}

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
    case FieldType::CString: return SqlValue::ofText(trimRight(upToZero(p, field.size)));
    case FieldType::PString: {
      if (field.size == 0) return SqlValue::ofText({});
      std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(p[0]), field.size - 1);
      return SqlValue::ofText(trimRight(upToZero(p + 1, n)));
    }
  }
  return {};
}

void writeField(std::byte* buffer, const FieldDescription& field, const SqlValue& value) {
  std::byte* p = buffer + field.offset;
  if (isTextField(field.type)) {
    // Texts are stored straight from the value; only numbers need printing.
    std::string printed;
    if (value.isNumber()) printed = value.asText();
    const std::string_view text = value.isText() ? std::string_view(value.text) : std::string_view(printed);
    if (field.type == FieldType::String) {
      std::memset(p, ' ', field.size);
      std::memcpy(p, text.data(), std::min(text.size(), field.size));
    } else if (field.type == FieldType::CString) {
      if (field.size == 0) return;
      std::memset(p, 0, field.size);
      std::memcpy(p, text.data(), std::min(text.size(), field.size - 1));
    } else {
      if (field.size == 0) return;
      std::memset(p, 0, field.size);
      std::size_t n = std::min(text.size(), std::min<std::size_t>(field.size - 1, 255));
      p[0] = static_cast<std::byte>(n);
      std::memcpy(p + 1, text.data(), n);
    }
    return;
  }
  if (field.size < numericSize(field.type)) return;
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
  if (b == e) return false;
  std::string t = text.substr(b, e - b);
  bool digits = false, dot = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if ((c == '-' || c == '+') && i == 0) continue;
    if (c == '.' && !dot) { dot = true; continue; }
    if (c >= '0' && c <= '9') { digits = true; continue; }
    return false;
  }
  if (!digits) return false;
  if (!dot) {
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno == 0) { number = SqlValue::ofInteger(v); return true; }
  }
  number = SqlValue::ofReal(std::strtod(t.c_str(), nullptr));
  return true;
}

bool isAscii(std::string_view text) {
  // Eight bytes at a time: names and keys are mostly plain ASCII.
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) & 0x80) return false;
  return true;
}

void latin1ToUtf8(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.assign(text);
    return;
  }
  out.clear();
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

void utf8ToLatin1(std::string_view text, std::string& out) {
  if (isAscii(text)) {
    out.assign(text);
    return;
  }
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) { out.push_back(static_cast<char>(c)); ++i; continue; }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    bool valid = len > 0 && i + len <= text.size();
    for (int k = 1; valid && k < len; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) { out.push_back(static_cast<char>(c)); ++i; continue; }
    std::uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += len;
  }
}

std::string latin1ToUtf8(std::string_view text) {
  std::string out;
  latin1ToUtf8(text, out);
  return out;
}

std::string utf8ToLatin1(std::string_view text) {
  std::string out;
  utf8ToLatin1(text, out);
  return out;
}

}  // namespace rt
