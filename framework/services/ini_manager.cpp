#include "framework/services/ini_manager.h"

#include <algorithm>
#include <string>

#include "runtime/core/fixed_text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/settings/ini_file.h"

namespace {

constexpr std::size_t FileNameCapacity = 259;

std::string cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, capacity));
}

rt::QueueKey sectorKey() { return {{0, true}, {1, true}, {2, true}}; }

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
  const std::string v = FetchValue(section, entry);
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    const std::size_t comma = v.find(',', start);
    // Past the last field the count starts over at the first one.
    start = comma == std::string::npos ? 0 : comma + 1;
  }
  const std::size_t end = v.find(',', start);
  return v.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void IniManager::PutValue(std::string_view section, std::string_view entry, std::string_view value) {
  rt::putIniValue(FILENAME, section, entry, value);
}

void IniManager::FetchList(std::string_view section, std::string_view name, rt::Queue& list,
                           const rt::AnyRef& field1, const rt::AnyRef& field2,
                           const rt::AnyRef& field3) const {
  const std::int64_t rows = rt::Value(FetchValue(section, name)).toInteger();
  for (std::int64_t i = 1; i <= rows; ++i) {
    const std::string entry = std::string(name) + "_" + std::to_string(i);
    field1.set(FetchField(section, entry, 1));
    if (field2.bound()) field2.set(FetchField(section, entry, 2));
    if (field3.bound()) field3.set(FetchField(section, entry, 3));
    list.add();
  }
}

void IniManager::UpdateList(std::string_view section, std::string_view name, rt::Queue& list,
                            const rt::AnyRef& field1, const rt::AnyRef& field2,
                            const rt::AnyRef& field3) {
  PutValue(section, name, std::to_string(list.count()));
  for (std::size_t i = 1; i <= list.count(); ++i) {
    list.get(i);
    std::string row(rt::rtrim(field1.get().toText()));
    if (field2.bound()) row += "," + std::string(rt::rtrim(field2.get().toText()));
    if (field3.bound()) row += "," + std::string(rt::rtrim(field3.get().toText()));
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
