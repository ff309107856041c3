// Record fields to database values and back, and the one-byte character
// set at the database boundary.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/data/sql_value.h"

namespace rt {
namespace {

// Only the type and size are set; every other member of the description keeps its default.
FieldDescription field(FieldType type, std::size_t size) {
  FieldDescription f;
  f.type = type;
  f.size = size;
  return f;
}

TEST(SqlValue, FieldsRoundTripAndTextsAreCut) {
  struct Case {
    FieldType type;
    std::size_t size;
    SqlValue in, out;
  };
  const Case cases[] = {
      {FieldType::Long, 4, SqlValue::ofInteger(-123456), SqlValue::ofInteger(-123456)},
      {FieldType::Short, 2, SqlValue::ofInteger(70000), SqlValue::ofInteger(4464)},  // wraps to the width
      {FieldType::Byte, 1, SqlValue::ofInteger(255), SqlValue::ofInteger(255)},
      {FieldType::SByte, 1, SqlValue::ofInteger(-5), SqlValue::ofInteger(-5)},
      {FieldType::ULong, 4, SqlValue::ofInteger(4000000000), SqlValue::ofInteger(4000000000)},
      {FieldType::Real, 8, SqlValue::ofReal(2.5), SqlValue::ofReal(2.5)},
      {FieldType::Long, 4, SqlValue::ofReal(7.9), SqlValue::ofInteger(7)},
      {FieldType::Long, 4, SqlValue::ofText(" 12 "), SqlValue::ofInteger(12)},
      {FieldType::String, 5, SqlValue::ofText("abcdefg"), SqlValue::ofText("abcde")},
      {FieldType::String, 5, SqlValue::ofText("ab  "), SqlValue::ofText("ab")},
      {FieldType::CString, 5, SqlValue::ofText("abcdefg"), SqlValue::ofText("abcd")},
      {FieldType::PString, 5, SqlValue::ofText("abcdefg"), SqlValue::ofText("abcd")},
      {FieldType::String, 5, SqlValue::null(), SqlValue::ofText("")},
      {FieldType::CString, 8, SqlValue::ofInteger(42), SqlValue::ofText("42")},
  };
  for (const auto& c : cases) {
    std::byte buffer[16];
    // The 0x5A fill makes any byte written past the field visible; every case's size is at most 8,
    // inside the 16-byte buffer.
    std::memset(buffer, 0x5A, sizeof buffer);
    FieldDescription f = field(c.type, c.size);
    writeField(buffer, f, c.in);
    EXPECT_EQ(readField(buffer, f), c.out) << static_cast<int>(c.type) << " " << c.in.asText();
    // This checks only the first byte after the field.
    EXPECT_EQ(buffer[c.size], std::byte{0x5A}) << "wrote past the field";
  }
}

}  // namespace
}  // namespace rt
