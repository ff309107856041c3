/*
 * Encodes key values as text and decodes them back. Each value is a kind letter (n, i, r, t)
 * followed by its body, and values are joined by commas. Text bodies are percent-escaped, so
 * commas, slashes, percent signs and non-printing bytes cannot break the layout. A Position is its
 * primary values, optionally followed by /XXXX/ holding a four-hex-digit order signature and then
 * the order's values. Decoding rejects any malformed text with nullopt or false.
 */
#include "runtime/data/position.h"

#include <cstdio>
#include <cstdlib>

namespace rt {
namespace {

bool plain(unsigned char c) {
  // Only printable ASCII other than the three separators is written as is. Space is escaped too,
  // so trimming the trailing blanks of a padded field never removes part of a value.
  return c > 0x20 && c < 0x7F && c != ',' && c != '%' && c != '/';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decodeOne(std::string_view item, SqlValue& value) {
  if (item.empty()) return false;
  // body is the item without its kind letter, copied so that strtoll and strtod get a terminated
  // string.
  std::string body(item.substr(1));
  switch (item[0]) {
    case 'n': value = SqlValue::null(); return body.empty();
    case 'i': {
      if (body.empty()) return false;
      char* end = nullptr;
      long long v = std::strtoll(body.c_str(), &end, 10);
      // The whole body must be consumed, so i12x is rejected.
      if (*end != '\0') return false;
      value = SqlValue::ofInteger(v);
      return true;
    }
    case 'r': {
      if (body.empty()) return false;
      char* end = nullptr;
      double v = std::strtod(body.c_str(), &end);
      if (*end != '\0') return false;
      value = SqlValue::ofReal(v);
      return true;
    }
    case 't': {
      std::string text;
      for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '%') { text.push_back(body[i]); continue; }
        // A % needs two hex digits after it: t50%2 is rejected, while t50%25 decodes to 50%.
        if (i + 2 >= body.size()) return false;
        int hi = hexDigit(body[i + 1]), lo = hexDigit(body[i + 2]);
        if (hi < 0 || lo < 0) return false;
        text.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      }
      value = SqlValue::ofText(std::move(text));
      return true;
    }
    default: return false;
  }
}

}  // namespace

std::string encodeValues(const std::vector<SqlValue>& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    const SqlValue& v = values[i];
    switch (v.kind) {
      case SqlValue::Kind::Null: out += 'n'; break;
      case SqlValue::Kind::Integer: out += 'i' + std::to_string(v.integer); break;
      case SqlValue::Kind::Real: {
        char buf[40];
        // %.17g prints enough digits for strtod to read back the same double.
        std::snprintf(buf, sizeof buf, "r%.17g", v.real);
        out += buf;
        break;
      }
      case SqlValue::Kind::Text: {
        out += 't';
        for (unsigned char c : v.text) {
          if (plain(c)) {
            out.push_back(static_cast<char>(c));
          } else {
            char buf[4];
            // Escaped bytes use upper-case hex, so a comma becomes %2C and a space becomes %20.
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
          }
        }
        break;
      }
    }
  }
  return out;
}

bool decodeValues(std::string_view text, std::vector<SqlValue>& values) {
  values.clear();
  // Empty text means zero values, so an empty list encodes and decodes to itself. A single item
  // has no comma and is read to the end.
  if (text.empty()) return true;
  while (true) {
    std::size_t comma = text.find(',');
    SqlValue v;
    // Every comma-separated item must decode, so an empty item, as in i1,,i2, fails the whole
    // list.
    if (!decodeOne(text.substr(0, comma), v)) return false;
    values.push_back(std::move(v));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

std::string Position::encode() const {
  std::string out = encodeValues(primary);
  if (order) {
    char sig[8];
    // Escaped values never contain a slash, so the first slash always ends the primary values. A
    // signature of 0x1A2B is written /1A2B/.
    std::snprintf(sig, sizeof sig, "/%04X/", *order);
    out += sig;
    out += encodeValues(orderValues);
  }
  return out;
}

std::optional<Position> Position::decode(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  Position p;
  std::size_t slash = text.find('/');
  // A position needs at least one primary value.
  if (!decodeValues(text.substr(0, slash), p.primary) || p.primary.empty()) return std::nullopt;
  if (slash == std::string_view::npos) return p;
  std::string_view rest = text.substr(slash + 1);
  std::size_t second = rest.find('/');
  // Exactly four characters must lie between the two slashes, and each must be a hex digit.
  if (second != 4) return std::nullopt;
  unsigned sig = 0;
  for (char c : rest.substr(0, 4)) {
    int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    sig = sig * 16 + static_cast<unsigned>(d);
  }
  p.order = static_cast<std::uint16_t>(sig);
  // The text after the second slash is decoded as a list and may be empty.
  if (!decodeValues(rest.substr(5), p.orderValues)) return std::nullopt;
  return p;
}

std::uint16_t orderSignature(std::string_view orderSql) {
  // This is a 32-bit FNV-1a hash over the bytes. Its high half is then folded into the low half
  // with XOR before truncating to 16 bits.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : orderSql) h = (h ^ c) * 16777619u;
  return static_cast<std::uint16_t>(h ^ (h >> 16));
}

}  // namespace rt
