#include "runtime/core/value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
using rt::Value;

TEST(Value, TextToNumberTakesTheNumberTheTextSpells) {
  struct Case {
    const char* text;
    Value expected;
    bool exactInteger;
  };
  const Case cases[] = {
      {"12", Value(12), true},
      {"  -3  ", Value(-3), true},
      {"+7", Value(7), true},
      {"1.5", Value(1.5), false},
      {".5", Value(0.5), false},
      {"-9223372036854775808", Value(std::int64_t{-9223372036854775807LL - 1}), true},
      {"9223372036854775808", Value(9223372036854775808.0), false},  // too big for int64: a real
      {"abc", Value(0), true},
      {"12abc", Value(0), true},
      {"1,234", Value(0), true},
      {"", Value(0), true},
      {"-", Value(0), true},
      {"1.2.3", Value(0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Value number = Value(c.text).toNumber();
    EXPECT_EQ(number.isInteger(), c.exactInteger);
    EXPECT_EQ(rt::compare(number, c.expected), 0) << number.toText();
  }
}

TEST(Value, NumberToTextHasNoNeedlessZeros) {
  struct Case {
    Value value;
    const char* text;
  };
  const Case cases[] = {
      {Value(12), "12"},          {Value(-3), "-3"},           {Value(1.5), "1.5"},
      {Value(2.0), "2"},          {Value(-0.25), "-0.25"},     {Value(0.1 + 0.2), "0.3"},
      {Value(1e20), "100000000000000000000"},                  {Value(0.000123), "0.000123"},
      {Value(-0.0), "0"},         {Value(std::int64_t{-9223372036854775807LL - 1}), "-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toText(), c.text);
}

TEST(Value, RealsToIntegersTruncateAndSaturate) {
  EXPECT_EQ(Value(1.9).toInteger(), 1);
  EXPECT_EQ(Value(-1.9).toInteger(), -1);
  EXPECT_EQ(Value(1e300).toInteger(), INT64_MAX);
  EXPECT_EQ(Value(-1e300).toInteger(), INT64_MIN);
  EXPECT_EQ(Value(std::nan("")).toInteger(), 0);
  EXPECT_EQ(Value(" 42 ").toInteger(), 42);
}

TEST(Value, CompareFollowsTheRulesOfEachPairOfKinds) {
  struct Case {
    Value a;
    Value b;
    int order;
  };
  const Case cases[] = {
      {Value(2), Value(10), -1},
      {Value(1.5), Value(1), 1},
      {Value(3), Value(3.0), 0},
      // Exact beyond the 53 bits of a double.
      {Value(std::int64_t{9007199254740993}), Value(9007199254740992.0), 1},
      {Value("abc"), Value("abc   "), 0},
      {Value("abc"), Value("abd"), -1},
      {Value("ab"), Value("ab\t"), 1},    // a tab sorts below the padding blank
      {Value(""), Value("   "), 0},
      {Value("\xE9"), Value("z"), 1},     // Latin-1 bytes compare unsigned
      {Value("10"), Value("9"), -1},      // two texts: as texts
      {Value(10), Value(" 9 "), 1},       // a number and a numeric text: as numbers
      {Value("12.0"), Value(12), 0},
      {Value(12), Value("abc"), -1},      // a number and other text: as texts ("12" < "abc")
      {Value(5), Value("5x"), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.toText() + " vs " + c.b.toText());
    EXPECT_EQ(rt::compare(c.a, c.b), c.order);
    EXPECT_EQ(rt::compare(c.b, c.a), -c.order);
  }
}

TEST(Value, BlankIsZeroOrOnlySpaces) {
  EXPECT_TRUE(Value().isBlank());
  EXPECT_TRUE(Value(0.0).isBlank());
  EXPECT_TRUE(Value("").isBlank());
  EXPECT_TRUE(Value("    ").isBlank());
  EXPECT_FALSE(Value(" x ").isBlank());
  EXPECT_FALSE(Value("0").isBlank());  // a text is blank only when it is spaces
  EXPECT_FALSE(Value(-1).isBlank());
  EXPECT_FALSE(Value(0.001).isBlank());
}

}  // namespace
