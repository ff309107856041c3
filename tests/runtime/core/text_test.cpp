// The text helpers: characters counted and cut on their boundaries in any
// script, ill-formed bytes kept as they are, Unicode case mapping in the
// root locale, and the way to UTF-16 and back.
#include <gtest/gtest.h>

#include <string>

#include "runtime/core/text.h"

namespace rt {
namespace {

TEST(Text, CharactersAreCountedAndCutOnTheirBoundaries) {
  struct Case {
    std::string text;
    std::size_t characters;
    std::string firstThree;     // cut at three characters
    std::string withinFiveBytes;  // cut at five bytes, never inside a character
  };
  const Case cases[] = {
      {"Parent", 6, "Par", "Paren"},
      {"Dvořák", 6, "Dvo", "Dvoř"},
      {"東京都庁", 4, "東京都", "東"},
      {"Zoë €5", 6, "Zoë", "Zoë "},
      {"😀a😀", 3, "😀a😀", "😀a"},
      {"ab\xFF\xC3", 4, "ab\xFF", "ab\xFF\xC3"},  // each ill-formed byte is a character of its own
      {"\xE2\x82", 2, "\xE2\x82", "\xE2\x82"},    // a cut-off euro sign
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(characterCount(c.text), c.characters);
    EXPECT_EQ(cutText(c.text, 3), c.firstThree);
    EXPECT_EQ(cutText(c.text, 100, 5), c.withinFiveBytes);
    EXPECT_EQ(characterOffset(c.text, c.characters), c.text.size());
  }
}

TEST(Text, IllFormedBytesAreFoundAndShownAsTheReplacementCharacter) {
  struct Case {
    std::string text;
    bool valid;
    std::string shown;
  };
  const Case cases[] = {
      {"Łódź€", true, "Łódź€"},
      {"\xC3\xA9t\xE9", false, "ét\xEF\xBF\xBD"},       // Latin-1 é after a UTF-8 one
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},   // an overlong slash
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isValidUtf8(c.text), c.valid);
    EXPECT_EQ(displayableText(c.text), c.shown);
  }
  EXPECT_EQ(latin1ToUtf8("caf\xE9"), "café");
}

TEST(Text, CaseIsMappedAsUnicodeDoesInTheRootLocale) {
  struct Case {
    std::string text, upper, lower;
  };
  const Case cases[] = {
      {"Dvořák", "DVOŘÁK", "dvořák"},
      {"Straße", "STRASSE", "straße"},
      {"Ελληνικά ΣΑΣ", "ΕΛΛΗΝΙΚΆ ΣΑΣ", "ελληνικά σας"},  // a final sigma
      {"Москва", "МОСКВА", "москва"},
      {"İstanbul ılık", "İSTANBUL ILIK", "i̇stanbul ılık"},  // no Turkish rules
      {"東京 😀", "東京 😀", "東京 😀"},
      {"ǆemal", "ǄEMAL", "ǆemal"},
      {"caf\xE9", "CAF\xE9", "caf\xE9"},  // ill-formed: ASCII letters only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(upperText(c.text), c.upper);
    EXPECT_EQ(lowerText(c.text), c.lower);
    EXPECT_TRUE(equalsNoCase(c.text, c.upper));
  }
  EXPECT_TRUE(equalsNoCase("FIL:ParName", "fil:PARNAME"));
  EXPECT_TRUE(equalsNoCase("straße", "STRASSE"));
  EXPECT_FALSE(equalsNoCase("abc", "abcd"));
  EXPECT_FALSE(equalsNoCase("a[", "A{")) << "'[' and '{' are not a case pair";
}

TEST(Text, TextGoesToUtf16AndBack) {
  for (const std::string text : {"Łódź€", "東京", "😀 emoji", "plain", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(utf8Of(utf16Of(text)), text);
  }
  EXPECT_EQ(utf16Of("😀"), u"\U0001F600");
  EXPECT_EQ(utf16Of("a\xFF"), u"a\uFFFD");
  EXPECT_EQ(utf8Of(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "an unpaired surrogate";
  EXPECT_EQ(utf8Of(U'€'), "€");
  EXPECT_EQ(utf8Of(char32_t{0xD800}), "");
}

TEST(Text, TrimBlanksTakesSpacesAndTabsFromBothEnds) {
  EXPECT_EQ(trimBlanks(" \t value \t"), "value");
  EXPECT_EQ(trimBlanks("a b"), "a b");
  EXPECT_EQ(trimBlanks(" \t "), "");
  EXPECT_EQ(trimBlanks("\u00A0x\u00A0"), "\u00A0x\u00A0") << "a no-break space is text, not a blank";
}

}  // namespace
}  // namespace rt
