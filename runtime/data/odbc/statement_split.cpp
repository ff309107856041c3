/*
 * Splits SQL text on semicolons in a single pass, character by character. Comments and quoted runs
 * are copied whole, so a semicolon inside them stays in the text. Each word is fed to a
 * TriggerTracker, which decides from the leading words whether the statement is a CREATE TRIGGER.
 * For a trigger it counts BEGIN/CASE against END, so semicolons inside the body do not end the
 * statement. A finished piece is kept only if it held a word, a quoted run or some other non-blank
 * character, and the tracker starts afresh for each statement.
 */
#include "runtime/data/odbc/statement_split.h"

#include <cctype>

#include "runtime/core/text.h"

namespace rt {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads a statement's words as they pass, to know whether it is a trigger
// and where its body ends.
class TriggerTracker {
 public:
  // The first word other than CREATE, or TEMP/TEMPORARY after CREATE, decides the matter. CREATE
  // TEMP TRIGGER sets trigger_, while CREATE TABLE or SELECT settle on not-a-trigger, and every
  // later word is then ignored.
  void word(const std::string& upper) {
    if (!decided_) {
      if (!created_ && upper == "CREATE") {
        created_ = true;
        return;
      }
      if (created_ && (upper == "TEMP" || upper == "TEMPORARY")) return;
      trigger_ = created_ && upper == "TRIGGER";
      decided_ = true;
      return;
    }
    if (!trigger_) return;
    // CASE ... END is counted like BEGIN ... END. For BEGIN CASE ... END; END the depth goes 1, 2,
    // 1, 0, so only the final ; ends the statement. An END at depth 0 is ignored.
    if (upper == "BEGIN" || upper == "CASE") ++depth_;
    else if (upper == "END" && depth_ > 0) --depth_;
    if (upper == "BEGIN") begun_ = true;
  }
  // A ";" here ends the statement.
  bool ends() const { return !trigger_ || (begun_ && depth_ == 0); }

 private:
  bool created_ = false, decided_ = false;  // the leading "CREATE [TEMP] TRIGGER"
  // A trigger ends only once its body has begun and depth_, the count of open BEGIN/CASE, is back
  // to zero.
  bool trigger_ = false, begun_ = false;
  int depth_ = 0;
};

}  // namespace

std::vector<std::string> splitStatements(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool meaningful = false;  // more than blanks and comments so far
  TriggerTracker tracker;
  // finish is the only place a statement is emitted. It runs at each ending ; and at the end of
  // the text, so a last statement without ; is still kept.
  auto finish = [&] {
    if (meaningful) out.push_back(current);
    current.clear();
    meaningful = false;
    tracker = TriggerTracker();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // A line comment runs up to the newline, which is left to be copied as an ordinary blank. It
    // does not set meaningful, so a piece holding only comments is dropped.
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      const std::size_t end = text.find('\n', i);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      current.append(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    // An unclosed block comment takes the rest of the text.
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
      current.append(text.substr(i, stop - i));
      i = stop;
      continue;
    }
    // The closing mark for [ is ], which has no doubled form. For the quote marks, a doubled
    // closing mark is skipped, so 'it''s' is one run.
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
      const char close = c == '[' ? ']' : c;
      std::size_t j = i + 1;
      while (j < text.size()) {
        if (text[j] == close) {
          if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
            j += 2;  // a doubled quote stands for itself
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed quote takes the rest of the text, so a later ; inside it never splits.
      const std::size_t stop = j < text.size() ? j + 1 : text.size();
      current.append(text.substr(i, stop - i));
      meaningful = true;
      i = stop;
      continue;
    }
    if (isWordChar(c)) {
      std::size_t j = i;
      while (j < text.size() && isWordChar(text[j])) ++j;
      // Words are passed in upper case so the tracker's keyword tests ignore case.
      tracker.word(upperText(text.substr(i, j - i)));
      current.append(text.substr(i, j - i));
      meaningful = true;
      i = j;
      continue;
    }
    // The ending ; itself is not copied. A ; inside a trigger body falls through and is kept as
    // text.
    if (c == ';' && tracker.ends()) {
      finish();
      ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) meaningful = true;
    current.push_back(c);
    ++i;
  }
  finish();
  return out;
}

}  // namespace rt
