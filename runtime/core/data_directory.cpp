#include "runtime/core/data_directory.h"

#include <cstdlib>

namespace rt {
namespace {
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}
}  // namespace

std::string dataDirectory() {
  std::string dir = env("TARSK_DATA_DIR");
  if (!dir.empty()) return dir;
  std::string xdg = env("XDG_DATA_HOME");
  if (!xdg.empty()) return xdg + "/tarsk";
  std::string home = env("HOME");
  return (home.empty() ? std::string(".") : home) + "/.local/share/tarsk";
}

std::string dataFilePath(std::string_view name) {
  if (!name.empty() && name.front() == '/') return std::string(name);
  return dataDirectory() + "/" + std::string(name);
}

}  // namespace rt
