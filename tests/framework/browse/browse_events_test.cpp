// The browse's events on the headless screen over both backends: update
// requests and the page rebuilt on their result, the keys and the popup
// menu, the letter locator, and the selecting browse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <set>

#include "framework/services/toolbar_buttons.h"
#include "item_browse.h"
#include "runtime/core/fixed_text.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/properties.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BrowseEventsTest : public BrowseTest {
 protected:
  std::string selectedName() {
    auto names = shownNames();
    int row = selectedRow();
    return row >= 1 && row <= static_cast<int>(names.size()) ? names[static_cast<std::size_t>(row) - 1] : "";
  }
  void key(int code, int character = 0) { screen.key(browseWindow(), ItemList, code, character); }
  void typeLetter(char c) {
    int code = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    key(code, c);
  }

  // Notes each request the update procedure gets, with the record's name.
  ItemBrowseOptions recording(std::function<std::uint8_t(ItemBrowse&, std::uint8_t)> then = storeRecord) {
    ItemBrowseOptions options;
    options.update = [this, then](ItemBrowse& browse, std::uint8_t request) {
      {
        std::lock_guard lock(mutex);
        std::string name(rt::rtrim(rt::AnyRef::field(browse.files().record, "ITM:NAME").get().text()));
        requests.push_back(std::to_string(request) + " " + name);
      }
      return then(browse, request);
    };
    return options;
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return requests;
  }

  std::mutex mutex;
  std::vector<std::string> requests;
};

// Sets the record's number and name and stores it.
std::function<std::uint8_t(ItemBrowse&, std::uint8_t)> storeAs(std::string name, std::int32_t number) {
  return [name, number](ItemBrowse& browse, std::uint8_t request) {
    rt::AnyRef::field(browse.files().record, "ITM:NAME").set(name);
    rt::AnyRef::field(browse.files().record, "ITM:NUM").set(number);
    return BrowseTest::storeRecord(browse, request);
  };
}

TEST_P(BrowseEventsTest, ButtonsAndKeysAskTheUpdateProcedureForTheSelectedRecord) {
  addNumbered(5);
  ItemBrowseOptions options = recording([](ItemBrowse&, std::uint8_t) { return RequestCancelled; });
  startBrowse(options);
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 2);
  screen.press(w, ChangeButton);
  screen.chooseRow(w, ItemList, 3);
  key(rt::key::CtrlEnter);
  screen.doubleClick(w, ItemList, 4);
  key(rt::key::Delete);
  key(rt::key::Insert);
  EXPECT_THAT(seen(), ElementsAre("2 r02", "2 r03", "2 r04", "3 r04", "1 "));
  // A cancelled request leaves the page as it was.
  EXPECT_EQ(shownNames().size(), 5u);
  EXPECT_EQ(selectedName(), "r04");
}

// A header click selects the sort order its column leads (its first free key
// component); a column that leads no order changes nothing.
TEST_P(BrowseEventsTest, AHeaderClickSelectsTheSortOrderItsColumnLeads) {
  addItem("c", 1);
  addItem("a", 3);
  addItem("b", 2);
  struct Case {
    std::vector<ItemKey> orders;  // the first is current at the start
    int column;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{ItemPK, ItemByName, ItemByNumber}, 1, {"a", "b", "c"}},
      {{ItemPK, ItemByName, ItemByNumber}, 2, {"c", "b", "a"}},
      {{ItemByName, ItemByNumber}, 1, {"a", "b", "c"}},  // leads the current order already
      {{ItemByName}, 2, {"a", "b", "c"}},                // leads none
      {{ItemPK}, 1, {"c", "a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column) + " of " + std::to_string(c.orders.size()) + " orders");
    ItemBrowseOptions options;
    options.order = c.orders.front();
    options.moreOrders.assign(c.orders.begin() + 1, c.orders.end());
    startBrowse(options);
    const int w = browseWindow();
    screen.clickHeader(w, ItemList, c.column);
    EXPECT_EQ(shownNames(), c.shown);
    screen.press(w, CloseButton);
    screen.waitIdle();
  }
}

TEST_P(BrowseEventsTest, AChangedRecordIsShownOnTheSameRowOrHigherNearTheStart) {
  addNumbered(25);
  ItemBrowseOptions options = recording(storeAs("moved", 12));
  options.order = ItemByNumber;
  startBrowse(options);
  const int w = browseWindow();
  key(rt::key::PgDn);
  screen.chooseRow(w, ItemList, 8);  // r18
  screen.press(w, ChangeButton);
  // Number 12 sorts it after r12: the page is rebuilt around it, on row 8.
  EXPECT_THAT(shownNames(), ElementsAre("r06", "r07", "r08", "r09", "r10", "r11", "r12", "moved", "r13", "r14"));
  EXPECT_EQ(selectedRow(), 8);
}

TEST_P(BrowseEventsTest, NearTheStartTheChangedRecordMovesUp) {
  addNumbered(25);
  ItemBrowseOptions options = recording(storeAs("early", 2));
  options.order = ItemByNumber;
  startBrowse(options);
  const int w = browseWindow();
  key(rt::key::PgDn);
  screen.chooseRow(w, ItemList, 8);
  screen.press(w, ChangeButton);
  EXPECT_THAT(shownNames(), ElementsAre("r01", "r02", "early", "r03", "r04", "r05", "r06", "r07", "r08", "r09"));
  EXPECT_EQ(selectedRow(), 3);
}

TEST_P(BrowseEventsTest, ADeletedRowDisappearsAndThePageIsRefilled) {
  addNumbered(25);
  startBrowse(recording());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 3);
  screen.press(w, DeleteButton);
  EXPECT_THAT(seen(), ElementsAre("3 r03"));
  EXPECT_THAT(shownNames(), ElementsAre("r01", "r02", "r04", "r05", "r06", "r07", "r08", "r09", "r10", "r11"));
  EXPECT_EQ(selectedName(), "r04");
  EXPECT_EQ(tableNames().size(), 24u);
}

TEST_P(BrowseEventsTest, AnInsertedRecordIsShownAndSelected) {
  addNumbered(25);
  ItemBrowseOptions options = recording(storeAs("new", 14));
  options.order = ItemByNumber;
  startBrowse(options);
  screen.press(browseWindow(), InsertButton);
  EXPECT_EQ(selectedName(), "new");
  EXPECT_EQ(shownNames().size(), 10u);
}

TEST_P(BrowseEventsTest, AnEmptyBrowseStillInsertsFromTheKey) {
  startBrowse(recording(storeAs("first", 1)));
  key(rt::key::Insert);
  EXPECT_THAT(seen(), ElementsAre("1 "));
  EXPECT_THAT(shownNames(), ElementsAre("first"));
  EXPECT_FALSE(screen.disabled(browseWindow(), ChangeButton));
}

TEST_P(BrowseEventsTest, TheToolbarsInsertAnotherLoopsUntilTheNavigationRequestIsCleared) {
  int calls = 0;
  ItemBrowseOptions options = recording([&calls](ItemBrowse& browse, std::uint8_t request) {
    ++calls;
    rt::AnyRef::field(browse.files().record, "ITM:NAME").set("n" + std::to_string(calls));
    browse.navigation = calls < 3 ? TbInsert : 0;
    return BrowseTest::storeRecord(browse, request);
  });
  startBrowse(options);
  screen.press(browseWindow(), InsertButton);
  // Each pass starts from a cleared buffer.
  EXPECT_THAT(seen(), ElementsAre("1 ", "1 ", "1 "));
  EXPECT_THAT(tableNames(), ElementsAre("n1", "n2", "n3"));
  EXPECT_EQ(selectedName(), "n3");
}

TEST_P(BrowseEventsTest, ARightClickSelectsTheRowAndOpensThePopupMenu) {
  addNumbered(5);
  startBrowse(recording([](ItemBrowse&, std::uint8_t) { return RequestCancelled; }));
  screen.answerNextPopup("Change");
  screen.rightClick(browseWindow(), ItemList, 4);
  const auto popups = screen.popups();
  ASSERT_EQ(popups.size(), 1u);
  std::vector<std::string> texts;
  for (const auto& entry : popups[0].entries) texts.push_back(entry.text);
  EXPECT_THAT(texts, ElementsAre("&Insert", "&Change", "&Delete"));
  EXPECT_THAT(seen(), ElementsAre("2 r04"));
  // After the update procedure the right button is forgotten: no second menu.
  EXPECT_EQ(screen.popups().size(), 1u);
  EXPECT_EQ(selectedName(), "r04");
}

TEST_P(BrowseEventsTest, TheLetterLocatorWalksThroughTheRecordsThatBeginWithTheLetter) {
  addItems({"Bob", "apple", "banana", "berry", "cherry", "date"});
  struct Case {
    std::uint8_t noCase;
    std::vector<std::pair<char, const char*>> typed;  // letter -> selected afterwards
  } cases[] = {
      {1, {{'b', "banana"}, {'b', "berry"}, {'b', "banana"}, {'B', "berry"}, {'c', "cherry"}}},
      // Case counts: "B" sorts before every lower-case name.
      {0, {{'b', "banana"}, {'B', "Bob"}, {'z', "date"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.noCase));
    startBrowse({.order = ItemByName, .locator = true, .noCase = c.noCase});
    EXPECT_EQ(selectedName(), "Bob");
    for (auto [letter, expected] : c.typed) {
      SCOPED_TRACE(letter);
      typeLetter(letter);
      EXPECT_EQ(selectedName(), expected);
    }
    screen.closeWindow(browseWindow());
  }
}

// Letters of any script locate: the typed character, whatever its length
// in bytes, is the value the list is located at, and typing it again walks
// through the records that begin with it.
TEST_P(BrowseEventsTest, TheLetterLocatorTakesLettersOfAnyScript) {
  addItems({"apple", "zebra", "Łódź", "łąka", "Ωmega", "東京", "東北", "😀 smile"});
  startBrowse({.order = ItemByName, .locator = true});
  const std::pair<char32_t, const char*> typed[] = {
      {U'ł', "łąka"}, {U'Ω', "Ωmega"}, {U'東', "東京"}, {U'東', "東北"}, {U'😀', "😀 smile"}, {U'Ł', "Łódź"}};
  for (auto [letter, expected] : typed) {
    SCOPED_TRACE(expected);
    key(0, static_cast<int>(letter));
    EXPECT_EQ(selectedName(), expected);
  }
}

TEST_P(BrowseEventsTest, ALetterAtTheLastRecordRestartsAtTheLetter) {
  addItems({"alpha", "beta", "gamma"});
  startBrowse({.order = ItemByName, .locator = true});
  key(rt::key::End);
  typeLetter('b');
  EXPECT_EQ(selectedName(), "beta");
  key(rt::key::End);
  typeLetter('z');  // nothing at or after it: the last page, its last record
  EXPECT_EQ(selectedName(), "gamma");
  key(rt::key::F1);  // not a character: nothing moves
  EXPECT_EQ(selectedName(), "gamma");
}

TEST_P(BrowseEventsTest, ALocatorOnANumberComparesTheFirstCharacterOfItsText) {
  addNumbered(25);
  startBrowse({.order = ItemByNumber, .locator = true});
  typeLetter('9');
  EXPECT_EQ(selectedName(), "r09");
  typeLetter('2');
  EXPECT_EQ(selectedName(), "r02");
  typeLetter('2');  // the next number, 3, begins otherwise: back to the first at or after 2
  EXPECT_EQ(selectedName(), "r02");
}

TEST_P(BrowseEventsTest, ALocatorKeyInAnEmptyListSetsTheValueWithoutMoving) {
  startBrowse({.order = ItemByName, .locator = true});
  typeLetter('b');
  EXPECT_TRUE(shownNames().empty());
  EXPECT_TRUE(screen.disabled(browseWindow(), LocatorEntry));
}

TEST_P(BrowseEventsTest, SelectingKeepsTheChosenRecordAndCancellingRestoresTheBuffer) {
  addNumbered(5);
  struct Case {
    bool choose;
    const char* nameAfter;
    int response;
  } cases[] = {{true, "r03", RequestCompleted}, {false, "before", RequestCancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choose);
    startBrowse({.request = SelectRecord, .buttons = false, .selectButton = true, .nameBefore = "before"});
    const int w = browseWindow();
    EXPECT_FALSE(screen.disabled(w, SelectButton));
    if (c.choose) {
      screen.doubleClick(w, ItemList, 3);  // presses Select
    } else {
      screen.chooseRow(w, ItemList, 3);
      screen.press(w, CloseButton);
    }
    EXPECT_FALSE(screen.findWindow("Items"));
    EXPECT_EQ(response, c.response);
    EXPECT_EQ(nameAfter, c.nameAfter);
  }
}

TEST_P(BrowseEventsTest, ASelectingBrowseStartsAtTheRecordInTheBuffer) {
  addNumbered(25);
  startBrowse({.order = ItemByName, .request = SelectRecord, .buttons = false, .selectButton = true,
               .nameBefore = "r17"});
  EXPECT_EQ(selectedName(), "r17");
}

TEST_P(BrowseEventsTest, TheToolbarsNavigationButtonsScrollTheList) {
  addNumbered(25);
  startBrowse({.toolbar = true});
  const int w = browseWindow();
  screen.press(w, TbPageDown);
  EXPECT_EQ(selectedName(), "r11");
  screen.press(w, TbBottom);
  EXPECT_EQ(selectedName(), "r25");
  screen.press(w, TbUp);
  EXPECT_EQ(selectedName(), "r24");
  screen.press(w, TbTop);
  EXPECT_EQ(selectedName(), "r01");
}

INSTANTIATE_TEST_SUITE_P(Backends, BrowseEventsTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

// Every statement the browse runs, seen through a log on its connections.
class LocatorStatementsTest : public BrowseEventsTest {
 protected:
  // A character typed with the key that makes it (the key code says which
  // key, the character what it typed: '"' is Shift with the quote key).
  struct Typed {
    int code;
    char character;
  };
  std::set<std::string> statementsFor(Typed typed) {
    logging.log->clear();
    key(typed.code, static_cast<unsigned char>(typed.character));
    const auto statements = logging.log->statements();
    return {statements.begin(), statements.end()};
  }

  rt::test::StatementLogging logging;  // made with the fixture: before SetUp connects
};

// Letters that are SQL syntax, or beyond ASCII, are only values to the
// locator: each finds the first name at or after it (the last one when none
// is), and runs no statement that a plain letter does not run too.
TEST_P(LocatorStatementsTest, LettersCarryingSqlRunOnlyTheStatementsOfPlainLetters) {
  addItems({"''quote", ";semi", "\"dq", "\\bs", "plain", "zeta"});  // quotes doubled for the INSERT
  startBrowse({.order = ItemByName, .locator = true});
  std::set<std::string> plain;
  // '~' lies past every name: the browse then shows its last page.
  for (Typed typed : {Typed{'P', 'p'}, Typed{'A', 'a'}, Typed{'Z', 'z'}, Typed{'0', '0'},
                      Typed{rt::key::Shift + 192, '~'}}) {
    const auto statements = statementsFor(typed);
    plain.insert(statements.begin(), statements.end());
  }
  ASSERT_FALSE(plain.empty());

  const int shift = rt::key::Shift;
  struct Case {
    Typed typed;
    const char* selected;
  } cases[] = {{{rt::key::Quote, '\''}, "'quote"},   {{186, ';'}, ";semi"},
               {{shift + rt::key::Quote, '"'}, "\"dq"}, {{220, '\\'}, "\\bs"},
               {{0, '\xE9'}, "zeta"},                  {{0, '\xFF'}, "zeta"},
               {{shift + '5', '%'}, "'quote"},          {{shift + 189, '_'}, "plain"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.character);
    key(rt::key::Home);
    for (const std::string& statement : statementsFor(c.typed)) EXPECT_TRUE(plain.count(statement)) << statement;
    EXPECT_EQ(selectedName(), c.selected);
  }
  EXPECT_THAT(tableNames(), ElementsAre("'quote", ";semi", "\"dq", "\\bs", "plain", "zeta"));
}

INSTANTIATE_TEST_SUITE_P(Backends, LocatorStatementsTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
