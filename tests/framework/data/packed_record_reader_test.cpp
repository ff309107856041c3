/*
 * Checks a reader that walks a byte string of packed records and assigns each item to a bound
 * variable on every Next call. Each test calls Init with a termination mode, binds items in record
 * order with AddItem, hands over the bytes with SetSource, and then calls Next. Next returns 0 for
 * each record read and nonzero once the records end, whether by count, by length, by a terminator
 * record or by running out of source bytes.
 */
#include "framework/data/packed_record_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Reader = PackedRecordReader;

// A reader over records of (16-bit number, length-prefixed text).
struct NumberAndText {
  std::int32_t number = -1;
  char text[40] = {};
  Reader reader;

  // Each record holds an unsigned 16-bit number into number, then a text whose first byte gives
  // its length, into the 40-byte text buffer.
  explicit NumberAndText(std::uint8_t mode) {
    reader.Init(mode);
    reader.AddItem(Reader::UShort, rt::AnyRef(number));
    reader.AddItem(Reader::LengthPrefixed, rt::AnyRef::cstring(text));
  }
  // Rows come out as "number:text" for each Next that returns 0.
  std::vector<std::string> readAll(const std::string& source) {
    reader.SetSource(source);
    std::vector<std::string> rows;
    while (reader.Next() == 0) rows.push_back(std::to_string(number) + ":" + text);
    return rows;
  }
};

// Each int is cast to char so that values above 127 are kept as raw bytes.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

TEST(PackedRecordReader, EachTerminationFindsTheEndOfTheRecords) {
  // Little-endian: 0xD0,0x07 is 0x07D0 = 2000, followed by length 2 and "ok". Then 0xD1,0x07 =
  // 2001 with length 0, giving an empty text.
  const std::string twoRecords = bytes({0xD0, 0x07, 2, 'o', 'k', 0xD1, 0x07, 0});
  struct Case {
    const char* what;
    std::uint8_t mode;
    std::string source;
    std::vector<std::string> rows;
  };
  // Counts come before the records: 1,0 reads as count 1, so only the first record is read. A
  // count of 5 stops at the end of the source after two records. A trailing lone 0x01 cannot form
  // a record and is ignored. In 1,0,9,'a' the length 9 runs past the end, so no row is produced.
  const Case cases[] = {
      {"by length", Reader::ByLength, twoRecords, {"2000:ok", "2001:"}},
      {"16-bit count", Reader::ByCount16, bytes({1, 0}) + twoRecords, {"2000:ok"}},
      {"8-bit count", Reader::ByCount8, bytes({2}) + twoRecords, {"2000:ok", "2001:"}},
      {"8-bit count of zero", Reader::ByCount8, bytes({0}) + twoRecords, {}},
      {"count beyond the source", Reader::ByCount8, bytes({5}) + twoRecords, {"2000:ok", "2001:"}},
      {"record cut short", Reader::ByLength, twoRecords + bytes({0x01}), {"2000:ok", "2001:"}},
      {"length byte past the end", Reader::ByLength, bytes({1, 0, 9, 'a'}), {}},
      {"empty source", Reader::ByLength, "", {}},
  };
  // A fresh reader for each case, so no position or count carries over between cases.
  for (const Case& c : cases) {
    NumberAndText r(c.mode);
    EXPECT_EQ(r.readAll(c.source), c.rows) << c.what;
  }
}

TEST(PackedRecordReader, TerminatorRecordEndsMode4AndResetStartsOver) {
  char name[16] = {};
  std::int32_t value = 0;
  Reader reader;
  reader.Init(Reader::ByTerminator);
  // A record whose first item reads END ends the records, and Next returns 5 on it.
  reader.TERMINATORVALUE = "END";
  reader.AddItem(Reader::ZeroTerminated, rt::AnyRef::cstring(name));
  reader.AddItem(Reader::Long, rt::AnyRef(value));
  reader.SetSource(std::string("one\0", 4) + bytes({0x01, 0x00, 0x02, 0x00}) +
                   std::string("END\0", 4));

  ASSERT_EQ(reader.Next(), 0);
  EXPECT_STREQ(name, "one");
  // Bytes 01 00 02 00 give a low word of 1 and a high word of 2, which is 0x00020001 = 131073.
  EXPECT_EQ(value, 0x00020001) << "low 16 bits first, then high 16 bits";
  EXPECT_EQ(reader.Next(), 5);
  EXPECT_STREQ(name, "one") << "the terminator is not assigned";

  // Reset starts reading over from the first record. After Kill, Next returns 5 straight away.
  reader.Reset();
  EXPECT_EQ(reader.Next(), 0);
  EXPECT_EQ(reader.RECORDPNT, 2);
  reader.Kill();
  EXPECT_EQ(reader.Next(), 5);
}

// Nine bytes are split 1+2+2+4. FF is 255 unsigned; FE FF is 0xFFFE, which is -2 as a signed short
// and 65534 as an unsigned one; FF FF FF FF is -1 as a long.
TEST(PackedRecordReader, SignedAndUnsignedIntegers) {
  std::int32_t b = 0, s = 0, u = 0, l = 0;
  Reader reader;
  reader.Init(Reader::ByLength);
  reader.AddItem(Reader::UByte, rt::AnyRef(b));
  reader.AddItem(Reader::Short, rt::AnyRef(s));
  reader.AddItem(Reader::UShort, rt::AnyRef(u));
  reader.AddItem(Reader::Long, rt::AnyRef(l));
  reader.SetSource(bytes({0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  ASSERT_EQ(reader.Next(), 0);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(u, 65534);
  EXPECT_EQ(l, -1);
}

}  // namespace
