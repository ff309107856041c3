#pragma once
// The program's icon (desktop/icons): one drawing, rendered in the sizes the
// desktop asks for, and the desktop entry that starts the program.
#include <string>
#include <vector>

inline constexpr const char* DesktopEntryName = "local.tarsk.Tarsk";

// The icon's images in `folder`, smallest first.
std::vector<std::string> ProgramIconFiles(const std::string& folder);
