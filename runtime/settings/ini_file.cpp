#include "runtime/settings/ini_file.h"

#include <filesystem>
#include <mutex>

#include "runtime/core/data_directory.h"
#include "runtime/core/private_files.h"

#include "runtime/settings/atomic_file.h"
#include "runtime/settings/ini_text.h"

namespace rt {
namespace {

// One lock for every settings file: a read-modify-write must not interleave
// with another thread's, or one of the two changes would be lost.
std::mutex& iniMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::optional<std::string> findIniValue(const std::string& file, std::string_view section,
                                        std::string_view entry) {
  std::lock_guard lock(iniMutex());
  const auto contents = readWholeFile(dataFilePath(file));
  if (!contents) return std::nullopt;
  return IniText(*contents).value(section, entry);
}

std::string getIniValue(const std::string& file, std::string_view section, std::string_view entry,
                        std::string_view defaultValue) {
  auto value = findIniValue(file, section, entry);
  return value ? std::move(*value) : std::string(defaultValue);
}

bool putIniValue(const std::string& file, std::string_view section, std::string_view entry,
                 std::string_view value) {
  std::lock_guard lock(iniMutex());
  const std::string path = dataFilePath(file);
  const auto contents = readWholeFile(path);
  if (!contents) return false;
  IniText text(*contents);
  if (!text.setValue(section, entry, value)) return false;
  const std::string updated = text.text();
  if (updated == *contents) return true;
  // A folder that cannot be made fails the write below.
  (void)makePrivateFolder(std::filesystem::path(path).parent_path().string());
  return writeWholeFile(path, updated);
}

}  // namespace rt
