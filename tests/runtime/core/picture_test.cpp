#include "runtime/core/picture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
using rt::Picture;
using rt::Value;

constexpr std::int64_t kDay1800_12_31 = 4;
constexpr std::int64_t kDay1900_01_01 = 36164;  // 4 + 1 + 99 * 365 + 24 leap days
constexpr std::int64_t kDay2000_01_01 = 72688;  // + 100 * 365 + 24 leap days (1900 is not one)
constexpr std::int64_t kDay2024_02_29 = 81513;  // + 24 * 365 + 6 leap days + 31 + 28
constexpr std::int64_t kTime13_05_07 = (13 * 3600 + 5 * 60 + 7) * 100 + 1;
constexpr std::int64_t kTime13_05 = (13 * 3600 + 5 * 60) * 100 + 1;

Picture picture(const char* text) {
  auto p = Picture::parse(text);
  EXPECT_TRUE(p.has_value()) << text;
  return p.value_or(*Picture::parse("@s1"));
}

TEST(Picture, FormatsForDisplay) {
  struct Case {
    const char* picture;
    Value value;
    const char* shown;
    bool roundTrips;  // de-formatting what is shown gives the value back
  };
  const Case cases[] = {
      {"@n-14", 1234, "         1,234", true},
      {"@n-14", -1234567, "    -1,234,567", true},
      {"@n-14", 0, "             0", true},
      {"@n-14", "42", "            42", true},
      {"@N-14", 7, "             7", true},
      {"n-14", 7, "             7", true},
      {"@n10.2", 1234.5, "  1,234.50", true},
      {"@n10.2", 12, "     12.00", true},
      {"@n10,.2", 0.5, "      0.50", true},
      {"@n10_", 1234567, "   1234567", true},
      {"@n3", 12345, "###", false},
      {"@n-4", -1234, "####", false},
      {"@n010", 42, "0000000042", true},
      {"@n-08", -42, "-0000042", true},
      {"@n10b", 0, "          ", true},
      {"@n10b", 3, "         3", true},
      {"@n$10.2", 5.5, "     $5.50", true},
      {"@n10-", -5, "        5-", true},
      {"@n10-", 5, "        5 ", true},
      {"@n*8", 42, "******42", true},
      {"@n", 1234567, "1,234,567", true},
      {"@n5", 2.5, "    3", false},    // rounds half away from zero
      {"@n-5", -2.5, "   -3", false},
      {"@n5", -0.4, "    0", false},   // never "-0"
      {"@n5", -7, "   -7", false},     // no sign in the picture, but the minus is never hidden
      {"@s5", "abcdefg", "abcde", false},
      {"@s10", 12, "12", true},
      {"@s10", "Anne", "Anne", true},
      {"@d2", kDay1800_12_31, "12/31/1800", true},
      {"@d1", kDay2000_01_01, "01/01/00", true},
      {"@d2", kDay1900_01_01, "01/01/1900", true},
      {"@d3", kDay2000_01_01, "Jan 1, 2000", true},
      {"@d4", kDay2024_02_29, "February 29, 2024", true},
      {"@d5", kDay2024_02_29, "29/02/24", true},
      {"@d6", kDay2024_02_29, "29/02/2024", true},
      {"@d2", 0, "", true},
      {"@d2", 9999999999LL, "##########", false},  // beyond the year 9999
      {"@t1", kTime13_05, "13:05", true},
      {"@t2", kTime13_05, "1305", true},
      {"@t3", kTime13_05, " 1:05PM", true},
      {"@t3", 1, "12:00AM", true},
      {"@t4", kTime13_05_07, "13:05:07", true},
      {"@t1", 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " of " + c.value.toText());
    const Picture p = picture(c.picture);
    EXPECT_EQ(p.format(c.value), c.shown);
    if (c.roundTrips) {
      auto back = p.deformat(c.shown);
      ASSERT_TRUE(back.has_value());
      EXPECT_EQ(rt::compare(*back, c.value), 0) << back->toText();
    }
  }
}

TEST(Picture, DeformatsWhatWasTypedOrRefusesIt) {
  struct Case {
    const char* picture;
    const char* typed;
    std::optional<Value> value;  // nullopt: refused
  };
  const Case cases[] = {
      {"@n-14", "1,234", 1234},
      {"@n-14", " -12 ", -12},
      {"@n-14", "12-", -12},
      {"@n-14", "", 0},
      {"@n-14", "+5", 5},
      {"@n-14", "12.00", 12},
      {"@n-14", "1.5", std::nullopt},                 // more decimals than the picture
      {"@n-14", "abc", std::nullopt},
      {"@n-14", "12a", std::nullopt},
      {"@n-14", "--1", std::nullopt},
      {"@n-14", "9999999999", 9999999999LL},
      {"@n-14", "99999999999", 99999999999LL},        // "99,999,999,999": exactly 14 wide
      {"@n-14", "999999999999", std::nullopt},        // 15 wide
      {"@n-14", "99999999999999999999", std::nullopt},
      {"@n14", "-5", std::nullopt},                   // negative without a sign in the picture
      {"@n14", "-0", 0},
      {"@n10.2", "1,234.5", 1234.5},
      {"@n10.2", "0.125", std::nullopt},
      {"@n10.2", "1.2.3", std::nullopt},
      {"@n10.2", ".5", 0.5},
      {"@n$10.2", "$5.50", 5.5},
      {"@s10", "abcdefghij", "abcdefghij"},
      {"@s10", "abcdefghijk", std::nullopt},
      {"@s10", "abc   ", "abc"},
      {"@s10", "", ""},
      {"@d2", "12/31/1800", kDay1800_12_31},
      {"@d2", "12/27/1800", std::nullopt},            // before day 1
      {"@d2", "2/29/2024", kDay2024_02_29},
      {"@d2", "2/29/2023", std::nullopt},
      {"@d2", "13/01/2000", std::nullopt},
      {"@d2", "01012000", kDay2000_01_01},
      {"@d2", "1-1-2000", kDay2000_01_01},
      {"@d2", "/01012000", kDay2000_01_01},
      {"@d1", "//203199", std::nullopt},              // month 20, not a stray "//" read as a number
      {"@d1", "01/01/00", kDay2000_01_01},
      {"@d1", "1/1/99", kDay2000_01_01 - 365},
      {"@d6", "31/12/1800", kDay1800_12_31},
      {"@d3", "jan 1, 2000", kDay2000_01_01},
      {"@d4", "January 1 2000", kDay2000_01_01},
      {"@d4", "Smarch 1 2000", std::nullopt},
      {"@d2", "", 0},
      {"@d2", "1/2", std::nullopt},
      {"@t1", "13:05", kTime13_05},
      {"@t1", "1:05pm", kTime13_05},
      {"@t1", "1305", kTime13_05},
      {"@t1", "12:00am", 1},
      {"@t4", "13:05:07", kTime13_05_07},
      {"@t1", "24:00", std::nullopt},
      {"@t1", "13:60", std::nullopt},
      {"@t1", "13:pm", std::nullopt},
      {"@t1", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picture) + " <- \"" + c.typed + "\"");
    auto got = picture(c.picture).deformat(c.typed);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << (got ? got->toText() : "refused");
    if (got) {
      EXPECT_EQ(rt::compare(*got, *c.value), 0) << got->toText();
    }
  }
}

TEST(Picture, ParsesOnlyPicturesItKnows) {
  for (const char* bad : {"", "@", "@x5", "@n10.2z", "@n1-0", "@d9", "@t0", "@s1a", "@n999"})
    EXPECT_FALSE(Picture::parse(bad).has_value()) << bad;

  struct Case {
    const char* text;
    Picture::Kind kind;
    std::size_t width;
  };
  const Case good[] = {{"@s10", Picture::Kind::String, 10}, {"S10", Picture::Kind::String, 10},
                       {"@n-14", Picture::Kind::Number, 14}, {"@n10.2", Picture::Kind::Number, 10},
                       {"@d2", Picture::Kind::Date, 10},    {"@t4", Picture::Kind::Time, 8}};
  for (const auto& c : good) {
    auto p = Picture::parse(c.text);
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->kind(), c.kind) << c.text;
    EXPECT_EQ(p->width(), c.width) << c.text;
  }
}

TEST(Picture, DayNumbersCountFromTheEndOf1800) {
  EXPECT_EQ(rt::dayNumber(1800, 12, 28), 1);
  EXPECT_EQ(rt::dayNumber(1800, 12, 27), 0);
  EXPECT_EQ(rt::dayNumber(2000, 1, 1), kDay2000_01_01);
  EXPECT_EQ(rt::dayNumber(2023, 2, 29), 0);
  EXPECT_EQ(rt::dayNumber(2024, 13, 1), 0);
  EXPECT_EQ(rt::civilDate(0).year, 0);
  EXPECT_EQ(rt::civilDate(INT64_MAX).year, 0);
  for (std::int64_t day : {std::int64_t{1}, kDay1900_01_01, kDay2024_02_29, std::int64_t{2958464}}) {
    const rt::CivilDate d = rt::civilDate(day);
    EXPECT_EQ(rt::dayNumber(d.year, d.month, d.day), day);
  }
}

}  // namespace
