#pragma once
// The text of one INI file held as its lines, so that a value can be read or
// changed without disturbing anything else the user wrote: comments, blank
// lines, spacing, order and line endings survive a rewrite byte for byte.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class IniText {
 public:
  IniText() = default;
  explicit IniText(std::string_view text);

  // The value of the first entry of that name in the first section of that
  // name (names compared without case), blanks around it removed; bytes
  // that are not UTF-8 are taken as Latin-1, as earlier versions wrote.
  std::optional<std::string> value(std::string_view section, std::string_view entry) const;

  // Changes the entry in place, or adds it at the end of its section, or adds
  // the section at the end of the text. Names are taken without the blanks
  // around them, and a value reads back without its own, as every value
  // does. Refuses names and values that would read back as something else
  // (line breaks, "]" in a section, "=" in an entry, a value that is not
  // UTF-8) and returns false for them.
  bool setValue(std::string_view section, std::string_view entry, std::string_view value);

  std::string text() const;

  static bool validSection(std::string_view section);
  static bool validEntry(std::string_view entry);
  static bool validValue(std::string_view value);

 private:
  struct Line {
    std::string content;  // without its line ending
    std::string ending;   // "\r\n", "\n" or "" for an unterminated last line
  };
  struct Range {
    std::size_t header;  // index of the "[section]" line
    std::size_t end;     // one past the section's last line
  };

  std::optional<Range> findSection(std::string_view section) const;
  std::optional<std::size_t> findEntry(const Range& range, std::string_view entry) const;
  std::string newLineEnding() const;

  std::vector<Line> lines_;
};

}  // namespace rt
