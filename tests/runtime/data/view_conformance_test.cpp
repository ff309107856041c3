// Views on each backend: reading both ways from the start, the end, a SET
// point and a position; orders, ties, ranges and filters.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "backend_fixture.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/text.h"
#include "runtime/data/expression.h"
#include "runtime/data/expression_eval.h"
#include "runtime/data/expression_sql.h"
#include "runtime/data/view.h"

namespace rt::test {
namespace {

class ViewConformance : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    openFile(parents);
    openFile(children);
  }

  // Reads up to `limit` records; each as its name (parents) or
  // "parent/name" (children).
  std::vector<std::string> read(View& v, bool forward, int limit = 1000) {
    std::vector<std::string> out;
    for (int i = 0; i < limit; ++i) {
      forward ? v.next() : v.previous();
      if (errorCode() != 0) {
        EXPECT_EQ(errorCode(), RecordNotAvailable) << fileErrorText();
        break;
      }
      if (&v.primary() == &parents) out.push_back(text(parent, 0));
      else out.push_back(std::to_string(number(child, 1)) + "/" + text(child, 0));
    }
    return out;
  }

  std::unique_ptr<View> openView(File& f, const std::string& order, const std::string& filter = {}) {
    auto v = std::make_unique<View>(f);
    v->open();
    EXPECT_EQ(errorCode(), 0);
    v->setOrder(order);
    EXPECT_EQ(errorCode(), 0) << fileErrorText();
    v->setFilter(filter);
    EXPECT_EQ(errorCode(), 0) << fileErrorText();
    return v;
  }

  static std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "p%02d", i);
      out.push_back(buf);
    }
    return out;
  }
};

TEST_P(ViewConformance, ReadsForwardsFromTheStartAndBackwardsFromTheEndAcrossPages) {
  for (const auto& n : numbered(0, 44)) addParent(n);
  auto v = openView(parents, "FIL:SYSID");
  v->set();
  EXPECT_EQ(read(*v, true), numbered(0, 44));
  v->set();
  auto backwards = numbered(0, 44);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(read(*v, false), backwards);

  // After a record was read, NEXT and PREVIOUS move one record from it.
  v->set();
  EXPECT_EQ(read(*v, true, 21).back(), "p20");
  EXPECT_EQ(read(*v, false, 2), (std::vector<std::string>{"p19", "p18"}));
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"p19"});
}

TEST_P(ViewConformance, EmptyTableEndsAtOnce) {
  auto v = openView(parents, "FIL:SYSID");
  v->set();
  v->next();
  EXPECT_EQ(errorCode(), RecordNotAvailable);
  v->set();
  v->previous();
  EXPECT_EQ(errorCode(), RecordNotAvailable);
}

TEST_P(ViewConformance, SetAtBufferValuesWithTiesBrokenByNumber) {
  std::vector<std::int32_t> b;
  addParent("c");
  b.push_back(addParent("b"));
  addParent("a");
  b.push_back(addParent("b"));
  b.push_back(addParent("b"));
  auto v = openView(parents, "FIL:PARNAME");

  setText(parent, 0, "b");
  v->set(1);
  v->next();
  EXPECT_EQ(number(parent, 1), b.front()) << "first of the equal names";
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"b", "b", "c"}));

  setText(parent, 0, "b");
  v->set(1);
  v->previous();
  EXPECT_EQ(number(parent, 1), b.back()) << "last of the equal names";
  EXPECT_EQ(read(*v, false), (std::vector<std::string>{"b", "b", "a"}));

  setText(parent, 0, "bb");  // between the values: starts at the next one
  v->set(1);
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"c"});
}

TEST_P(ViewConformance, DescendingAndCaseFreeOrders) {
  for (const char* n : {"b", "A", "c", "B", "a"}) addParent(n);
  auto v = openView(parents, "-FIL:PARNAME");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"c", "b", "a", "B", "A"}));
  v->set();
  EXPECT_EQ(read(*v, false), (std::vector<std::string>{"A", "B", "a", "b", "c"}));

  v->setOrder("UPPER(FIL:PARNAME), -FIL:SYSID");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"a", "A", "B", "b", "c"}));
  setText(parent, 0, "b");  // SET at a value of an UPPER order is taken in upper case too
  v->set(1);
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"B"});
}

TEST_P(ViewConformance, TextsOrderByteWise) {
  // Code point order, which is UTF-8's byte order.
  for (const char* n : {"été", "a", "東", "Z", "😀", "À", "0", "Ωμέγα"}) addParent(n);
  auto v = openView(parents, "FIL:PARNAME");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"0", "Z", "a", "À", "été", "Ωμέγα", "東", "😀"}));
}

// Names in many scripts, up to the field's ten characters: stored and read
// back as they are, ordered by code point, paged from a position, and found
// by filters whose case mapping, lengths and parts the database and the
// program (through ODBC to SQLite, where the server cannot map case as the
// program does) count alike.
TEST_P(ViewConformance, NamesInEveryScriptAreStoredOrderedAndFoundAsTheyAre) {
  const std::vector<std::string> names{
      "Dvořáková", "Straßenbau", "Ελληνικά", "Москвичка", "İstanbullu", "東京都庁舎", "القاهرة",
      "ירושלים",   "नमस्ते",     "กรุงเทพฯ", "Zoë €5 😀",  "ǆemal",      "plain"};
  for (const auto& n : names) addParent(n);
  // A longer name keeps its first ten characters, never part of one.
  addParent("Ελληνικάκια");
  std::vector<std::string> stored = names;
  stored.push_back("Ελληνικάκι");
  std::vector<std::string> ordered = stored;
  std::sort(ordered.begin(), ordered.end());  // byte order is code point order in UTF-8

  auto v = openView(parents, "FIL:PARNAME");
  v->set();
  EXPECT_EQ(read(*v, true), ordered);
  v->set();
  read(*v, true, 5);
  const std::string at = v->position();
  EXPECT_EQ(read(*v, true, 2), (std::vector<std::string>{ordered[5], ordered[6]}));
  v->reset(at);
  EXPECT_EQ(read(*v, true, 2), (std::vector<std::string>{ordered[4], ordered[5]}));
  v->reset(at);
  EXPECT_EQ(read(*v, false, 2), (std::vector<std::string>{ordered[4], ordered[3]}));

  for (const std::string& name : stored) {
    SCOPED_TRACE(name);
    const std::string firstTwo(cutText(name, 2));
    const std::string third(cutText(std::string_view(name).substr(firstTwo.size()), 1));
    const std::size_t thirdAt = characterCount(std::string_view(name).substr(0, name.find(third))) + 1;
    for (const std::string& filter :
         {"FIL:PARNAME = '" + name + "'", "UPPER(FIL:PARNAME) = '" + upperText(name) + "'",
          "LOWER(FIL:PARNAME) = '" + lowerText(name) + "'", "SUB(FIL:PARNAME, 1, 2) = '" + firstTwo + "'",
          "INSTRING('" + third + "', FIL:PARNAME, 1, 1) = " + std::to_string(thirdAt)}) {
      SCOPED_TRACE(filter);
      auto found = openView(parents, "FIL:SYSID", filter);
      found->set();
      const std::vector<std::string> rows = read(*found, true);
      EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end());
      for (const std::string& row : rows)
        EXPECT_TRUE(upperText(row) == upperText(name) || cutText(row, 2) == firstTwo || row.find(third) != std::string::npos)
            << row;
    }
  }
}

TEST_P(ViewConformance, ResetToAPositionReadsThatRecordFirstOrTheNearest) {
  for (const auto& n : numbered(0, 29)) addParent(n);
  auto v = openView(parents, "FIL:PARNAME");
  v->set();
  read(*v, true, 11);  // p10
  const std::string at = v->position();
  ASSERT_EQ(errorCode(), 0);
  EXPECT_LT(at.size(), 100u);
  read(*v, true, 5);

  v->reset(at);
  EXPECT_EQ(read(*v, true, 2), (std::vector<std::string>{"p10", "p11"}));
  v->reset(at + "     ");  // kept blank-padded in a list column
  EXPECT_EQ(read(*v, false, 2), (std::vector<std::string>{"p10", "p09"}));

  // REGET reads the record in full; the file's position names it too.
  parent.clear();
  v->reget(at);
  ASSERT_EQ(errorCode(), 0);
  EXPECT_EQ(text(parent, 0), "p10");
  const std::string filePosition = parents.position();
  parents.remove();
  ASSERT_EQ(errorCode(), 0);

  v->reset(at);
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"p11"});
  v->reset(at);
  EXPECT_EQ(read(*v, false, 1), std::vector<std::string>{"p09"});
  v->reget(at);
  EXPECT_EQ(errorCode(), RecordNotFound);

  // A file position (or one from another order) is found by the record's key.
  parent.clear();
  setText(parent, 0, "p20");
  v->set(1);
  v->next();
  const std::string p20 = parents.position();
  v->reset(p20);
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"p20"});
  v->reset(filePosition);
  EXPECT_EQ(errorCode(), RecordNotFound);

  // RESET to the file's record in the buffer.
  setText(parent, 0, "p25");
  v->set(1);
  v->next();
  v->resetToRecord();
  EXPECT_EQ(read(*v, false, 2), (std::vector<std::string>{"p25", "p24"}));
}

TEST_P(ViewConformance, RangeOnTheChildKeyBothWays) {
  for (std::int32_t p = 1; p <= 3; ++p)
    for (const char* n : {"d", "a", "c", "b"}) addChild(p, n);
  auto v = openView(children, "CHI:PARSYSID,CHI:CHINAME,CHI:SYSID", "CHI:PARSYSID = 2 AND CHI:CHINAME >= 'b'");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"2/b", "2/c", "2/d"}));
  v->set();
  EXPECT_EQ(read(*v, false), (std::vector<std::string>{"2/d", "2/c", "2/b"}));

  // SET at the parent held in the buffer, as a list limited to one parent does.
  v->setFilter("CHI:PARSYSID = 3");
  child.clear();
  setNumber(child, 1, 3);
  v->set(1);
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"3/a", "3/b", "3/c", "3/d"}));

  v->setOrder("-CHI:PARSYSID,CHI:CHINAME");
  v->setFilter("CHI:CHINAME <= 'b' AND CHI:PARSYSID <> 2");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"3/a", "3/b", "1/a", "1/b"}));
  v->set();
  EXPECT_EQ(read(*v, false), (std::vector<std::string>{"1/b", "1/a", "3/b", "3/a"}));
}

TEST_P(ViewConformance, FilterValuesWithQuotesAndKeywordsMatchAsValues) {
  const std::vector<std::string> names{"O'Brien", "x'; DROP", "' OR 1=1", "; DELETE", "plain"};
  for (const auto& n : names) addParent(n);
  addChild(1, "survivor");
  auto v = openView(parents, "FIL:SYSID");
  for (const auto& n : names) {
    std::string quoted = "'";
    for (char c : n) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'";
    v->setFilter("FIL:PARNAME = " + quoted);
    ASSERT_EQ(errorCode(), 0) << n;
    v->set();
    EXPECT_EQ(read(*v, true), std::vector<std::string>{n}) << n;
  }
  v->setFilter("FIL:PARNAME = 'x''; DROP TABLE child; --'");
  v->set();
  EXPECT_TRUE(read(*v, true).empty());
  auto kids = openView(children, "CHI:SYSID");
  kids->set();
  EXPECT_EQ(read(*kids, true), std::vector<std::string>{"1/survivor"});
}

TEST_P(ViewConformance, UnparseableFiltersAndOrdersGive80AndKeepTheOldOne) {
  for (const char* n : {"a", "b"}) addParent(n);
  auto v = openView(parents, "FIL:SYSID", "FIL:PARNAME = 'b'");
  const char* badFilters[] = {"FIL:PARNAME =",        "FIL:NOSUCH = 1",       "(FIL:SYSID = 1",
                              "FIL:SYSID = 'open",    "NOSUCHFUNCTION(1) = 1", "FIL:SYSID = 1 1",
                              "SUB(FIL:PARNAME, 1)",  "FIL:SYSID = @n3",       "FIL:SYSID $ 2",
                              "AND FIL:SYSID = 1"};
  for (const char* f : badFilters) {
    v->setFilter(f);
    EXPECT_EQ(errorCode(), NotSupported) << f;
    EXPECT_FALSE(fileErrorText().empty()) << f;
  }
  for (const char* o : {"FIL:NOSUCH", "FIL:SYSID,", "-", "FIL:SYSID FIL:PARNAME"}) {
    v->setOrder(o);
    EXPECT_EQ(errorCode(), NotSupported) << o;
  }
  v->set();
  EXPECT_EQ(read(*v, true), std::vector<std::string>{"b"});
}

TEST_P(ViewConformance, FunctionsAndMixedComparisonsFilterAlike) {
  for (const char* n : {"Smith", "Smyth", "Johnson", "smith", "5", "05", "x5"}) addParent(n);
  struct Case {
    const char* filter;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"INSTRING('son',FIL:PARNAME,1,1) <> 0", {"Johnson"}},
      {"SUB(FIL:PARNAME,1,2) = 'Sm'", {"Smith", "Smyth"}},
      {"(UPPER(FIL:PARNAME) = 'SMITH')", {"Smith", "smith"}},
      {"NOT (FIL:PARNAME < 'a') AND FIL:PARNAME <> 'x5'", {"smith"}},
      {"FIL:PARNAME ~= 'Smith' AND FIL:PARNAME > 'Smith'", {"Smyth", "smith", "x5"}},
      // A text against a number compares as numbers where the text spells one:
      // done in C++, since no backend compares that way.
      {"FIL:PARNAME = 5", {"5", "05"}},
      {"FIL:SYSID > 0 AND FIL:PARNAME = 5 OR FIL:PARNAME = 'Smyth'", {"Smyth", "5", "05"}},
      {"LEN(CLIP(FIL:PARNAME)) = 5 AND FIL:PARNAME & '!' = 'Smith!'", {"Smith"}},
  };
  auto v = openView(parents, "FIL:SYSID");
  for (const auto& c : cases) {
    v->setFilter(c.filter);
    ASSERT_EQ(errorCode(), 0) << c.filter << ": " << fileErrorText();
    v->set();
    EXPECT_EQ(read(*v, true), c.expected) << c.filter;
    v->set();
    auto backwards = c.expected;
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(read(*v, false), backwards) << c.filter;
  }
}

TEST_P(ViewConformance, FilterEvaluatedInCppReadsOnPastPagesWithoutMatches) {
  for (const auto& n : numbered(0, 64)) addParent(n);
  auto v = openView(parents, "FIL:SYSID", "FIL:PARNAME = 'p63' OR FIL:SYSID = 'nothing' OR FIL:PARNAME = 'p02'");
  v->setFilter("SUB(FIL:PARNAME,2,2) = 63 OR SUB(FIL:PARNAME,2,2) = 2");  // text against number: in C++
  ASSERT_EQ(errorCode(), 0);
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"p02", "p63"}));
  v->set();
  EXPECT_EQ(read(*v, false), (std::vector<std::string>{"p63", "p02"}));
}

TEST_P(ViewConformance, WatchedRegetThenPutDetectsTheOtherStation) {
  const std::int32_t id = addParent("one");
  auto v = openView(parents, "FIL:SYSID");
  v->set();
  v->next();
  const std::string at = v->position();
  v->watch();
  v->reget(at);
  ASSERT_EQ(errorCode(), 0);

  Station other(2);
  other.run([&] {
    openFile(parents);
    setNumber(parent, 1, id);
    parents.get(0);
    setText(parent, 0, "changed");
    parents.put();
  });
  setText(parent, 0, "mine");
  parents.put();
  EXPECT_EQ(errorCode(), RecordChangedElsewhere);
}

TEST_P(ViewConformance, FlushShowsTheDatabaseAsItIsNow) {
  for (const char* n : {"a", "b", "c"}) addParent(n);
  auto v = openView(parents, "FIL:PARNAME");
  v->set();
  v->next();  // "a"; the page holds b and c too

  Station other(2);
  other.run([&] {
    openFile(parents);
    parent.clear();
    setText(parent, 0, "b");
    auto w = std::make_unique<View>(parents);
    w->open();
    w->setOrder("FIL:PARNAME");
    w->set(1);
    w->next();
    parents.remove();
    EXPECT_EQ(errorCode(), 0);
  });
  v->flush();
  EXPECT_EQ(read(*v, true), std::vector<std::string>{"c"});
}

TEST_P(ViewConformance, AShortPageAnswersTheEndUntilFlushedOrMoved) {
  for (const char* n : {"a", "b"}) addParent(n);
  auto v = openView(parents, "FIL:PARNAME");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"a", "b"}));
  Station other(2);
  other.run([&] {
    openFile(parents);
    addParent("c");
  });
  // The page that came back short still answers for the end: no statement
  // runs again to find what it already found.
  v->next();
  EXPECT_EQ(errorCode(), RecordNotAvailable);
  v->flush();
  EXPECT_EQ(read(*v, true), std::vector<std::string>{"c"});
  other.run([&] { addParent("d"); });
  v->next();
  EXPECT_EQ(errorCode(), RecordNotAvailable);
  // Moved to a position, the view reads the database again.
  v->reset(v->position());
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"c", "d"}));
}

TEST_P(ViewConformance, ViewNeedsItsFileOpen) {
  parents.close();
  View v(parents);
  v.open();
  EXPECT_EQ(errorCode(), FileNotOpen);
  v.next();
  EXPECT_EQ(errorCode(), FileNotOpen);
}

TEST_P(ViewConformance, ProjectedViewLeavesTheOtherFieldsOfTheBufferAlone) {
  for (const char* n : {"a", "b", "c"}) addChild(7, n);
  addChild(8, "d");
  auto v = openView(children, "CHI:SYSID");
  v->project({0});  // CHI:CHINAME; the number comes too, as the primary key

  child.clear();
  setNumber(child, 1, 555);
  v->set();
  v->next();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_EQ(text(child, 0), "a");
  EXPECT_GT(number(child, 2), 0);
  EXPECT_EQ(number(child, 1), 555) << "CHI:PARSYSID is not projected";

  // Positions and RESET work on what the view reads.
  v->next();
  const std::string at = v->position();
  ASSERT_EQ(errorCode(), 0);
  v->set();
  v->reset(at);
  EXPECT_EQ(read(*v, true, 1), std::vector<std::string>{"555/b"});

  // A filter that the database cannot take still sees the fields it names.
  v->setFilter("CHI:PARSYSID = '8' OR CHI:CHINAME = 'a'");
  v->set();
  EXPECT_EQ(read(*v, true), (std::vector<std::string>{"7/a", "8/d"})) << "the filter's field is read and loaded";
}

TEST_P(ViewConformance, PutAfterAProjectedReadWritesOnlyWhatWasReadOrChanged) {
  const std::int32_t first = addChild(7, "a");
  const std::int32_t second = addChild(7, "b");
  auto v = openView(children, "CHI:SYSID");
  v->project({0});
  auto stored = [&](std::int32_t id) {
    child.clear();
    setNumber(child, 2, id);
    children.get(0);
    EXPECT_EQ(errorCode(), 0);
    return std::to_string(number(child, 1)) + "/" + text(child, 0);
  };

  child.clear();  // CHI:PARSYSID is 0 in the buffer, and stays so
  v->set();
  v->next();
  setText(child, 0, "a2");
  children.put();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  children.put();  // a second PUT of the same record is no different
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_EQ(stored(first), "7/a2");

  child.clear();
  v->set();
  read(*v, true, 2);
  setNumber(child, 1, 9);  // changed by the program: written
  children.put();
  ASSERT_EQ(errorCode(), 0) << fileErrorText();
  EXPECT_EQ(stored(second), "9/b");

  // WATCH compares the whole row, read in full for the purpose.
  child.clear();
  children.watch();
  v->set();
  v->next();
  ASSERT_EQ(errorCode(), 0);
  Station other(2);
  other.run([&] {
    openFile(children);
    setNumber(child, 2, first);
    children.get(0);
    setNumber(child, 1, 3);
    children.put();
    EXPECT_EQ(errorCode(), 0);
  });
  setText(child, 0, "mine");
  children.put();
  EXPECT_EQ(errorCode(), RecordChangedElsewhere);
}

// A typed prefix, and on PostgreSQL a contained text, goes to the database
// as a condition the name's indexes serve, and finds exactly what the
// program's own evaluation of the filter finds: quotes, LIKE's own
// characters, trailing blanks, characters of every length in UTF-8, the last
// code point there is, and the case-blind forms (which no index serves).
TEST_P(ViewConformance, PrefixesAndContainedTextsReadThroughIndexesAndFindWhatTheProgramFinds) {
  const std::string last = utf8Of(0x10FFFF);
  const std::vector<std::string> names = {
      "Smith", "Smyth", "Sm", "sm", "smith", "Sm ith", "Sn", "O'Neil", "O'Brien", "Johnson", "5%0", "5_0",
      "5!0", "50", "Zoë", "Zoe", "Zoë €5", "東京", "東", "😀 Joy", "Straße", "STRASSE", "a" + last, "a" + last + "b",
      "b"};
  for (const std::string& n : names) addParent(n);
  // Which index the database's plan reads.
  enum Served { None, Range, Pattern };
  struct Case {
    std::string filter;
    Served served;
  };
  const Served contained = postgres() ? Pattern : None;
  const Case cases[] = {
      {"SUB(FIL:PARNAME,1,2) = 'Sm'", Range},
      {"SUB(FIL:PARNAME,1,3) = 'Sm '", Range},  // "Sm" then a blank or nothing
      {"SUB(FIL:PARNAME,1,3) = 'Sm'", Range},
      {"SUB(FIL:PARNAME,1,2) = 'O'''", Range},
      {"SUB(FIL:PARNAME,1,2) = '5%'", Range},
      {"SUB(FIL:PARNAME,1,2) = '5_'", Range},
      {"SUB(FIL:PARNAME,1,3) = 'Zoë'", Range},
      {"SUB(FIL:PARNAME,1,1) = '東'", Range},
      {"SUB(FIL:PARNAME,1,1) = '😀'", Range},
      {"SUB(FIL:PARNAME,1,2) = 'a" + last + "'", Range},  // no text above the range: only its start
      {"SUB(FIL:PARNAME,1,1) = 'Sm'", None},              // longer than compared: nothing
      {"SUB(FIL:PARNAME,1,1) = ' '", None},               // blank: not a prefix
      {"SUB(FIL:PARNAME,2,2) = 'mi'", None},
      {"SUB(UPPER(FIL:PARNAME),1,2) = 'SM'", None},
      {"(UPPER(FIL:PARNAME) = 'STRASSE')", None},
      {"(FIL:PARNAME = 'Smith')", Range},
      {"(FIL:PARNAME >= 'O') AND (FIL:PARNAME <= 'Sm')", Range},
      {"INSTRING('son',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('%',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('_',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('!',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('''',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('ë €',FIL:PARNAME,1,1) <> 0", contained},
      {"INSTRING('SS',UPPER(FIL:PARNAME),1,1) <> 0", None},
  };
  auto c = threadConnection(resolveDatabase(""));
  ASSERT_TRUE(c);
  const RecordDescription fields = parentRecord();
  auto v = openView(parents, "FIL:SYSID");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.filter);
    std::string error;
    ExprPtr tree = parseFilter(k.filter, fields, error);
    ASSERT_TRUE(tree) << error;
    std::vector<std::string> expected;
    for (const std::string& n : names) {
      const auto value = [&](int field) { return field == 0 ? SqlValue::ofText(n) : SqlValue::ofInteger(0); };
      if (isTrue(evaluate(*tree, fields, value))) expected.push_back(n);
    }
    v->setFilter(k.filter);
    ASSERT_EQ(errorCode(), 0) << fileErrorText();
    v->set();
    EXPECT_EQ(read(*v, true), expected);

    if (odbc()) continue;
    // The database's plan reads the index, or, where none serves, the table.
    const SplitFilter split = splitFilter(*tree, fields, c->dialect());
    ASSERT_TRUE(split.residual.empty());
    SqlFragment plan((postgres() ? "EXPLAIN SELECT \"SysId\" FROM " : "EXPLAIN QUERY PLAN SELECT \"SysId\" FROM ") +
                     tableName("dbo.Parent") + " WHERE ");
    plan += split.sql;
    if (postgres()) {
      ASSERT_TRUE(c->runText("SET enable_seqscan = off", nullptr));
    }
    std::vector<SqlRow> rows;
    ASSERT_TRUE(c->run(plan, &rows)) << fileErrorText();
    if (postgres()) {
      ASSERT_TRUE(c->runText("SET enable_seqscan = on", nullptr));
    }
    std::string text;
    for (const SqlRow& row : rows)
      for (const SqlValue& cell : row) text += cell.asText() + "\n";
    EXPECT_EQ(text.find("K_Parent_ParName") != std::string::npos, k.served == Range) << text;
    EXPECT_EQ(text.find("T_Parent_ParName") != std::string::npos, k.served == Pattern) << text;
  }
}

// The schema script runs again over a database made before the name had its
// indexes, and gives it them. The scripts are the native backends'.
class SchemaScripts : public ViewConformance {};

TEST_P(SchemaScripts, TheSchemaRunAgainGivesAnExistingDatabaseTheNameIndexes) {
  addParent("kept");
  std::ifstream in(std::string(TARSK_SOURCE_DIR) + (postgres() ? "/schema/postgresql.sql" : "/schema/sqlite.sql"));
  std::stringstream script;
  script << in.rdbuf();
  ASSERT_FALSE(script.str().empty());
  const std::string indexes =
      postgres() ? "SELECT indexname FROM pg_indexes WHERE schemaname = 'dbo' AND tablename = 'Parent' ORDER BY 1"
                 : "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Parent' AND sql IS NOT NULL "
                   "ORDER BY 1";
  const std::vector<std::string> made = column(indexes);
  EXPECT_NE(std::find(made.begin(), made.end(), "K_Parent_ParName"), made.end());
  // Debian's server ships the trigram extension.
  if (postgres()) {
    EXPECT_NE(std::find(made.begin(), made.end(), "T_Parent_ParName"), made.end());
  }
  for (const std::string& index : made)
    if (index != "PK_Parent") sql("DROP INDEX " + std::string(postgres() ? "dbo." : "") + "\"" + index + "\"");
  sql(script.str());
  EXPECT_EQ(column(indexes), made);
  EXPECT_EQ(column("SELECT \"ParName\" FROM " + tableName("dbo.Parent")), std::vector<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(Backends, ViewConformance, ::testing::ValuesIn(allBackends()), backendName);
INSTANTIATE_TEST_SUITE_P(Backends, SchemaScripts, ::testing::Values("sqlite", "postgresql"), backendName);

}  // namespace
}  // namespace rt::test
