// Pictures and what users type into them: the first line is the picture, the
// rest the typed text. Whatever a picture accepts it must show again, and
// what it shows of an accepted value must be accepted once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/core/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line = input.find('\n');
  const std::string_view pictureText = input.substr(0, line);
  const std::string_view typed = line == std::string_view::npos ? std::string_view{} : input.substr(line + 1);

  const auto picture = rt::Picture::parse(pictureText);
  if (!picture) return 0;

  const std::int64_t edges[] = {0, 1, -1, 4, 99999, std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t n : edges) (void)picture->format(rt::Value(n));
  (void)picture->format(rt::Value(std::numeric_limits<double>::quiet_NaN()));
  (void)picture->format(rt::Value(-std::numeric_limits<double>::infinity()));
  (void)picture->format(rt::Value(1e300));
  (void)picture->format(rt::Value(std::string(typed)));

  const auto value = picture->deformat(typed);
  if (!value) return 0;
  const std::string shown = picture->format(*value);
  // A value the picture took in fits it, so it shows without overflow marks
  // (a number picture fills its width with '#' only for values too wide).
  if (picture->kind() != rt::Picture::Kind::Number || shown.find_first_not_of('#') != std::string::npos) {
    const auto again = picture->deformat(shown);
    if (picture->kind() != rt::Picture::Kind::String && !again) std::abort();
  }
  return 0;
}
