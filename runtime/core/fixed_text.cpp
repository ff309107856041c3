#include "runtime/core/fixed_text.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/text.h"

namespace rt {

std::string_view rtrim(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

void storeBlankPadded(std::span<std::byte> target, std::string_view text, std::size_t characters) {
  const std::size_t n = cutLength(text, characters != 0 ? characters : std::string_view::npos, target.size());
  if (n > 0) std::memcpy(target.data(), text.data(), n);
  if (target.size() > n) std::memset(target.data() + n, ' ', target.size() - n);
}

void storeZeroTerminated(std::span<std::byte> target, std::string_view text, std::size_t characters) {
  if (target.empty()) return;
  const std::size_t n = cutLength(text, characters != 0 ? characters : std::string_view::npos, target.size() - 1);
  if (n > 0) std::memcpy(target.data(), text.data(), n);
  std::memset(target.data() + n, 0, target.size() - n);
}

void storeLengthPrefixed(std::span<std::byte> target, std::string_view text, std::size_t characters) {
  if (target.empty()) return;
  const std::size_t n = cutLength(text, characters != 0 ? characters : std::string_view::npos, std::min<std::size_t>(target.size() - 1, 255));
  std::memset(target.data(), 0, target.size());
  target[0] = static_cast<std::byte>(n);
  if (n > 0) std::memcpy(target.data() + 1, text.data(), n);
}

void storeBlankPadded(char* target, std::size_t size, std::string_view text) {
  if (target) storeBlankPadded(std::as_writable_bytes(std::span(target, size)), text);
}

void storeZeroTerminated(char* target, std::size_t size, std::string_view text) {
  if (target) storeZeroTerminated(std::as_writable_bytes(std::span(target, size)), text);
}

std::string readBlankPadded(std::span<const std::byte> source) {
  std::string_view all(reinterpret_cast<const char*>(source.data()), source.size());
  return std::string(rtrim(all));
}

std::string readZeroTerminated(std::span<const std::byte> source) {
  std::string_view all(reinterpret_cast<const char*>(source.data()), source.size());
  const std::size_t zero = all.find('\0');
  if (zero != std::string_view::npos) all = all.substr(0, zero);
  return std::string(rtrim(all));
}

std::string readBlankPadded(const char* source, std::size_t size) {
  return source ? readBlankPadded(std::as_bytes(std::span(source, size))) : std::string();
}

std::string readZeroTerminated(const char* source, std::size_t size) {
  return source ? readZeroTerminated(std::as_bytes(std::span(source, size))) : std::string();
}

std::string newString(std::string_view text) {
  const std::string_view kept = rtrim(text);
  return kept.empty() ? std::string(1, ' ') : std::string(kept);
}

}  // namespace rt
