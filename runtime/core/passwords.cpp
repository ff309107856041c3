#include "runtime/core/passwords.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "runtime/core/text.h"

namespace rt {
namespace {

constexpr std::string_view Hidden = "***";
// Shorter runs of a password's characters are left alone: they turn up in
// ordinary words too often to say anything about the password.
constexpr std::size_t ShortestRun = 4;

// Any thread may connect, and any thread may set an error, some of them
// (tools, test stations) without the runtime lock: the list has its own.
struct Remembered {
  std::mutex mutex;
  std::vector<std::string> passwords;
};

Remembered& remembered() {
  static Remembered r;
  return r;
}

bool isWordCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u >= 0x80;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Every run of the text that a password holds, four characters or more
// (or the whole of a shorter password), hidden; the longest run of any of
// them first, so that one password's piece does not hide another's whole.
std::string hideRunsOf(std::string_view text, const std::vector<std::string>& passwords) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t longest = 0;
    for (const std::string& password : passwords) {
      std::size_t length = 0;
      while (i + length < text.size() && password.find(text.substr(i, length + 1)) != std::string::npos) ++length;
      if (length >= std::min(ShortestRun, password.size())) longest = std::max(longest, length);
    }
    if (longest > 0) {
      out += Hidden;
      i += longest;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Where the value that a keyword names ends: a braced or quoted value at
// its closing mark, another at the next separator.
std::size_t valueEnd(std::string_view text, std::size_t start) {
  if (start < text.size() && (text[start] == '{' || text[start] == '"' || text[start] == '\'')) {
    const char close = text[start] == '{' ? '}' : text[start];
    const std::size_t end = text.find(close, start + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  const std::size_t end = text.find_first_of(";&, \t\r\n\"')", start);
  return end == std::string_view::npos ? text.size() : end;
}

void hideKeywordValues(std::string& text, std::string_view keyword) {
  std::string upper = upperAscii(text);
  std::size_t from = 0;
  while ((from = upper.find(keyword, from)) != std::string::npos) {
    const std::size_t at = from;
    from += keyword.size();
    if (at > 0 && isWordCharacter(text[at - 1])) continue;
    std::size_t i = from;
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i == text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t end = valueEnd(text, i);
    if (end == i) continue;
    text.replace(i, end - i, Hidden);
    upper = upperAscii(text);
    from = i + Hidden.size();
  }
}

void hideUrlPasswords(std::string& text) {
  std::size_t from = 0;
  while ((from = text.find("://", from)) != std::string::npos) {
    const std::size_t authority = from + 3;
    std::size_t end = text.find_first_of("/?# \t\r\n\"'", authority);
    if (end == std::string::npos) end = text.size();
    const std::size_t at = text.rfind('@', end);
    from = authority;
    if (at == std::string::npos || at < authority) continue;
    const std::size_t colon = text.find(':', authority);
    if (colon == std::string::npos || colon >= at) continue;
    text.replace(colon + 1, at - colon - 1, Hidden);
  }
}

}  // namespace

void rememberPassword(std::string_view password) {
  if (password.empty()) return;
  Remembered& r = remembered();
  std::lock_guard lock(r.mutex);
  if (std::find(r.passwords.begin(), r.passwords.end(), password) == r.passwords.end())
    r.passwords.emplace_back(password);
}

std::string withoutPasswords(std::string_view text) {
  std::string out(text);
  if (out.empty()) return out;
  {
    Remembered& r = remembered();
    std::lock_guard lock(r.mutex);
    if (!r.passwords.empty()) out = hideRunsOf(out, r.passwords);
  }
  hideKeywordValues(out, "PASSWORD");
  hideKeywordValues(out, "PWD");
  hideUrlPasswords(out);
  return out;
}

}  // namespace rt
