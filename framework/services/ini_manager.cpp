#include "framework/services/ini_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/core/fixed_text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/settings/ini_file.h"

namespace {

constexpr std::size_t FileNameCapacity = 259;

std::string cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, capacity));
}

rt::QueueKey sectorKey() { return {{0, true}, {1, true}, {2, true}}; }

// A list's row holds its fields separated by ",". A field's own "," is
// written "\," and its "\" as "\\", so that any field comes back as stored.
// Rows written before fields were escaped read as they always did: a
// backslash before anything else is an ordinary character, so only a field
// that held "\\" or "\," reads differently, and such a field either held a
// comma, which the old rows cut it at, or two backslashes in a row.
constexpr char Separator = ',';
constexpr char Escape = '\\';

std::string escapeField(std::string_view field) {
  std::string out;
  for (char c : field) {
    if (c == Separator || c == Escape) out += Escape;
    out += c;
  }
  return out;
}

bool escapes(std::string_view row, std::size_t at) {
  return row[at] == Escape && at + 1 < row.size() && (row[at + 1] == Separator || row[at + 1] == Escape);
}

// The n-th field (from 1) of a row. Past the last field the count starts over
// at the first one, as it always has for rows with fewer fields than asked.
std::string rowField(std::string_view row, int n) {
  std::vector<std::size_t> separators;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (escapes(row, i)) ++i;
    else if (row[i] == Separator) separators.push_back(i);
  }
  auto nextSeparator = [&](std::size_t from) {
    const auto it = std::lower_bound(separators.begin(), separators.end(), from);
    return it == separators.end() ? std::string_view::npos : *it;
  };
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t comma = nextSeparator(start);
    start = comma == std::string_view::npos ? 0 : comma + 1;
  }
  const std::string_view field = row.substr(start, nextSeparator(start) - start);
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (escapes(field, i)) ++i;
    out += field[i];
  }
  return out;
}

}  // namespace

rt::RecordDescription IniManager::SectorDescription() {
  rt::RecordDescription d;
  d.name = "SectorQueue";
  d.size = 300;
  d.fields = {{"FAMILY", "", rt::FieldType::CString, 0, 100, ""},
              {"ITEM", "", rt::FieldType::CString, 100, 100, ""},
              {"TYPE", "", rt::FieldType::CString, 200, 100, ""}};
  return d;
}

void IniManager::Initialise(std::string_view fileName) {
  FILENAME = cut(fileName, FileNameCapacity);
  SECTORS = std::make_unique<rt::Queue>(SectorDescription());
  BeforeLoad();
  FetchList(SectorSection, SectorEntry, *SECTORS, SECTORS->field(0), SECTORS->field(1),
            SECTORS->field(2));
}

void IniManager::Release() {
  if (!SECTORS) return;
  UpdateList(SectorSection, SectorEntry, *SECTORS, SECTORS->field(0), SECTORS->field(1),
             SECTORS->field(2));
  SECTORS.reset();
}

std::string IniManager::FetchValue(std::string_view section, std::string_view entry) const {
  return cut(rt::getIniValue(FILENAME, section, entry, Unknown), ValueCapacity);
}

std::string IniManager::FetchField(std::string_view section, std::string_view entry, int n) const {
  return rowField(FetchValue(section, entry), n);
}

void IniManager::PutValue(std::string_view section, std::string_view entry, std::string_view value) {
  rt::putIniValue(FILENAME, section, entry, value);
}

void IniManager::FetchList(std::string_view section, std::string_view name, rt::Queue& list,
                           const rt::AnyRef& field1, const rt::AnyRef& field2,
                           const rt::AnyRef& field3) const {
  // The count is believed only as far as the rows exist: a count that says
  // more than the file holds would otherwise invent rows, which the next
  // UpdateList writes back for good.
  const std::int64_t rows = rt::Value(FetchValue(section, name)).toInteger();
  for (std::int64_t i = 1; i <= rows; ++i) {
    const auto found = rt::findIniValue(FILENAME, section, std::string(name) + "_" + std::to_string(i));
    if (!found) break;
    // A row is read as long as it may have been written, so that a field
    // whose escapes lengthened it comes back whole.
    const std::string row = cut(*found, RowCapacity);
    field1.set(rowField(row, 1));
    if (field2.bound()) field2.set(rowField(row, 2));
    if (field3.bound()) field3.set(rowField(row, 3));
    list.add();
  }
}

void IniManager::UpdateList(std::string_view section, std::string_view name, rt::Queue& list,
                            const rt::AnyRef& field1, const rt::AnyRef& field2,
                            const rt::AnyRef& field3) {
  PutValue(section, name, std::to_string(list.count()));
  for (std::size_t i = 1; i <= list.count(); ++i) {
    list.get(i);
    std::string row = escapeField(rt::rtrim(field1.get().toText()));
    if (field2.bound()) row += Separator + escapeField(rt::rtrim(field2.get().toText()));
    if (field3.bound()) row += Separator + escapeField(rt::rtrim(field3.get().toText()));
    PutValue(section, std::string(name) + "_" + std::to_string(i), cut(row, RowCapacity));
  }
}

std::string IniManager::SectorName(std::string_view family, std::string_view item,
                                   std::string_view type) {
  return std::string(family) + "$" + std::string(item) + "$$" + std::string(type);
}

// Puts the sector's three parts into the sector list's buffer.
void IniManager::SplitSector(std::string_view sectorName) {
  // "$$" is searched first: the single "$" that ends the family is the first
  // "$" of the name, which may well be the start of the "$$" itself.
  const std::size_t single = sectorName.find('$');
  const std::size_t twin = sectorName.find("$$");
  std::string_view family = sectorName.substr(0, single);
  std::string_view item, type;
  if (single != std::string_view::npos && twin != std::string_view::npos && twin >= single) {
    item = twin > single ? sectorName.substr(single + 1, twin - single - 1) : std::string_view{};
    type = sectorName.substr(twin + 2);
  } else if (single != std::string_view::npos) {
    item = sectorName.substr(single + 1);
  }
  SECTORS->field(0).set(cut(family, PartCapacity));
  SECTORS->field(1).set(cut(item, PartCapacity));
  SECTORS->field(2).set(cut(type, PartCapacity));
}

void IniManager::AddSector(std::string_view sectorName) {
  if (!SECTORS) return;
  SplitSector(sectorName);
  SECTORS->get(sectorKey());
  if (rt::errorCode() == 0) return;  // already known
  SECTORS->add(sectorKey());
}

void IniManager::DeleteSector(std::string_view sectorName) {
  if (!SECTORS) return;
  SplitSector(sectorName);
  SECTORS->get(sectorKey());
  if (rt::errorCode() == 0) SECTORS->remove();
}

void IniManager::GetSectors(std::string_view family, std::string_view item, std::string_view type,
                            rt::Queue& result) const {
  result.free();
  if (!SECTORS) return;
  auto matches = [](const rt::AnyRef& field, std::string_view criterion) {
    return criterion.empty() || field.compare(rt::Value(criterion)) == 0;
  };
  for (std::size_t i = 1; i <= SECTORS->count(); ++i) {
    SECTORS->get(i);
    if (!matches(SECTORS->field(0), family) || !matches(SECTORS->field(1), item) ||
        !matches(SECTORS->field(2), type))
      continue;
    std::copy(SECTORS->buffer().begin(), SECTORS->buffer().end(), result.buffer().begin());
    result.add();
  }
}
