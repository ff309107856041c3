/*
 * Table-driven tests for IniText, which parses and edits settings text in memory. Each read case
 * parses a text, looks up one entry and compares the result to an optional, where nullopt means
 * the entry is absent. Each write case applies setValue, compares the whole resulting text, then
 * parses that text again to confirm the value reads back. A last test shows that setValue rejects
 * names and values that would not read back, and leaves the text unchanged when it does.
 */
#include "runtime/settings/ini_text.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

// name becomes the gtest parameter name, so it must be a valid identifier and unique within the
// list.
struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* entry;
  // nullopt is expected when the entry is absent; "" means the entry is present with an empty
  // value.
  std::optional<std::string> expected;
};

class IniTextRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniTextRead, FindsTheValueAsWindowsIniFilesDefineIt) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(IniText(c.text).value(c.section, c.entry), c.expected);
}

// The final lambda names each instance after its name field, so a failure reports, for example,
// "Cases/IniTextRead.FindsTheValueAsWindowsIniFilesDefineIt/CrLfEndings".
INSTANTIATE_TEST_SUITE_P(
    Cases, IniTextRead,
    testing::Values(
        ReadCase{"Plain", "[Query]\nName=value\n", "Query", "Name", "value"},
        ReadCase{"NamesWithoutCase", "[QuERy]\nnAmE=value\n", "query", "NAME", "value"},
        ReadCase{"BlanksAroundNamesAndValue", "  [ Query ]  \n  Name  =  a value  \n", "Query", "Name",
                 "a value"},
        ReadCase{"EmptyValue", "[Query]\nName=\n", "Query", "Name", ""},
        ReadCase{"ValueKeepsLaterEquals", "[Query]\nName=a=b\n", "Query", "Name", "a=b"},
        ReadCase{"CrLfEndings", "[Query]\r\nName=value\r\n", "Query", "Name", "value"},
        ReadCase{"NoFinalLineEnd", "[Query]\nName=value", "Query", "Name", "value"},
        ReadCase{"ByteOrderMarkBeforeFirstSection", "\xEF\xBB\xBF[Query]\nName=value\n", "Query", "Name",
                 "value"},
        ReadCase{"FirstOfDuplicateEntries", "[Query]\nName=one\nName=two\n", "Query", "Name", "one"},
        ReadCase{"FirstOfDuplicateSections", "[Query]\nName=one\n[Query]\nName=two\n", "Query", "Name",
                 "one"},
        ReadCase{"CommentedOutEntry", "[Query]\n;Name=old\n", "Query", "Name", std::nullopt},
        ReadCase{"EntryOfAnotherSection", "[Other]\nName=x\n[Query]\n", "Query", "Name", std::nullopt},
        ReadCase{"EntryBeforeAnySection", "Name=x\n[Query]\n", "Query", "Name", std::nullopt},
        ReadCase{"MissingSection", "[Other]\nName=x\n", "Query", "Name", std::nullopt},
        ReadCase{"EmptyText", "", "Query", "Name", std::nullopt}),
    [](const auto& info) { return info.param.name; });

struct WriteCase {
  const char* name;
  const char* before;
  const char* section;
  const char* entry;
  const char* value;
  // The whole text expected after the write, not just the changed line.
  const char* after;
};

class IniTextWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniTextWrite, ChangesOnlyTheEntryConcerned) {
  const WriteCase& c = GetParam();
  IniText text(c.before);
  ASSERT_TRUE(text.setValue(c.section, c.entry, c.value));
  EXPECT_EQ(text.text(), c.after);
  // A fresh parse of the result must return the written value, so every accepted write reads back.
  EXPECT_EQ(IniText(text.text()).value(c.section, c.entry), c.value);
}

// In ChangeKeepsSpellingSpacingAndComments, "; not a comment" is part of the old value and is
// replaced with it; a new entry goes after the section's last non-blank line, even when that line
// is a comment.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniTextWrite,
    testing::Values(
        WriteCase{"IntoEmptyText", "", "Query", "Name", "v", "[Query]\nName=v\n"},
        WriteCase{"ChangeKeepsSpellingSpacingAndComments",
                  "; saved queries\n[Query]\n  NAME = old ; not a comment\nOther=1\n\n[Next]\nX=1\n",
                  "query", "name", "new",
                  "; saved queries\n[Query]\n  NAME = new\nOther=1\n\n[Next]\nX=1\n"},
        WriteCase{"ChangeToEmpty", "[Query]\nName=old\n", "Query", "Name", "", "[Query]\nName=\n"},
        WriteCase{"ChangeFirstOfDuplicates", "[Q]\nA=1\nA=2\n", "Q", "A", "3", "[Q]\nA=3\nA=2\n"},
        WriteCase{"NewEntryAfterLastLineOfSectionBeforeBlankLines",
                  "[Query]\nA=1\n; note\n\n\n[Next]\nX=1\n", "Query", "B", "2",
                  "[Query]\nA=1\n; note\nB=2\n\n\n[Next]\nX=1\n"},
        WriteCase{"NewEntryInLastSectionWithoutFinalLineEnd", "[Query]\nA=1", "Query", "B", "2",
                  "[Query]\nA=1\nB=2\n"},
        WriteCase{"NewEntryInEmptySection", "[Query]\n[Next]\n", "Query", "B", "2",
                  "[Query]\nB=2\n[Next]\n"},
        WriteCase{"NewSectionAtEndSeparatedByBlankLine", "[A]\nX=1", "B", "Y", "2",
                  "[A]\nX=1\n\n[B]\nY=2\n"},
        WriteCase{"NewSectionAfterTrailingBlankLine", "[A]\nX=1\n\n", "B", "Y", "2",
                  "[A]\nX=1\n\n[B]\nY=2\n"},
        WriteCase{"CrLfFileGetsCrLfLines", "[A]\r\nX=1\r\n", "A", "Y", "2", "[A]\r\nX=1\r\nY=2\r\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\nX=1\n", "a", "x", "2", "\xEF\xBB\xBF[A]\nX=2\n"},
        WriteCase{"NamesTrimmed", "[A]\nX=1\n", " A ", " X ", "2", "[A]\nX=2\n"}),
    [](const auto& info) { return info.param.name; });

TEST(IniTextWrite, RefusesWhatWouldNotReadBack) {
  const std::string original = "[A]\nX=1\n";
  struct {
    const char* section;
    const char* entry;
    // A string_view, so the value can carry an embedded NUL; its length of 4 is given explicitly.
    std::string_view value;
  } refused[] = {
      {"A", "X", "two\nlines"}, {"A", "X", "cr\rhere"}, {"A", "X", std::string_view("nul\0", 4)},
      {"A]", "X", "v"},         {"A\n", "X", "v"},      {"A", "", "v"},
      {"A", "  ", "v"},         {"A", "X=Y", "v"},      {"A", ";X", "v"},
      {"A", "[X", "v"},
  };
  // Each case starts from a fresh IniText, so one refused call cannot affect the next.
  for (const auto& r : refused) {
    IniText text(original);
    EXPECT_FALSE(text.setValue(r.section, r.entry, r.value)) << r.section << "/" << r.entry;
    EXPECT_EQ(text.text(), original);
  }
}

}  // namespace
}  // namespace rt
