#pragma once
// Keeps small pieces of user data in one INI settings file: single values,
// whole lists stored as a counted series of entries, and the directory of
// "sectors" (family, item, type) that callers register for the lists they
// store, so that they can later ask which lists exist.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/any_ref.h"
#include "runtime/core/queue.h"

namespace rt {
class Window;
}

class IniManager {
 public:
  static constexpr std::string_view Unknown = "---Unknown---";
  static constexpr std::string_view SectorSection = "__Dont_Touch_Me__";
  static constexpr std::string_view SectorEntry = "Sectors";
  static constexpr std::size_t ValueCapacity = 999;   // longest value read
  static constexpr std::size_t RowCapacity = 4999;    // longest list row written
  static constexpr std::size_t PartCapacity = 99;     // longest sector part

  IniManager() = default;
  IniManager(const IniManager&) = delete;
  IniManager& operator=(const IniManager&) = delete;
  virtual ~IniManager() = default;

  // Override points, in slot order.
  virtual void BeforeLoad() {}
  virtual void BeforeRelease() {}

  void Initialise(std::string_view fileName);
  // Writes the sector list back to the file.
  void Release();

  std::string FetchValue(std::string_view section, std::string_view entry) const;
  // The n-th comma-separated field (from 1) of the entry's value, read as a
  // list's row: with a field's own commas and backslashes as UpdateList
  // escaped them.
  std::string FetchField(std::string_view section, std::string_view entry, int n) const;
  void PutValue(std::string_view section, std::string_view entry, std::string_view value);

  // Appends the stored rows to `list`; the references name fields of the
  // list's buffer, the second and third may be unbound. The stored count is
  // read only as far as its rows exist in the file. Any field text comes back
  // as UpdateList stored it, commas included.
  void FetchList(std::string_view section, std::string_view name, rt::Queue& list,
                 const rt::AnyRef& field1, const rt::AnyRef& field2 = {},
                 const rt::AnyRef& field3 = {}) const;
  void UpdateList(std::string_view section, std::string_view name, rt::Queue& list,
                  const rt::AnyRef& field1, const rt::AnyRef& field2 = {},
                  const rt::AnyRef& field3 = {});

  static std::string SectorName(std::string_view family, std::string_view item, std::string_view type);
  void AddSector(std::string_view sectorName);
  // Forgets the sector; a name not in the list is ignored.
  void DeleteSector(std::string_view sectorName);
  // Empties `result` (a queue laid out like the sector list) and copies into
  // it every sector that matches; an empty criterion matches everything.
  void GetSectors(std::string_view family, std::string_view item, std::string_view type,
                  rt::Queue& result) const;

  // A window's place, kept in the procedure's section: where and how large
  // it was left (its normal place when it was maximised, and whether it
  // was) and each list's column widths. Fetch, after the window opened,
  // gives it back what Update stored when it last closed; entries that are
  // missing or not numbers leave the window as it is. The window model
  // keeps the size within the window's limits and the place on today's
  // screens.
  void Fetch(std::string_view procedure, rt::Window& window) const;
  void Update(std::string_view procedure, const rt::Window& window);

  // The layout of the sector list: three 100-byte C strings.
  static rt::RecordDescription SectorDescription();

  std::string FILENAME;
  std::unique_ptr<rt::Queue> SECTORS;  // exists between Initialise and Release

 private:
  void SplitSector(std::string_view sectorName);
};
