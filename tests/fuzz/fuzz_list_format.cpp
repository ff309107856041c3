// List box format texts: any text gives some columns (a bad rest is
// dropped), and each column's own part of the text reads back as that column.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/core/picture.h"
#include "runtime/ui/list_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  for (const rt::ListColumn& column : rt::parseListFormat(format)) {
    const auto alone = rt::parseListFormat(column.format);
    if (alone.size() != 1 || alone[0].width != column.width || alone[0].header != column.header ||
        alone[0].picture != column.picture || alone[0].align != column.align)
      std::abort();
    if (auto picture = rt::Picture::parse(column.picture)) (void)picture->format(rt::Value(-12345));
  }
  return 0;
}
