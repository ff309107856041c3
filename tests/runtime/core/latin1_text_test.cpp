// The text helpers change and compare ASCII letters only: a Latin-1 byte
// above 127 is left alone, whatever its sign as a plain char.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/latin1_text.h"

namespace rt {
namespace {

TEST(Latin1Text, CaseChangesTouchAsciiLettersOnly) {
  struct Case {
    std::string text, upper, lower;
  };
  const Case cases[] = {
      {"Parent 1", "PARENT 1", "parent 1"},
      {"\xE9t\xE9", "\xE9T\xE9", "\xE9t\xE9"},           // é stays é
      {"\xC9T\xC9", "\xC9T\xC9", "\xC9t\xC9"},           // É stays É
      {std::string("\xFF\x80z\0A", 5), std::string("\xFF\x80Z\0A", 5), std::string("\xFF\x80z\0a", 5)},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(upperAscii(c.text), c.upper);
    EXPECT_EQ(lowerAscii(c.text), c.lower);
  }
}

TEST(Latin1Text, CaseBlindComparisonAndTrimming) {
  EXPECT_TRUE(equalsNoCase("FIL:ParName", "fil:PARNAME"));
  EXPECT_FALSE(equalsNoCase("\xE9", "\xC9")) << "only ASCII letters match across case";
  EXPECT_TRUE(equalsNoCase("\xE9x", "\xE9X"));
  EXPECT_FALSE(equalsNoCase("abc", "abcd"));
  EXPECT_FALSE(equalsNoCase("a[", "A{")) << "'[' and '{' are not a case pair";

  EXPECT_EQ(trimBlanks(" \t value \t"), "value");
  EXPECT_EQ(trimBlanks("a b"), "a b");
  EXPECT_EQ(trimBlanks(" \t "), "");
  EXPECT_EQ(trimBlanks("\xA0x\xA0"), "\xA0x\xA0") << "a no-break space is text, not a blank";
}

}  // namespace
}  // namespace rt
