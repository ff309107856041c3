#pragma once
// The program's data folder: where its embedded database and its settings
// file live unless the program names an absolute path.
#include <string>
#include <string_view>

namespace rt {

// TARSK_DATA_DIR, else $XDG_DATA_HOME/tarsk, else ~/.local/share/tarsk.
std::string dataDirectory();

// A file name as the program gives it: absolute names stay as they are,
// relative ones are taken inside the data folder.
std::string dataFilePath(std::string_view name);

}  // namespace rt
