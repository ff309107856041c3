#pragma once
// The program's own folders and files are private to the user who runs it:
// they hold that user's records and settings, and a home folder that others
// may enter must not let them read those. A folder the program makes is
// 0700 and a file it makes 0600, whatever the umask; a folder or file that
// already exists is left as it is.
#include <string>

namespace rt {

// Makes the folder, and every missing folder above it, private. True when
// the folder exists afterwards.
[[nodiscard]] bool makePrivateFolder(const std::string& path);

// Makes an empty private file where none exists. True when the file exists
// afterwards, made now or before.
[[nodiscard]] bool makePrivateFile(const std::string& path);

// The permissions every file the program makes gets.
inline constexpr unsigned PrivateFileMode = 0600;

}  // namespace rt
