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

}  // namespace rt
