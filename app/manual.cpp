/*
 * Returns the first regular file of two candidates: the installed manual beside the executable,
 * skipped when /proc/self/exe can't be read, then the source tree's copy.
 */
#include "app/manual.h"

#include <filesystem>
#include <system_error>

std::string ManualPath() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  fs::path candidates[] = {
      error ? fs::path() : program.parent_path().parent_path() / "share" / "tarsk" / "manual.md",
      fs::path(TARSK_SOURCE_DIR) / "docs" / "manual.md",
  };
  for (const fs::path& candidate : candidates)
    if (!candidate.empty() && fs::is_regular_file(candidate, error)) return candidate.string();
  return {};
}
