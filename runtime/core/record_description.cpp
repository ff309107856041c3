/*
 * Implements label lookup and the layout of record descriptions. Lookup scans the fields in order
 * and compares labels through equalsNoCase, so the first case-insensitive match wins. textField
 * and numberField size a field from its type, leaving its offset at 0. layOutRecord then places
 * the fields one after another and sums their sizes.
 */
#include "runtime/core/record_description.h"

#include <algorithm>
#include <cctype>

#include "runtime/core/text.h"

namespace rt {
namespace {
bool sameLabel(std::string_view a, std::string_view b) { return equalsNoCase(a, b); }
}  // namespace

const FieldDescription* RecordDescription::find(std::string_view label) const {
  int i = indexOf(label);
  return i < 0 ? nullptr : &fields[static_cast<std::size_t>(i)];
}

int RecordDescription::indexOf(std::string_view label) const {
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (sameLabel(fields[i].label, label)) return static_cast<int>(i);
  return -1;
}

std::size_t numericWidth(FieldType type) {
  switch (type) {
    case FieldType::Byte:
    case FieldType::SByte: return 1;
    case FieldType::Short:
    case FieldType::UShort: return 2;
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::SReal:
    case FieldType::Date:
    case FieldType::Time: return 4;
    case FieldType::Real: return 8;
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: return 0;
  }
  // Reached only for a value outside the enumerators, which then counts as text.
  return 0;
}

bool isTextType(FieldType type) { return numericWidth(type) == 0; }

std::size_t textBytesFor(FieldType type, std::size_t characters) {
  // Ten characters take 40 bytes as a String and 41 as a CString or PString.
  return 4 * characters + (type == FieldType::String ? 0 : 1);
}

FieldDescription textField(std::string label, std::string column, FieldType type, std::size_t characters,
                           std::string picture) {
  // The offset stays 0 until layOutRecord sets it.
  FieldDescription f{std::move(label), std::move(column), type, 0, textBytesFor(type, characters), std::move(picture)};
  f.characters = characters;
  return f;
}

FieldDescription numberField(std::string label, std::string column, FieldType type, std::string picture) {
  return FieldDescription{std::move(label), std::move(column), type, 0, numericWidth(type), std::move(picture)};
}

RecordDescription layOutRecord(std::string name, std::vector<FieldDescription> fields) {
  RecordDescription record{std::move(name), 0, std::move(fields)};
  for (FieldDescription& f : record.fields) {
    // For fields of 4, 41 and 2 bytes, the offsets are 0, 4 and 45, and the size is 47.
    f.offset = record.size;
    record.size += f.size;
  }
  return record;
}

}  // namespace rt
