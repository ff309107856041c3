#pragma once
// Reading and writing single values of an INI settings file, for the
// settings manager and anything else that keeps its state in one. Each call
// works on the file as it is on disk now; calls from several threads are
// serialised, and a write replaces the file in one step. A relative file
// name is taken inside the program's data folder.
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// The entry's value (blanks around it removed), or nothing when the file, the
// section or the entry is missing or the file cannot be read. Section and
// entry names are compared without case.
std::optional<std::string> findIniValue(const std::string& file, std::string_view section,
                                        std::string_view entry);

// The entry's value as findIniValue finds it, or the default.
std::string getIniValue(const std::string& file, std::string_view section, std::string_view entry,
                        std::string_view defaultValue);

// Sets the entry, creating the file, the section or the entry as needed and
// leaving every other byte of the file as it was. False when the file could
// not be read or written (nothing is changed then) or when a name or value
// cannot be stored (a line break, "]" in a section name, "=" in an entry name,
// an empty entry name).
bool putIniValue(const std::string& file, std::string_view section, std::string_view entry,
                 std::string_view value);

}  // namespace rt
