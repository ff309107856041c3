// Position texts: any value survives, blank padding is ignored, garbage is refused.
#include <gtest/gtest.h>

#include "runtime/data/position.h"

namespace rt {
namespace {

TEST(Position, AnyValueSurvivesTheRoundTrip) {
  std::string allBytes;
  // Every byte value from 1 to 255 goes into one text; byte zero is left out.
  for (int c = 1; c < 256; ++c) allBytes.push_back(static_cast<char>(c));
  Position p;
  p.primary = {SqlValue::ofInteger(-42), SqlValue::ofText("a,b/c%d e"), SqlValue::ofText(allBytes)};
  p.order = 0xBEEF;
  p.orderValues = {SqlValue::ofReal(0.1), SqlValue::null(), SqlValue::ofText("")};
  const std::string text = p.encode();
  // Only printable ASCII without blanks may appear in the encoding, so the forty trailing blanks
  // added below are padding that decode must ignore.
  EXPECT_EQ(text.find(' '), std::string::npos) << "positions carry no blanks of their own";
  for (unsigned char c : text) EXPECT_TRUE(c > 0x20 && c < 0x7F);

  auto back = Position::decode(text + std::string(40, ' '));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->primary, p.primary);
  EXPECT_EQ(back->order, p.order);
  EXPECT_EQ(back->orderValues, p.orderValues);
}

TEST(Position, ShortForTheProgramsKeys) {
  Position p;
  p.primary = {SqlValue::ofInteger(2147483647)};
  // The order signature is included, with two large integers and a ten-character text, to show
  // that a typical key still encodes in under 60 characters.
  p.order = orderSignature("x");
  p.orderValues = {SqlValue::ofInteger(2147483647), SqlValue::ofText("0123456789"), SqlValue::ofInteger(2147483647)};
  EXPECT_LT(p.encode().size(), 60u);
}

TEST(Position, RefusesGarbage) {
  // Each of these, from the empty and all-blank texts to the malformed ones, must decode to
  // nothing.
  for (const char* bad : {"", "   ", "x1", "i", "i12z", "t%4", "t%zz", "i1/12/i1", "i1/XYZW/i1", "i1,"})
    EXPECT_FALSE(Position::decode(bad)) << bad;
}

}  // namespace
}  // namespace rt
