#pragma once
// The program's text helpers. Text is UTF-8 everywhere inside the program.
// A character is a code point; a byte sequence that is not UTF-8 (written
// by some other program) counts as one character per ill-formed piece and
// is never changed here. Case mapping is Unicode's full mapping in the root
// locale, from ICU, so that "straße" is "STRASSE" here and in the database
// alike (the SQL's upper and lower are the same mapping on every backend).
// Nothing here follows the process's locale.
#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// The replacement character, shown for bytes that are not UTF-8.
inline constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Whether the text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);
// Characters in the text.
std::size_t characterCount(std::string_view text);
// The bytes of the longest beginning of the text that holds at most
// `characters` characters and `bytes` bytes: a cut there never splits a
// character.
std::size_t cutLength(std::string_view text, std::size_t characters, std::size_t bytes = std::string_view::npos);
// The text cut so, as a view of its beginning.
std::string_view cutText(std::string_view text, std::size_t characters,
                         std::size_t bytes = std::string_view::npos);
// The byte offset of character `index` (0-based); the text's size when it
// has no more characters.
std::size_t characterOffset(std::string_view text, std::size_t index);
// The text with every ill-formed piece shown as the replacement character.
std::string displayableText(std::string_view text);
// Bytes taken as one character each (Latin-1), as UTF-8: for files written
// before the program kept UTF-8.
std::string latin1ToUtf8(std::string_view text);

// The UTF-8 of one code point; empty for a value that is none (a surrogate,
// past U+10FFFF, negative).
std::string utf8Of(char32_t codePoint);
// The code points of a text; an ill-formed piece becomes the replacement
// character.
std::u32string codePointsOf(std::string_view text);
// UTF-16 (ODBC's wide characters) and back; an ill-formed piece either way
// becomes the replacement character.
std::u16string utf16Of(std::string_view text);
std::string utf8Of(std::u16string_view text);

// Case changes of one ASCII byte, for the program's own words (pictures,
// keywords); a byte above 127 is never changed.
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The text with its ASCII letters upper-cased, byte for byte, so that a
// word found in it is at the same place in the text.
std::string upperAscii(std::string_view text);

// Case mapping. Ill-formed text has its ASCII letters mapped only.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);
// Equal but for case: equal once both are upper-cased as upperText does.
bool equalsNoCase(std::string_view a, std::string_view b);

// Without the spaces and tabs at both ends. (Only trailing spaces, as
// blank-padded fields carry them: rtrim in fixed_text.h.)
constexpr std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace rt
