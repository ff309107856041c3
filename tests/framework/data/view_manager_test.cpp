// The view manager: the filter text it builds from a range and named
// filters, and a child list limited to its parent's current record read
// through the runtime's views on both backends.
#include <gtest/gtest.h>

#include "family_fixture.h"
#include "framework/data/view_manager.h"
#include "runtime/core/fixed_text.h"

namespace fwtest {
namespace {

// Each case quotes one value for one field name. Texts are wrapped in single quotes with inner
// quotes doubled, so O'Brien becomes 'O''Brien'. Trailing spaces are dropped, as in 'padded', and
// an empty text gives ''. The int32 field's values come out as bare digits with their sign. A name
// wrapped in a call such as UPPER keeps the call around the quoted value.
TEST(QuoteValueTest, TextsAreQuotedWithQuotesDoubledAndNumbersArePlain) {
  char text[12] = {};
  std::int32_t number = 0;
  const rt::AnyRef textField = rt::AnyRef::cstring(text);
  const rt::AnyRef numberField(number);
  struct Case {
    const char* name;
    const rt::AnyRef* field;
    rt::Value value;
    const char* expected;
  } cases[] = {
      {"CHD:NAME", &textField, "O'Brien", "'O''Brien'"},
      {"UPPER(CHD:NAME)", &textField, "O'Brien", "UPPER('O''Brien')"},
      {"CHD:NAME", &textField, "padded   ", "'padded'"},
      {"CHD:NAME", &textField, "", "''"},
      {"CHD:CODE", &numberField, 42, "42"},
      {"CHD:CODE", &numberField, -7, "-7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(ViewManager::QuoteValue(c.name, *c.field, c.value), c.expected);
  }
}

// Runs once per backend through the suite instantiation at the end. The view and the list live in
// the fixture so that initChildList can build them and readAll and each test body can use them.
// Each test ends with Kill and then closes the relations.
class ViewManagerTest : public DataTest {
 protected:
  // A child list over K_NAME limited to the parent's current record.
  void initChildList(Family& f) {
    // The relations must be open before the view over the child file is made and the list is bound
    // to it; a failed open is a fatal failure.
    ASSERT_EQ(f.childRelations.Open(), LevelSilent);
    view = std::make_unique<rt::View>(f.childFile);
    list.Init(*view, f.childRelations);
    list.AddSortOrder(ChildName);
    // The range ties CHD:PARENT to the parent's current record and joins the order just added. The
    // filter then starts with CHD:PARENT = <parent code>, and the order's key becomes
    // CHD:PARENT,CHD:NAME.
    list.AddRange(field(f.childRecord, "CHD:PARENT"), f.childRelations, f.parentRelations);
  }
  // Restart, then Next until a result other than LevelSilent ends the read; rtrim removes the name
  // field's trailing padding.
  std::vector<std::string> readAll(Family& f) {
    std::vector<std::string> names;
    list.Restart();
    while (list.Next() == LevelSilent) names.push_back(std::string(rt::rtrim(field(f.childRecord, "CHD:NAME").get().text())));
    return names;
  }

  std::unique_ptr<rt::View> view;
  ViewManager list;
};

// The range part reads the parent's PAR:CODE when the text is built, so setting it to 10 shows
// without another call. The plain filter and the named one follow in parentheses, joined by AND.
// The named filter comes last though it was set first, and setting it to an empty text removes it.
TEST_P(ViewManagerTest, TheFilterTextJoinsTheRangeAndNamedFiltersInOrder) {
  Family f(errors, 0, 0, 0, 0);
  initChildList(f);
  field(f.parentRecord, "PAR:CODE").set(10);
  EXPECT_EQ(list.FilterText(), "CHD:PARENT = 10");
  // The free element is the sort field that follows the range's field in the order.
  EXPECT_EQ(list.FreeElementName(), "CHD:NAME");
  list.SetNamedFilter("9 Last", "CHD:CODE > 1");
  list.SetFilter("CHD:NAME <> 'x'");
  EXPECT_EQ(list.FilterText(), "CHD:PARENT = 10 AND (CHD:NAME <> 'x') AND (CHD:CODE > 1)");
  list.SetNamedFilter("9 Last", "");
  EXPECT_EQ(list.FilterText(), "CHD:PARENT = 10 AND (CHD:NAME <> 'x')");

  list.AddSortOrder(ChildGroup);  // no range: only its own filters
  EXPECT_EQ(list.FilterText(), "");
  list.SetFilter("CHD:CODE = 2");
  EXPECT_EQ(list.FilterText(), "(CHD:CODE = 2)");
  // Only orders 0 and 1 exist, so index 2 is refused; index 0 brings back the ranged order, whose
  // key starts with the range field.
  EXPECT_FALSE(list.SelectOrder(2));
  EXPECT_TRUE(list.SelectOrder(0));
  EXPECT_EQ(list.ORDER->active()->ORDER, "CHD:PARENT,CHD:NAME");
  list.Kill();
  f.childRelations.Close();
}

// Children are added out of name order and under another parent, so the read proves both the range
// and the sort by CHD:NAME.
TEST_P(ViewManagerTest, AChildListReadsOnlyTheParentsChildrenAndFollowsTheParent) {
  addFamilyChild(10, 1, "b");
  addFamilyChild(10, 2, "a");
  addFamilyChild(20, 1, "c");
  Family f(errors, 0, 0, 0, 0);
  initChildList(f);
  field(f.parentRecord, "PAR:CODE").set(10);
  // LimitsChanged reports a new parent value once: the first call sees 10 and takes it, and the
  // second finds nothing new.
  EXPECT_TRUE(list.LimitsChanged());
  EXPECT_FALSE(list.LimitsChanged());
  EXPECT_EQ(readAll(f), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.Next(), LevelInform);  // the end, without a message

  field(f.parentRecord, "PAR:CODE").set(20);
  EXPECT_TRUE(list.LimitsChanged());
  EXPECT_EQ(readAll(f), std::vector<std::string>{"c"});

  // A new record from the list carries the parent's linking value.
  field(f.childRecord, "CHD:NAME").set("stale");
  // PrimeRecord clears the child record, so the stale name becomes empty, and copies the current
  // parent code 20 into CHD:PARENT.
  list.PrimeRecord();
  EXPECT_EQ(field(f.childRecord, "CHD:PARENT").get(), rt::Value(20));
  EXPECT_EQ(field(f.childRecord, "CHD:NAME").get(), rt::Value(""));
  // Neither the end of the read nor the priming showed a message box.
  EXPECT_TRUE(screen.messages().empty());
  list.Kill();
  f.childRelations.Close();
}

// Parent 10 holds codes 1, 2 and 5, and parent 20 holds 1 and 3, so the bounds 2 to 5 pick b and
// c, and 2 to 4 picks b alone.
TEST_P(ViewManagerTest, RangesOfEqualValuesAndOfBoundsLimitTheListAndItsNewRecords) {
  addFamilyChild(10, 1, "a");
  addFamilyChild(10, 2, "b");
  addFamilyChild(10, 5, "c");
  addFamilyChild(20, 1, "d");
  addFamilyChild(20, 3, "e");
  // Left: the value the procedure wants; right: the value the list applies.
  struct Values {
    std::int32_t parent = 10, low = 2, high = 5;
  };
  struct Case {
    const char* name;
    std::uint8_t limitType;
    bool bounds;  // a low and a high pair on CHD:CODE after the parent's
    std::string filter;
    std::vector<std::string> rows;
    void (*change)(Values&);
    bool followed;  // LimitsChanged notices the change
    std::string filterAfter;
    std::vector<std::string> rowsAfter;
  };
  const Case cases[] = {
      {"one value, not followed", ViewManager::SingleValue, false, "CHD:PARENT = 10", {"a", "b", "c"},
       [](Values& v) { v.parent = 20; }, false, "CHD:PARENT = 10", {"a", "b", "c"}},
      {"equal pairs", ViewManager::PairsEqual, false, "CHD:PARENT = 10", {"a", "b", "c"},
       [](Values& v) { v.parent = 20; }, true, "CHD:PARENT = 20", {"d", "e"}},
      {"between bounds", ViewManager::PairsBetween, true, "CHD:PARENT = 10 AND CHD:CODE >= 2 AND CHD:CODE <= 5",
       {"b", "c"}, [](Values& v) { v.high = 4; }, true, "CHD:PARENT = 10 AND CHD:CODE >= 2 AND CHD:CODE <= 4",
       {"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f(errors, 0, 0, 0, 0);
    ASSERT_EQ(f.childRelations.Open(), LevelSilent);
    rt::View childView(f.childFile);
    ViewManager ranged;
    ranged.Init(childView, f.childRelations);
    ranged.AddSortOrder(ChildGroup);
    // Fresh on each pass. PrimeRecord later writes applied.parent, the value the list took, not
    // wanted.parent.
    Values wanted, applied;
    SortOrderEntry& order = *ranged.ORDER->active();
    // The limit type is set on the active order, ChildGroup, before its pairs are added.
    order.LIMITTYPE = c.limitType;
    order.RANGELIST->AddPair(rt::AnyRef(wanted.parent), rt::AnyRef(applied.parent));
    if (c.bounds) {
      order.RANGELIST->AddPair(rt::AnyRef(wanted.low), rt::AnyRef(applied.low));
      order.RANGELIST->AddPair(rt::AnyRef(wanted.high), rt::AnyRef(applied.high));
    }
    auto rows = [&] {
      std::vector<std::string> names;
      ranged.Restart();
      while (ranged.Next() == LevelSilent)
        names.push_back(std::string(rt::rtrim(field(f.childRecord, "CHD:NAME").get().text())));
      return names;
    };
    EXPECT_EQ(ranged.FilterText(), c.filter);
    EXPECT_EQ(rows(), c.rows);
    // Reading the rows alone does not count as a change.
    EXPECT_FALSE(ranged.LimitsChanged());

    // For SingleValue the new parent 20 is not taken: LimitsChanged stays false, and both the
    // filter and the rows keep parent 10. The other types take the change on the first call and
    // report nothing on the second.
    c.change(wanted);
    EXPECT_EQ(ranged.LimitsChanged(), c.followed);
    EXPECT_FALSE(ranged.LimitsChanged());
    EXPECT_EQ(ranged.FilterText(), c.filterAfter);
    EXPECT_EQ(rows(), c.rowsAfter);

    // A new record takes the equal values, never a bound.
    field(f.childRecord, "CHD:CODE").set(9);
    // Priming clears CHD:CODE from the 9 set before it. With SingleValue, CHD:PARENT gets 10,
    // since the change to 20 was never applied.
    ranged.PrimeRecord();
    EXPECT_EQ(field(f.childRecord, "CHD:PARENT").get(), rt::Value(applied.parent));
    EXPECT_EQ(field(f.childRecord, "CHD:CODE").get(), rt::Value(0));
    // Each pass kills its list before the locals that its pairs refer to go out of scope.
    ranged.Kill();
    f.childRelations.Close();
  }
  EXPECT_TRUE(screen.messages().empty());
}

// The doubled '=' does not parse. The error box appears during the read, so the answer is queued
// first, and the read still returns the one child.
TEST_P(ViewManagerTest, AFilterThatDoesNotParseIsReportedAndIgnored) {
  addFamilyChild(10, 1, "a");
  Family f(errors, 0, 0, 0, 0);
  initChildList(f);
  field(f.parentRecord, "PAR:CODE").set(10);
  list.SetFilter("CHD:NAME = = 'x'");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(readAll(f), std::vector<std::string>{"a"});
  EXPECT_EQ(titles(), std::vector<std::string>{"View Open Error"});
  list.Kill();
  f.childRelations.Close();
}

TEST_P(ViewManagerTest, AFilterOfAnyLengthReachesTheViewWhole) {
  addFamilyChild(10, 1, "a");
  addFamilyChild(10, 2, "b");
  Family f(errors, 0, 0, 0, 0);
  initChildList(f);
  field(f.parentRecord, "PAR:CODE").set(10);
  // 4999 characters, with the condition that decides at its end: the range
  // and the parentheses around it take the whole text past 5000.
  const std::string last = "' AND CHD:NAME = 'a'";
  std::string filter;
  while (filter.size() < 4900) filter += "CHD:NAME <> 'zzzzzzzzzzzzzzzzzzzz' AND ";
  // The loop adds 39-character clauses until it reaches 4914 characters. The last clause is the 13
  // characters of "CHD:NAME <> '", then 52 z's, then the 20 characters of last, for 4999 in all.
  filter += "CHD:NAME <> '" + std::string(4999 - filter.size() - 13 - last.size(), 'z') + last;
  ASSERT_EQ(filter.size(), 4999u);
  list.SetFilter(filter);
  // With the range prefix and the closing parenthesis, the text runs to 5021 characters. Reading
  // only a shows that the final condition was still applied.
  EXPECT_EQ(list.FilterText(), "CHD:PARENT = 10 AND (" + filter + ")");
  EXPECT_EQ(readAll(f), std::vector<std::string>{"a"});
  EXPECT_TRUE(screen.messages().empty());
  list.Kill();
  f.childRelations.Close();
}

// Every test of the fixture runs once per backend from allBackends, named by backendName.
INSTANTIATE_TEST_SUITE_P(Backends, ViewManagerTest, ::testing::ValuesIn(rt::test::allBackends()),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
