/*
 * Implements the UTF-8 helpers. characterLength checks one well-formed sequence, and pieceLength
 * widens a failure to a single byte, so counting, cutting and conversion all walk the text piece
 * by piece. An ASCII scan lets plain text skip that walk. Case mapping sends well-formed non-ASCII
 * text through one shared ICU case map, built on first use. It falls back to ASCII-only mapping
 * for ill-formed text, an unavailable map, an oversized text or an ICU failure.
 */
#include "runtime/core/text.h"

#include <unicode/ucasemap.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace rt {
namespace {

bool isAscii(std::string_view text) {
  // Eight bytes at a time: names and keys are mostly plain ASCII.
  std::size_t i = 0;
  // memcpy avoids an unaligned read, and the mask tests the top bit of all eight bytes at once.
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word & 0x8080808080808080ull) return false;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) & 0x80) return false;
  return true;
}

// The bytes of the well-formed character at `at`, or 0 when the bytes there
// are not one (the byte at `at` is then a piece of its own).
std::size_t characterLength(std::string_view t, std::size_t at) {
  const auto c = static_cast<unsigned char>(t[at]);
  if (c < 0x80) return 1;
  auto follows = [&](std::size_t k, unsigned char low = 0x80, unsigned char high = 0xBF) {
    // A sequence cut short by the end of the text counts as ill-formed.
    if (at + k >= t.size()) return false;
    const auto b = static_cast<unsigned char>(t[at + k]);
    return b >= low && b <= high;
  };
  // The ranges exclude overlong forms, surrogates and code points past U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) return follows(1) ? 2 : 0;
  if (c == 0xE0) return follows(1, 0xA0) && follows(2) ? 3 : 0;
  if (c == 0xED) return follows(1, 0x80, 0x9F) && follows(2) ? 3 : 0;
  if (c >= 0xE1 && c <= 0xEF) return follows(1) && follows(2) ? 3 : 0;
  if (c == 0xF0) return follows(1, 0x90) && follows(2) && follows(3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return follows(1) && follows(2) && follows(3) ? 4 : 0;
  if (c == 0xF4) return follows(1, 0x80, 0x8F) && follows(2) && follows(3) ? 4 : 0;
  return 0;
}

// The bytes of the piece at `at`: a character, or one ill-formed byte.
std::size_t pieceLength(std::string_view t, std::size_t at) {
  const std::size_t n = characterLength(t, at);
  // An ill-formed byte advances by one, so every loop over pieces still moves forward.
  return n == 0 ? 1 : n;
}

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One map for every thread: ICU's mapping functions only read it.
const UCaseMap* rootCaseMap() {
  // A function-local static is built once, even with concurrent first calls. A failed open leaves
  // nullptr, which mapCase checks.
  static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> made(ucasemap_open("", 0, &status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return map.get();
}

using Utf8Mapper = int32_t (*)(const UCaseMap*, char*, int32_t, const char*, int32_t, UErrorCode*);

std::string asciiCase(std::string_view text, bool upper) {
  std::string out(text);
  for (char& c : out) c = upper ? upperAscii(c) : lowerAscii(c);
  return out;
}

std::string mapCase(std::string_view text, bool upper) {
  // ASCII needs no ICU, and ill-formed text gets only its ASCII letters mapped.
  if (isAscii(text) || !isValidUtf8(text)) return asciiCase(text, upper);
  const UCaseMap* map = rootCaseMap();
  // ICU takes int32_t lengths, so larger texts stay away from it.
  if (!map || text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max() / 4))
    return asciiCase(text, upper);
  const Utf8Mapper mapper = upper ? ucasemap_utf8ToUpper : ucasemap_utf8ToLower;
  const auto length = static_cast<int32_t>(text.size());
  // Mapping seldom grows a text; when it does, ICU says by how much.
  std::string out(text.size() + 8, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t written = mapper(map, out.data(), static_cast<int32_t>(out.size()), text.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    // On overflow ICU returns the length it needs, and the second call is made with exactly that
    // much room.
    out.assign(static_cast<std::size_t>(written), '\0');
    status = U_ZERO_ERROR;
    written = mapper(map, out.data(), static_cast<int32_t>(out.size()), text.data(), length, &status);
  }
  if (U_FAILURE(status)) return asciiCase(text, upper);
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  if (isAscii(text)) return true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = characterLength(text, at);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

std::size_t characterCount(std::string_view text) {
  if (isAscii(text)) return text.size();
  std::size_t count = 0;
  // "a", then the byte 0xFF, then "b" counts as 3.
  for (std::size_t at = 0; at < text.size(); at += pieceLength(text, at)) ++count;
  return count;
}

std::size_t cutLength(std::string_view text, std::size_t characters, std::size_t bytes) {
  const std::size_t limit = bytes < text.size() ? bytes : text.size();
  std::size_t at = 0;
  for (std::size_t count = 0; count < characters && at < limit; ++count) {
    const std::size_t n = pieceLength(text, at);
    // A piece that would cross the byte limit ends the cut. With "aé" and 2 bytes, the é needs
    // bytes 1 to 2, so the cut is 1 byte.
    if (at + n > limit) break;
    at += n;
  }
  return at;
}

std::string_view cutText(std::string_view text, std::size_t characters, std::size_t bytes) {
  return text.substr(0, cutLength(text, characters, bytes));
}

// With no byte limit, an index past the end yields the whole text's size.
std::size_t characterOffset(std::string_view text, std::size_t index) { return cutLength(text, index); }

std::string displayableText(std::string_view text) {
  if (isValidUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = characterLength(text, at);
    if (n == 0) {
      // Each ill-formed byte gets its own replacement character.
      out += ReplacementCharacter;
      ++at;
    } else {
      out.append(text.substr(at, n));
      at += n;
    }
  }
  return out;
}

std::string latin1ToUtf8(std::string_view text) {
  if (isAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Byte 0xE9 becomes C3 A9.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // Surrogate values produce an empty string, as do values past U+10FFFF, which reach no branch.
    if (c >= 0xD800 && c <= 0xDFFF) return out;
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::u32string codePointsOf(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = characterLength(text, at);
    if (n == 0) {
      out.push_back(U'\xFFFD');
      ++at;
      continue;
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte keeps only its payload bits. For C3 A9, (0x03 << 6) | 0x29 gives 0xE9.
    char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1Fu : n == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    out.push_back(c);
    at += n;
  }
  return out;
}

std::u16string utf16Of(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : codePointsOf(text)) {
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // U+1F600 becomes 0xF600, which gives D83D, then DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
  }
  return out;
}

std::string utf8Of(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate followed by a low one forms a pair; any other surrogate becomes
    // U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out += utf8Of(c);
  }
  return out;
}

std::string upperAscii(std::string_view text) { return asciiCase(text, true); }

std::string upperText(std::string_view text) { return mapCase(text, true); }
std::string lowerText(std::string_view text) { return mapCase(text, false); }

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The byte-wise comparison covers only same-sized ASCII. Other texts go through full mapping,
  // since "ß" and "SS" differ in length yet compare equal.
  if (a.size() == b.size() && isAscii(a) && isAscii(b)) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
  }
  return upperText(a) == upperText(b);
}

}  // namespace rt
