#pragma once
// A value crossing the database boundary, and its conversion to and from the
// fields of a record buffer. Texts are UTF-8 here as in the record buffers,
// and cross to the databases as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/record_description.h"

namespace rt {

struct SqlValue {
  enum class Kind { Null, Integer, Real, Text };
  Kind kind = Kind::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;

  static SqlValue null() { return {}; }
  static SqlValue ofInteger(std::int64_t v) { SqlValue s; s.kind = Kind::Integer; s.integer = v; return s; }
  static SqlValue ofReal(double v) { SqlValue s; s.kind = Kind::Real; s.real = v; return s; }
  static SqlValue ofText(std::string v) { SqlValue s; s.kind = Kind::Text; s.text = std::move(v); return s; }

  bool isNull() const { return kind == Kind::Null; }
  bool isNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
  bool isText() const { return kind == Kind::Text; }
  double asReal() const;
  std::int64_t asInteger() const;
  std::string asText() const;  // numbers without needless zeros

  bool operator==(const SqlValue& other) const;  // same kind and same value

  // In-place stores for readers that reuse their values: a text keeps its
  // storage whatever the kind, so a warm row allocates nothing.
  void setNull() { kind = Kind::Null; text.clear(); }
  void setInteger(std::int64_t v) { kind = Kind::Integer; integer = v; text.clear(); }
  void setReal(double v) { kind = Kind::Real; real = v; text.clear(); }
  std::string& setText() { kind = Kind::Text; text.clear(); return text; }
};

using SqlRow = std::vector<SqlValue>;

bool isTextField(FieldType type);

// The value of a field: texts without their trailing blanks (a zero byte ends
// every kind of text), numbers as integers or reals.
SqlValue readField(const std::byte* buffer, const FieldDescription& field);
// Stores a value into a field with the 4GL's conversions; texts are cut to
// the field, a null value clears the field.
void writeField(std::byte* buffer, const FieldDescription& field, const SqlValue& value);

// The number a text spells (blanks around it ignored), if it spells one.
bool parseNumberText(const std::string& text, SqlValue& number);


}  // namespace rt
