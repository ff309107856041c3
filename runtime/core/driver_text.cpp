#include "runtime/core/driver_text.h"

namespace rt {
namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string tidiedDriverText(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (!blank(c)) {
      folded += c;
    } else if (!folded.empty() && folded.back() != ' ') {
      folded += ' ';
    }
  }
  std::string out;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const bool alone = out.empty() || out.back() == ' ' || out.back() == '(';
    if (folded.compare(i, 2, "()") == 0 && alone) {
      ++i;
      if (!out.empty() && out.back() == ' ') out.pop_back();
      continue;
    }
    out += folded[i];
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace rt
