/*
 * Checks the fixed-width text helpers. Storing cuts silently to the field size and either pads
 * with blanks or ends with a zero byte; reading back drops trailing blanks or stops at the first
 * zero.
 */
#include "runtime/core/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixedText, StoresCutSilentlyAndReadsBackWithoutTrailingBlanks) {
  struct Case {
    const char* text;
    std::size_t size;
    std::string padded;      // blank-padded bytes
    std::string terminated;  // zero-terminated bytes
    const char* readBack;    // from the zero-terminated store
  };
  // With size 5, "abcdefgh" keeps five bytes when padded but only four when terminated, since the
  // zero takes the last byte. Size 1 leaves room for the terminator alone, so "x" reads back
  // empty.
  const Case cases[] = {
      {"ab", 5, "ab   ", std::string("ab\0\0\0", 5), "ab"},
      {"abcdefgh", 5, "abcde", std::string("abcd\0", 5), "abcd"},
      {"ab  ", 5, "ab   ", std::string("ab  \0", 5), "ab"},
      {"", 3, "   ", std::string(3, '\0'), ""},
      {"x", 1, "x", std::string(1, '\0'), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // One '#' on each side of the field shows any write outside it.
    std::string guard(c.size + 2, '#');
    rt::storeBlankPadded(guard.data() + 1, c.size, c.text);
    EXPECT_EQ(guard.substr(1, c.size), c.padded);
    EXPECT_EQ(guard.front(), '#');
    EXPECT_EQ(guard.back(), '#');
    EXPECT_EQ(rt::readBlankPadded(guard.data() + 1, c.size), rt::rtrim(c.padded));

    rt::storeZeroTerminated(guard.data() + 1, c.size, c.text);
    EXPECT_EQ(guard.substr(1, c.size), c.terminated);
    EXPECT_EQ(guard.back(), '#');
    EXPECT_EQ(rt::readZeroTerminated(guard.data() + 1, c.size), c.readBack);
  }
}

TEST(FixedText, ReadStopsAtTheRangeWhenThereIsNoTerminator) {
  const char bytes[] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(rt::readZeroTerminated(bytes, 3), "abc");
  EXPECT_EQ(rt::readZeroTerminated(nullptr, 3), "");
  rt::storeZeroTerminated(nullptr, 0, "abc");  // nowhere to store: nothing happens
}

// Trailing spaces go and leading ones stay; a text that is empty or all blanks becomes a single
// space.
TEST(FixedText, NewStringDropsTrailingSpacesAndKeepsAtLeastOneByte) {
  EXPECT_EQ(rt::newString("FIL:PK_Parent   "), "FIL:PK_Parent");
  EXPECT_EQ(rt::newString("  lead"), "  lead");
  EXPECT_EQ(rt::newString("    "), " ");
  EXPECT_EQ(rt::newString(""), " ");
}

}  // namespace
