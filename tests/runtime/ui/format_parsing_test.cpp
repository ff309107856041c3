// The texts the window model reads: list formats and popup menu strings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "runtime/ui/list_format.h"
#include "runtime/ui/menu_text.h"

namespace rt {
namespace {

TEST(ListFormatTest, ReadsWidthsHeadersJustificationAndPictures) {
  // Each column gives a width, an alignment, the flags behind rightBorder and resizable, a header
  // between tildes with its own alignment and indent in parentheses, and a picture between @
  // signs. format keeps that column's slice of the text.
  auto columns = parseListFormat("44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@");
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].width, 44);
  EXPECT_EQ(columns[0].align, Alignment::Left);
  EXPECT_TRUE(columns[0].rightBorder);
  EXPECT_TRUE(columns[0].resizable);
  EXPECT_EQ(columns[0].header, "Par Name");
  EXPECT_EQ(columns[0].headerAlign, Alignment::Left);
  EXPECT_EQ(columns[0].headerIndent, 2);
  EXPECT_EQ(columns[0].picture, "@s10");
  EXPECT_EQ(columns[0].format, "44L|M~Par Name~L(2)@s10@");
  EXPECT_EQ(columns[1].width, 64);
  EXPECT_EQ(columns[1].header, "Sys Id");
  EXPECT_EQ(columns[1].headerAlign, Alignment::Center);
  EXPECT_EQ(columns[1].picture, "@n-14");
}

TEST(ListFormatTest, StopsAtWhatItCannotRead) {
  struct Case {
    const char* format;
    std::size_t columns;
  };
  // Parsing keeps the columns read so far and stops at the first one it cannot complete: an
  // unclosed header ends the list after one column, and a missing width gives none.
  for (Case c : {Case{"", 0}, Case{"20R@n5@", 1}, Case{"20R@n5@30L~Unclosed", 1}, Case{"L@s5@", 0},
                 Case{"44L|M~Chi Name~L(2)@s10@64L|M~Par Sysid~C(0)@n-14@64L|M~Sysid~C(0)@n-14@", 3}}) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(parseListFormat(c.format).size(), c.columns);
  }
}

TEST(MenuTextTest, ReadsItemsFlagsSubmenusAndSelectionNumbers) {
  // Braces open a submenu, so Open and Save are at depth 2; selection numbers count the selectable
  // items, giving Open 1, Save 2 and Exit 3.
  auto entries = parseMenuText("|File{Open|Save}Exit");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].text, "File");
  EXPECT_EQ(entries[0].selection, 0);  // a heading
  EXPECT_EQ(entries[1].depth, 2);
  EXPECT_EQ(entries[2].text, "Save");
  EXPECT_EQ(entries[2].selection, 2);
  EXPECT_EQ(entries[3].depth, 1);
  EXPECT_EQ(entries[3].selection, 3);

  // "~" marks an item disabled, "+" gives check 1 and "-" before the text gives check 2. A lone
  // "-" is a separator that takes no selection number, so Insert is 2, and an empty bracket clause
  // gives an empty icon.
  entries = parseMenuText("|~+Sort|-|[31848(~INSERT.ICO)]-&Insert|[]&Query");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].disabled);
  EXPECT_EQ(entries[0].check, 1);
  EXPECT_EQ(entries[0].text, "Sort");
  EXPECT_TRUE(entries[1].separator);
  EXPECT_EQ(entries[1].selection, 0);
  EXPECT_EQ(entries[2].icon, "INSERT.ICO");
  EXPECT_EQ(entries[2].check, 2);
  EXPECT_EQ(entries[2].text, "&Insert");
  EXPECT_EQ(entries[2].selection, 2);
  EXPECT_EQ(entries[3].icon, "");
  EXPECT_EQ(entries[3].text, "&Query");

  // The clause may follow the markers, and may hold "|" and braces.
  entries = parseMenuText("|~[]Empty|+[31848(~A|{B}.ICO)]Marked|~-[31848(~C.ICO)]Both");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].disabled);
  EXPECT_EQ(entries[0].text, "Empty");
  EXPECT_EQ(entries[1].check, 1);
  EXPECT_EQ(entries[1].icon, "A|{B}.ICO");
  EXPECT_EQ(entries[1].text, "Marked");
  EXPECT_TRUE(entries[2].disabled);
  EXPECT_EQ(entries[2].check, 2);
  EXPECT_EQ(entries[2].icon, "C.ICO");
  EXPECT_EQ(entries[2].text, "Both");
}

TEST(MenuTextTest, MnemonicsAreDroppedForMatching) {
  EXPECT_EQ(withoutMnemonic("&Insert"), "Insert");
  // A doubled "&" stands for one literal ampersand.
  EXPECT_EQ(withoutMnemonic("Save && Close"), "Save & Close");
}

}  // namespace
}  // namespace rt
