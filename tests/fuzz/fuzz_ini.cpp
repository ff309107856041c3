// Settings files as users leave them: any text is kept byte for byte, and a
// value that setValue accepts reads back as set (without blanks around it,
// as every value reads). The input is the file; its first line also gives the
// section, entry and value to set, separated by tabs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/settings/ini_text.h"

namespace {

std::string_view field(std::string_view& rest) {
  const std::size_t tab = rest.find('\t');
  const std::string_view head = rest.substr(0, tab);
  rest = tab == std::string_view::npos ? std::string_view{} : rest.substr(tab + 1);
  return head;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  rt::IniText ini(input);
  if (ini.text() != input) std::abort();

  std::string_view rest = input.substr(0, input.find_first_of("\r\n"));
  const std::string_view section = field(rest);
  const std::string_view entry = field(rest);
  const std::string_view value = field(rest);
  const auto before = ini.value(section, entry);
  if (before && *before != trimmed(*before)) std::abort();
  if (!ini.setValue(section, entry, value)) return 0;
  const auto after = ini.value(section, entry);
  if (!after || *after != trimmed(value)) std::abort();
  // The new text is itself a settings file that keeps the value.
  if (rt::IniText(ini.text()).value(section, entry) != after) std::abort();
  return 0;
}
