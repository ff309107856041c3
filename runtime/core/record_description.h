#pragma once
// Describes a record buffer byte by byte: which field lies where, with which
// type, which SQL column stores it and how it is shown. Shared by the value
// layer (typed references into records) and the data layer (drivers).
#include <cstddef>
#include <string>
#include <vector>

namespace rt {

enum class FieldType {
  Byte,     // unsigned 8-bit
  Short,    // signed 16-bit, little-endian
  UShort,   // unsigned 16-bit
  Long,     // signed 32-bit
  ULong,    // unsigned 32-bit
  SReal,    // 4-byte float
  Real,     // 8-byte double
  String,   // fixed length, blank-padded, no terminator
  CString,  // zero-terminated within its size (size-1 characters at most)
  PString,  // length byte, then the characters
  Date,     // signed 32-bit day number
  Time,     // signed 32-bit centiseconds since midnight, plus one
  SByte,    // signed 8-bit
};

struct FieldDescription {
  std::string label;    // name used in filter and order texts, e.g. "FIL:PARNAME"
  std::string column;   // SQL column, e.g. "ParName"
  FieldType type = FieldType::Long;
  std::size_t offset = 0;
  std::size_t size = 0;
  std::string picture;  // e.g. "@s10", "@n-14"
  // Text fields: the most characters the field holds, of any script; 0 = as
  // many as its bytes hold.
  std::size_t characters = 0;
};

struct RecordDescription {
  std::string name;     // e.g. "FILE_Parent"
  std::size_t size = 0; // bytes of the whole buffer
  std::vector<FieldDescription> fields;

  // Field by label, compared without regard to case; nullptr if absent.
  const FieldDescription* find(std::string_view label) const;
  // 0-based index of the field, or -1.
  int indexOf(std::string_view label) const;
};

// Bytes a numeric type occupies; 0 for the text types.
std::size_t numericWidth(FieldType type);
bool isTextType(FieldType type);
// The bytes a text field of this type needs for `characters` characters of
// up to four bytes each, with a CString's terminator or a PString's length
// byte.
std::size_t textBytesFor(FieldType type, std::size_t characters);

// A text field of `characters` characters, and a number field; layOutRecord
// gives them their places.
FieldDescription textField(std::string label, std::string column, FieldType type, std::size_t characters,
                           std::string picture = {});
FieldDescription numberField(std::string label, std::string column, FieldType type, std::string picture = {});
// A record of these fields one after another, each where the one before
// ends, as large as they are together.
RecordDescription layOutRecord(std::string name, std::vector<FieldDescription> fields);

}  // namespace rt
