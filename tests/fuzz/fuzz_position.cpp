// Position texts, as a program may hand back any blank-padded string: a text
// that decodes must encode and decode again to the same position, and any
// values a position holds must come back from their encoding unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/data/position.h"

namespace {

// A NaN equals any NaN here (its payload is not kept), and a zero keeps its sign.
bool same(const rt::SqlValue& a, const rt::SqlValue& b) {
  if (a.kind == rt::SqlValue::Kind::Real && b.kind == rt::SqlValue::Kind::Real) {
    if (std::isnan(a.real) || std::isnan(b.real)) return std::isnan(a.real) && std::isnan(b.real);
    return a.real == b.real && std::signbit(a.real) == std::signbit(b.real);
  }
  return a == b;
}

bool same(const std::vector<rt::SqlValue>& a, const std::vector<rt::SqlValue>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!same(a[i], b[i])) return false;
  }
  return true;
}

bool same(const rt::Position& a, const rt::Position& b) {
  return same(a.primary, b.primary) && a.order == b.order && same(a.orderValues, b.orderValues);
}

std::vector<rt::SqlValue> valuesFrom(FuzzedDataProvider& input) {
  std::vector<rt::SqlValue> values(input.ConsumeIntegralInRange<std::size_t>(1, 4));
  for (rt::SqlValue& v : values) {
    switch (input.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: v = rt::SqlValue::null(); break;
      case 1: v = rt::SqlValue::ofInteger(input.ConsumeIntegral<std::int64_t>()); break;
      case 2: {
        // Any bit pattern, NaNs and infinities included.
        const auto bits = input.ConsumeIntegral<std::uint64_t>();
        double real;
        std::memcpy(&real, &bits, sizeof real);
        v = rt::SqlValue::ofReal(real);
        break;
      }
      default: v = rt::SqlValue::ofText(input.ConsumeRandomLengthString(40)); break;
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto decoded = rt::Position::decode(text)) {
    const auto again = rt::Position::decode(decoded->encode());
    if (!again || !same(*decoded, *again)) std::abort();
  }

  FuzzedDataProvider input(data, size);
  rt::Position built;
  built.primary = valuesFrom(input);
  if (input.ConsumeBool()) {
    built.order = input.ConsumeIntegral<std::uint16_t>();
    built.orderValues = valuesFrom(input);
  }
  // Positions live in blank-padded fields: the padding must not matter.
  const auto back = rt::Position::decode(built.encode() + "   ");
  if (!back || !same(built, *back)) std::abort();
  return 0;
}
