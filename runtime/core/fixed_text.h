#pragma once
// Helpers for the fixed-size texts of records and queues: every store cuts
// silently, on a character boundary, and never writes outside its range;
// reads stop at the range too.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rt {

// The text without its trailing spaces.
std::string_view rtrim(std::string_view text);

// Each store keeps at most `characters` characters of the text as well
// (0: as many as the bytes hold).
// Stores the text blank-padded to the whole range (no terminator).
void storeBlankPadded(std::span<std::byte> target, std::string_view text,
                      std::size_t characters = 0);
// Stores at most size-1 bytes and a zero byte; the rest is zeroed so
// that equal texts give equal bytes.
void storeZeroTerminated(std::span<std::byte> target, std::string_view text,
                         std::size_t characters = 0);
// Stores a length byte and at most min(size-1, 255) bytes; the rest zeroed.
void storeLengthPrefixed(std::span<std::byte> target, std::string_view text,
                         std::size_t characters = 0);
void storeBlankPadded(char* target, std::size_t size, std::string_view text);
void storeZeroTerminated(char* target, std::size_t size, std::string_view text);

// The text of a blank-padded range, trailing blanks removed.
std::string readBlankPadded(std::span<const std::byte> source);
// The text up to the first zero byte (or the whole range when there is
// none), trailing blanks removed.
std::string readZeroTerminated(std::span<const std::byte> source);
std::string readBlankPadded(const char* source, std::size_t size);
std::string readZeroTerminated(const char* source, std::size_t size);

// The stored copy of a text: without trailing spaces, and at least one byte
// long, so an all-blank text becomes a single space. Compare such copies
// with trailing blanks insignificant (compareTexts in value.h).
std::string newString(std::string_view text);

}  // namespace rt
