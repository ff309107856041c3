#pragma once
// Whole-file reads and crash-safe whole-file writes: a write goes to a
// temporary file beside the target, reaches the disk, and then replaces the
// target in one rename, so readers see either the old file or the new one.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The file's bytes; an empty text when it does not exist; nothing when it
// exists but cannot be read (so that a caller never mistakes it for empty).
std::optional<std::string> readWholeFile(const std::string& path);

// Replaces the file's contents, keeping its permissions (a new file is
// private: 0600, whatever the umask). A symbolic link is followed, not
// replaced. False when anything failed; the old file is then untouched.
bool writeWholeFile(const std::string& path, std::string_view contents);

}  // namespace rt
