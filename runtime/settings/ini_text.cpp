/*
 * Splits INI text into lines that keep their own endings and rebuilds it by joining them
 * unchanged. Sections and entries are found by name, without case. value reads through findSection
 * and findEntry. setValue validates the names and value, then either edits the entry line in
 * place, inserts a new entry after the section's last non-blank line, or appends a new section. A
 * section runs from its header to the line before the next header, and a byte-order mark is
 * skipped only on the first line.
 */
#include "runtime/settings/ini_text.h"

#include <algorithm>

#include "runtime/core/text.h"

namespace rt {
namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";


bool sameName(std::string_view a, std::string_view b) { return equalsNoCase(a, b); }

bool hasLineBreakOrNul(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A line as the reader sees it: a byte-order mark in front of the file is not
// part of the first section's header.
std::string_view meaningful(std::string_view content, bool first) {
  if (first && content.starts_with(ByteOrderMark)) content.remove_prefix(ByteOrderMark.size());
  return trimBlanks(content);
}

std::optional<std::string_view> sectionName(std::string_view line) {
  // Text after the first "]" is ignored, so "[a] ; note" names section a.
  if (!line.starts_with('[')) return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return trimBlanks(line.substr(1, close - 1));
}

bool isComment(std::string_view line) { return line.starts_with(';'); }

}  // namespace

IniText::IniText(std::string_view text) {
  // Splits at each "\n" and moves a preceding "\r" into the ending. For example, "a\r\nb" gives
  // {"a","\r\n"} and {"b",""}, and empty text gives no lines.
  while (!text.empty()) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) {
      lines_.push_back({std::string(text), ""});
      break;
    }
    std::string_view content = text.substr(0, newline);
    std::string ending = "\n";
    if (content.ends_with('\r')) {
      content.remove_suffix(1);
      ending = "\r\n";
    }
    lines_.push_back({std::string(content), std::move(ending)});
    text.remove_prefix(newline + 1);
  }
}

bool IniText::validSection(std::string_view section) {
  section = trimBlanks(section);
  // An empty name is accepted and matches the header "[]".
  return !hasLineBreakOrNul(section) && section.find(']') == std::string_view::npos;
}

bool IniText::validEntry(std::string_view entry) {
  entry = trimBlanks(entry);
  // An entry starting with ";" or "[" would read back as a comment or a section header.
  return !entry.empty() && !hasLineBreakOrNul(entry) && entry.find('=') == std::string_view::npos &&
         !entry.starts_with(';') && !entry.starts_with('[');
}

bool IniText::validValue(std::string_view value) { return !hasLineBreakOrNul(value) && isValidUtf8(value); }

std::optional<IniText::Range> IniText::findSection(std::string_view section) const {
  section = trimBlanks(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(meaningful(lines_[i].content, i == 0));
    if (!name || !sameName(*name, section)) continue;
    // Lines before the first header belong to no section and are never searched.
    std::size_t end = i + 1;
    while (end < lines_.size() && !sectionName(meaningful(lines_[end].content, false))) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniText::findEntry(const Range& range, std::string_view entry) const {
  entry = trimBlanks(entry);
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const std::string_view line = meaningful(lines_[i].content, false);
    // Comment lines are skipped, and a line without "=" is not an entry.
    if (isComment(line)) continue;
    const auto equals = line.find('=');
    if (equals != std::string_view::npos && sameName(trimBlanks(line.substr(0, equals)), entry)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniText::value(std::string_view section, std::string_view entry) const {
  const auto range = findSection(section);
  if (!range) return std::nullopt;
  const auto line = findEntry(*range, entry);
  if (!line) return std::nullopt;
  const std::string_view content = lines_[*line].content;
  // The program writes UTF-8; a value that is not UTF-8 was written by an
  // earlier version in one byte per character, and keeps its meaning.
  const std::string_view value = trimBlanks(content.substr(content.find('=') + 1));
  return isValidUtf8(value) ? std::string(value) : latin1ToUtf8(value);
}

// New lines copy the first ending in the text. An empty text, or a single unterminated line, gets
// "\n".
std::string IniText::newLineEnding() const {
  for (const auto& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\n";
}

bool IniText::setValue(std::string_view section, std::string_view entry, std::string_view value) {
  if (!validSection(section) || !validEntry(entry) || !validValue(value)) return false;
  section = trimBlanks(section);
  entry = trimBlanks(entry);
  const std::string ending = newLineEnding();
  std::string newEntry = std::string(entry) + "=" + std::string(value);

  const auto range = findSection(section);
  if (!range) {
    // An unterminated last line gets an ending first, and a blank line separates the new section
    // from a last line that is not blank.
    if (!lines_.empty()) {
      if (lines_.back().ending.empty()) lines_.back().ending = ending;
      if (!trimBlanks(lines_.back().content).empty()) lines_.push_back({"", ending});
    }
    lines_.push_back({"[" + std::string(section) + "]", ending});
    lines_.push_back({std::move(newEntry), ending});
    return true;
  }

  if (const auto line = findEntry(*range, entry)) {
    // Keep the entry's own spelling and spacing; only the value changes.
    std::string& content = lines_[*line].content;
    const auto equals = content.find('=');
    // Keeps everything up to the old value's first non-blank, so "key = old" becomes "key = new".
    // With nothing after "=", the value goes at the end of the line.
    const auto valueStart = std::min(content.find_first_not_of(Blanks, equals + 1), content.size());
    content = content.substr(0, valueStart) + std::string(value);
    return true;
  }

  // After the section's last written line, so that blank lines separating
  // it from the next section stay where they are.
  std::size_t last = range->end - 1;
  while (last > range->header && trimBlanks(lines_[last].content).empty()) --last;
  // A line without an ending gets one, so the inserted entry starts a line of its own.
  if (lines_[last].ending.empty()) lines_[last].ending = ending;
  // For example, with lines "[a]", "x=1", "", "[b]", the range ends at 3 and last backs up from 2
  // to 1. The entry goes in at 2, before the blank line.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), Line{std::move(newEntry), ending});
  return true;
}

std::string IniText::text() const {
  std::string result;
  for (const auto& line : lines_) {
    result += line.content;
    result += line.ending;
  }
  return result;
}

}  // namespace rt
