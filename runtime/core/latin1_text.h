#pragma once
// Small helpers for the program's 8-bit (Latin-1) texts. Case changes and
// case-blind comparison touch the ASCII letters only, as the databases'
// upper() and the 4GL's UPPER do: a byte above 127 is never changed, and no
// helper here hands a plain char to std::toupper, which is undefined for a
// negative value and follows the process's locale besides.
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

inline std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

// Equal but for the case of ASCII letters.
constexpr bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

// Without the spaces and tabs at both ends. (Only trailing spaces, as
// blank-padded fields carry them: rtrim in fixed_text.h.)
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace rt
