// Edit in place on the headless screen over both backends: an entry laid
// over a cell of the selected row, Tab and Shift+Tab between the editable
// cells, rows completed by the browse's action bytes (save, discard, ask),
// new rows inserted in the list, failed saves kept in edit, and the events
// that end editing delivered afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/browse/edit_in_place_manager.h"
#include "item_browse.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/properties.h"

namespace fwtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int NameColumn = 1, NumberColumn = 2;

class EditInPlaceTest : public BrowseTest {
 protected:
  void SetUp() override {
    BrowseTest::SetUp();
    EditInPlaceModule(0);
  }
  void TearDown() override {
    BrowseTest::TearDown();
    EditInPlaceModule(1);
  }

  static ItemBrowseOptions inPlace() {
    ItemBrowseOptions options;
    options.editInPlace = true;
    return options;
  }
  // The entry laid over a cell of the list now: (column, control); (0, 0)
  // while nothing is edited.
  std::pair<int, int> editor() {
    auto list = screen.control(browseWindow(), ItemList);
    if (!list) return {0, 0};
    for (const auto& [key, value] : list->other)
      if (key.first == rt::prop::Edit && !value.empty() && value != "0") return {key.second, std::stoi(value)};
    return {0, 0};
  }
  int editedColumn() { return editor().first; }
  void key(int code) { screen.key(browseWindow(), editor().second, code); }
  void type(const std::string& text) { screen.type(browseWindow(), editor().second, text); }
  void change(int row) {
    screen.chooseRow(browseWindow(), ItemList, row);
    screen.press(browseWindow(), ChangeButton);
  }
  // The cells the list shows in a row (1-based).
  std::vector<std::string> shownRow(int row) {
    const auto rows = screen.listRows(browseWindow(), ItemList);
    return row >= 1 && row <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row) - 1]
                                                            : std::vector<std::string>{};
  }
  std::vector<std::string> numbers() {
    return column("SELECT \"INum\" FROM " + itemTableName() + " ORDER BY \"IId\"");
  }
};

TEST_P(EditInPlaceTest, TheEntryLiesOverTheCellWithTheFocusAndGoesWhenEditingEnds) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  const int w = browseWindow();
  change(2);
  auto [column, entry] = editor();
  ASSERT_EQ(column, NameColumn);
  ASSERT_NE(entry, 0);
  EXPECT_TRUE(screen.shown(w, entry));
  EXPECT_EQ(screen.focus(w), entry);
  EXPECT_EQ(screen.text(w, entry), "bee");
  // The list's frame, its header, one row down; the name column's width.
  EXPECT_EQ(screen.control(w, entry)->position, (rt::Rect{4 + 1, 4 + 1 + 10 + 9, 80, 9}));
  key(rt::key::Tab);
  EXPECT_EQ(editedColumn(), NumberColumn);
  EXPECT_EQ(screen.control(w, editor().second)->position, (rt::Rect{4 + 1 + 80, 4 + 1 + 10 + 9, 40, 9}));
  key(rt::key::ShiftTab);
  EXPECT_EQ(editedColumn(), NameColumn);
  key(rt::key::Esc);
  EXPECT_EQ(editor(), (std::pair<int, int>{0, 0}));
  EXPECT_FALSE(screen.control(w, entry).has_value());
  EXPECT_EQ(screen.focus(w), ItemList);
}

// Tab on the last editable column completes the row; TABACTION 0 asks.
TEST_P(EditInPlaceTest, TabOnTheLastColumnAsksWhetherToSave) {
  struct Case {
    unsigned answer;
    std::vector<std::string> names;
    bool stillEditing;
  };
  for (const Case& c : {Case{rt::ButtonYes, {"ant", "bug", "cat"}, false}, Case{rt::ButtonNo, {"ant", "bee", "cat"}, false},
                        Case{rt::ButtonCancel, {"ant", "bee", "cat"}, true}}) {
    SCOPED_TRACE(c.answer);
    sql("DELETE FROM " + itemTableName());
    addItems({"ant", "bee", "cat"});
    startBrowse(inPlace());
    change(2);
    type("bug");
    key(rt::key::Tab);
    screen.answerNextMessage(c.answer);
    key(rt::key::Tab);
    ASSERT_FALSE(screen.messages().empty());
    EXPECT_EQ(screen.messages().back().title, "Save Record");
    EXPECT_EQ(screen.messages().back().text, "Do you want to save the changes to this record?");
    EXPECT_EQ(tableNames(), c.names);
    // Cancel goes on editing from the first editable column.
    EXPECT_EQ(editedColumn(), c.stillEditing ? NameColumn : 0);
    if (c.stillEditing) key(rt::key::Esc);
    EXPECT_THAT(shownNames(), ElementsAre("ant", c.names[1], "cat"));
    screen.closeWindow(browseWindow());
  }
}

TEST_P(EditInPlaceTest, EnterWithEnterActionZeroSavesWithoutAsking) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  change(3);
  type("cow");
  key(rt::key::Tab);
  type("42");
  key(rt::key::Enter);
  EXPECT_THAT(screen.messages(), IsEmpty());
  EXPECT_EQ(editedColumn(), 0);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cow"));
  EXPECT_THAT(numbers(), ElementsAre("1", "2", "42"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "cow"));
  EXPECT_EQ(selectedRow(), 3);
}

TEST_P(EditInPlaceTest, EscDiscardsAChangeAndAnInsertLosesItsRow) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  const int w = browseWindow();
  change(1);
  type("emu");
  key(rt::key::Esc);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cat"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "cat"));

  screen.chooseRow(w, ItemList, 2);
  screen.press(w, InsertButton);
  // The new row lies after the selected one, in edit.
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "", "cat"));
  EXPECT_EQ(selectedRow(), 3);
  EXPECT_EQ(editedColumn(), NameColumn);
  type("fly");
  key(rt::key::Esc);
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "cat"));
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cat"));
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(EditInPlaceTest, AnInsertedRowIsSavedAndShownAsARecord) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 1);
  screen.press(w, InsertButton);
  type("ape");
  key(rt::key::Tab);
  type("7");
  key(rt::key::Enter);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cat", "ape"));
  EXPECT_THAT(numbers(), ElementsAre("1", "2", "3", "7"));
  // Ordered by id, the new record comes last and is the selected one.
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "cat", "ape"));
  EXPECT_EQ(selectedRow(), 4);
}

TEST_P(EditInPlaceTest, NewRowsGoBeforeTheSelectedRowOrAfterTheLastRecord) {
  struct Case {
    std::uint8_t place;
    std::vector<std::string> shown;
    int row;
  };
  for (const Case& c : {Case{EditInPlaceManager::InsertBefore, {"r01", "", "r02", "r03"}, 2},
                        Case{EditInPlaceManager::InsertAtEnd, {"r01", "r02", "r03", ""}, 4},
                        Case{0, {"r01", "r02", "", "r03"}, 3}}) {
    SCOPED_TRACE(static_cast<int>(c.place));
    sql("DELETE FROM " + itemTableName());
    addNumbered(3);
    ItemBrowseOptions options = inPlace();
    options.insertPlace = c.place;
    startBrowse(options);
    const int w = browseWindow();
    screen.chooseRow(w, ItemList, 2);
    screen.press(w, InsertButton);
    EXPECT_EQ(shownNames(), c.shown);
    EXPECT_EQ(selectedRow(), c.row);
    key(rt::key::Esc);
    EXPECT_THAT(shownNames(), ElementsAre("r01", "r02", "r03"));
    screen.closeWindow(w);
  }
}

// A numbered record is stored as soon as it is primed: a discarded insert
// takes it back out of the table, a saved one keeps its number.
TEST_P(EditInPlaceTest, ADiscardedInsertCancelsItsNumberAndASavedOneKeepsIt) {
  addItems({"ant", "bee"});
  files.reset();
  files = std::make_unique<ItemFiles>(errors, true);
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 2);
  screen.press(w, InsertButton);
  EXPECT_THAT(numbers(), ElementsAre("1", "2", "3"));
  EXPECT_EQ(screen.text(w, editor().second), "");
  type("cow");
  key(rt::key::Esc);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee"));

  screen.press(w, InsertButton);
  type("cow");
  key(rt::key::Enter);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cow"));
  EXPECT_THAT(numbers(), ElementsAre("1", "2", "3"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "cow"));
}

TEST_P(EditInPlaceTest, AnInsertIntoAFullPageDropsARowAndBringsItBackWhenDiscarded) {
  addNumbered(12);
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 10);
  screen.press(w, InsertButton);
  // The selected row was the last: the first row makes room.
  EXPECT_THAT(shownNames(), ElementsAre("r02", "r03", "r04", "r05", "r06", "r07", "r08", "r09", "r10", ""));
  EXPECT_EQ(selectedRow(), 10);
  key(rt::key::Esc);
  EXPECT_EQ(shownNames().size(), 10u);
  EXPECT_EQ(tableNames().size(), 12u);
}

// An unchanged row is never saved: every completion is a discard, so even
// a row whose bytes ask is left without a question.
TEST_P(EditInPlaceTest, AnUnchangedRowIsNeverSaved) {
  addItems({"ant", "bee"});
  ItemBrowseOptions options = inPlace();
  options.tabAction = 3;
  options.enterAction = 3;
  startBrowse(options);
  const int w = browseWindow();
  change(1);
  key(rt::key::Tab);
  key(rt::key::Tab);
  EXPECT_EQ(editedColumn(), 0);
  screen.press(w, InsertButton);
  key(rt::key::Enter);
  EXPECT_THAT(screen.messages(), IsEmpty());
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee"));
}

TEST_P(EditInPlaceTest, DownWithArrowAction8Plus16SavesAndEditsTheSameColumnOnTheNextRecord) {
  addItems({"ant", "bee", "cat"});
  ItemBrowseOptions options = inPlace();
  options.arrowAction = 8 + 16;
  startBrowse(options);
  change(1);
  key(rt::key::Tab);
  type("11");
  key(rt::key::Down);
  EXPECT_THAT(numbers(), ElementsAre("11", "2", "3"));
  EXPECT_EQ(selectedRow(), 2);
  EXPECT_EQ(editedColumn(), NumberColumn);
  EXPECT_EQ(screen.text(browseWindow(), editor().second), "2");
  type("22");
  key(rt::key::Up);
  EXPECT_THAT(numbers(), ElementsAre("11", "22", "3"));
  EXPECT_EQ(selectedRow(), 1);
  EXPECT_EQ(editedColumn(), NumberColumn);
  key(rt::key::Esc);
  EXPECT_EQ(editedColumn(), 0);
}

TEST_P(EditInPlaceTest, DoubleClickStartsOnTheClickedColumnAndAClickMovesBetweenCells) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.doubleClick(w, ItemList, 3, NumberColumn);
  EXPECT_EQ(selectedRow(), 3);
  EXPECT_EQ(editedColumn(), NumberColumn);
  EXPECT_EQ(screen.text(w, editor().second), "3");
  // A click on the edited row's other cell moves the entry there.
  rt::UserInput click = rt::UserInput::choose(ItemList, 3);
  click.column = NameColumn;
  screen.send(w, click);
  screen.waitIdle();
  EXPECT_EQ(editedColumn(), NameColumn);
  key(rt::key::Esc);
}

// Clicking another row completes the edited row by FOCUSLOSSACTION and
// moves the selection there.
TEST_P(EditInPlaceTest, ClickingAnotherRowCompletesTheRowByTheFocusLossRule) {
  struct Case {
    std::uint8_t focusLoss;
    std::string saved;
  };
  for (const Case& c : {Case{0, "ape"}, Case{1, "ape"}, Case{2, "ant"}}) {
    SCOPED_TRACE(static_cast<int>(c.focusLoss));
    sql("DELETE FROM " + itemTableName());
    addItems({"ant", "bee", "cat"});
    ItemBrowseOptions options = inPlace();
    options.focusLossAction = c.focusLoss;
    startBrowse(options);
    const int w = browseWindow();
    change(1);
    type("ape");
    screen.chooseRow(w, ItemList, 3);
    EXPECT_EQ(editedColumn(), 0);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(tableNames().front(), c.saved);
    EXPECT_EQ(shownNames().front(), c.saved);
    screen.closeWindow(w);
  }
  EXPECT_THAT(screen.messages(), IsEmpty());
}

// The page was read before another station changed a row: editing starts
// from the record as stored now, so a row the user leaves as it is is not
// written back over that change, and what is typed lands on top of it.
TEST_P(EditInPlaceTest, EditingStartsFromTheRecordAsStoredNow) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  sql("UPDATE " + itemTableName() + " SET \"INum\" = 99 WHERE \"IName\" = 'bee'");
  change(2);
  EXPECT_EQ(shownRow(2), (std::vector<std::string>{"bee", "99"}));
  EXPECT_EQ(screen.text(browseWindow(), editor().second), "bee");
  key(rt::key::Enter);
  EXPECT_THAT(numbers(), ElementsAre("1", "99", "3"));

  change(2);
  type("bat");
  key(rt::key::Enter);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bat", "cat"));
  EXPECT_THAT(numbers(), ElementsAre("1", "99", "3"));
  EXPECT_THAT(screen.messages(), IsEmpty());
}

// Another station saves the row while it is edited: the save is refused,
// the row shows that station's version and stays in edit, and only what the
// user types from there is saved.
TEST_P(EditInPlaceTest, ARowChangedByAnotherStationWhileEditedShowsTheirVersion) {
  for (const std::string typedAfter : {"", "bat"}) {
    SCOPED_TRACE(typedAfter);
    sql("DELETE FROM " + itemTableName());
    addItems({"ant", "bee", "cat"});
    startBrowse(inPlace());
    const int w = browseWindow();
    change(2);
    sql("UPDATE " + itemTableName() + " SET \"INum\" = 99 WHERE \"IName\" = 'bee'");
    type("boa");
    screen.answerNextMessage(rt::ButtonOk);
    key(rt::key::Enter);
    ASSERT_FALSE(screen.messages().empty());
    EXPECT_EQ(screen.messages().back().title, "Record Was Not Updated");
    EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cat"));
    EXPECT_EQ(editedColumn(), NameColumn);
    EXPECT_EQ(screen.text(w, editor().second), "bee");
    EXPECT_EQ(shownRow(2), (std::vector<std::string>{"bee", "99"}));

    if (!typedAfter.empty()) type(typedAfter);
    key(rt::key::Enter);
    EXPECT_EQ(editedColumn(), 0);
    EXPECT_THAT(tableNames(), ElementsAre("ant", typedAfter.empty() ? "bee" : typedAfter, "cat"));
    EXPECT_THAT(numbers(), ElementsAre("1", "99", "3"));
    screen.closeWindow(w);
  }
}

TEST_P(EditInPlaceTest, AnInsertThatBreaksAUniqueKeyStaysInEditUntilDiscarded) {
  addItems({"ant", "bee"});
  sql("CREATE UNIQUE INDEX \"TI_unique_name\" ON " + itemTableName() + " (\"IName\")");
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 2);
  screen.press(w, InsertButton);
  type("ant");
  key(rt::key::Enter);
  EXPECT_EQ(editedColumn(), NameColumn);
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee", "ant"));
  key(rt::key::Esc);
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee"));
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee"));
}

// The event that ends editing - the window closed, another control pressed -
// completes the row by FOCUSLOSSACTION and is delivered afterwards.
TEST_P(EditInPlaceTest, ClosingTheWindowWhileEditingSavesByTheFocusLossRuleAndCloses) {
  for (bool byButton : {false, true}) {
    SCOPED_TRACE(byButton ? "Close button" : "close box");
    sql("DELETE FROM " + itemTableName());
    addItems({"ant", "bee"});
    startBrowse(inPlace());
    const int w = browseWindow();
    change(2);
    type("boa");
    if (byButton)
      screen.press(w, CloseButton);
    else
      screen.closeWindow(w);
    EXPECT_FALSE(screen.findWindow("Items").has_value());
    EXPECT_EQ(response, RequestCancelled);
    EXPECT_THAT(tableNames(), ElementsAre("ant", "boa"));
  }
}

TEST_P(EditInPlaceTest, ResizingTheWindowWhileEditingSavesTheRowAndTheListFollowsTheWindow) {
  addItems({"ant", "bee"});
  ItemBrowseOptions options = inPlace();
  options.resizer = true;
  startBrowse(options);
  const int w = browseWindow();
  const int listWidth = screen.control(w, ItemList)->position.width;
  change(1);
  type("asp");
  screen.resize(w, 300, 200);
  EXPECT_EQ(editedColumn(), 0);
  EXPECT_THAT(tableNames(), ElementsAre("asp", "bee"));
  // The window took its new size: the list follows it.
  EXPECT_GT(screen.control(w, ItemList)->position.width, listWidth);
}

// Cancel to the save question when the window is closed or resized: the row
// stays in edit with what was typed and the window stays open; the new size
// is taken when editing ends.
TEST_P(EditInPlaceTest, KeepingTheRowWhenTheWindowClosesOrResizesGoesOnEditing) {
  struct Case {
    const char* name;
    bool insert, resize;
  };
  for (const Case& c : {Case{"insert, close", true, false}, Case{"change, close", false, false},
                        Case{"change, resize", false, true}}) {
    SCOPED_TRACE(c.name);
    sql("DELETE FROM " + itemTableName());
    addItems({"ant"});
    ItemBrowseOptions options = inPlace();
    options.focusLossAction = 3;  // ask
    options.resizer = true;
    startBrowse(options);
    const int w = browseWindow();
    const int listWidth = screen.control(w, ItemList)->position.width;
    const std::size_t shownBefore = screen.messages().size();
    if (c.insert)
      screen.press(w, InsertButton);
    else
      change(1);
    type("owl");
    screen.answerNextMessage(rt::ButtonCancel);
    if (c.resize)
      screen.resize(w, 300, 200);
    else
      screen.closeWindow(w);
    ASSERT_EQ(screen.messages().size(), shownBefore + 1);
    EXPECT_EQ(screen.messages().back().title, "Save Record");
    ASSERT_TRUE(screen.findWindow("Items").has_value());
    EXPECT_EQ(editedColumn(), NameColumn);
    EXPECT_EQ(screen.text(w, editor().second), "owl");
    EXPECT_THAT(tableNames(), ElementsAre("ant"));

    key(rt::key::Esc);
    EXPECT_EQ(editedColumn(), 0);
    EXPECT_THAT(shownNames(), ElementsAre("ant"));
    if (c.resize) {
      EXPECT_GT(screen.control(w, ItemList)->position.width, listWidth);
    }
    screen.closeWindow(w);
    EXPECT_FALSE(screen.findWindow("Items").has_value());
    EXPECT_THAT(tableNames(), ElementsAre("ant"));
  }
}

// A new row has no record until it is saved: saving one at the top of the
// page, by choosing another row, reloads the page where it was instead of
// at the top of the data.
TEST_P(EditInPlaceTest, SavingANewRowAtTheTopOfThePageKeepsThePage) {
  addNumbered(30);
  ItemBrowseOptions options = inPlace();
  options.insertPlace = EditInPlaceManager::InsertBefore;
  startBrowse(options);
  const int w = browseWindow();
  screen.key(w, ItemList, rt::key::PgDn);
  screen.chooseRow(w, ItemList, 1);
  ASSERT_EQ(shownNames().front(), "r11");
  screen.press(w, InsertButton);
  ASSERT_EQ(shownNames().front(), "");
  type("new");
  screen.chooseRow(w, ItemList, 3);
  EXPECT_EQ(editedColumn(), 0);
  EXPECT_EQ(tableNames().back(), "new");
  EXPECT_EQ(selectedRow(), 3);
  const std::vector<std::string> shown = shownNames();
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown[2], "r12");
  EXPECT_THAT(screen.messages(), IsEmpty());
}

TEST_P(EditInPlaceTest, ColumnsWithoutAnEditorAreGreyAndSkipped) {
  addItems({"ant", "bee"});
  ItemBrowseOptions options = inPlace();
  options.columnsWithoutEditor = {NameColumn};
  startBrowse(options);
  const int w = browseWindow();
  auto colour = [&] { return screen.control(w, ItemList)->other[{rt::prop::ColumnTextColor, NameColumn}]; };
  change(1);
  EXPECT_EQ(editedColumn(), NumberColumn);
  EXPECT_EQ(colour(), std::to_string(static_cast<std::int32_t>(0x80000011u)));
  key(rt::key::ShiftTab);
  EXPECT_EQ(editedColumn(), NumberColumn);
  type("5");
  key(rt::key::Enter);
  EXPECT_THAT(numbers(), ElementsAre("5", "2"));
  EXPECT_EQ(colour(), "-1");
}

// With no column to edit, editing does not start: the user is told why and
// nothing is primed, stored or lost.
TEST_P(EditInPlaceTest, WithoutAnyEditorEditingDoesNotStartAndTheUserIsTold) {
  addItems({"ant", "bee"});
  ItemBrowseOptions options = inPlace();
  options.columnsWithoutEditor = {NameColumn, NumberColumn};
  startBrowse(options);
  const int w = browseWindow();
  screen.answerNextMessage(rt::ButtonOk);
  change(2);
  screen.answerNextMessage(rt::ButtonOk);
  screen.press(w, InsertButton);
  ASSERT_EQ(screen.messages().size(), 2u);
  EXPECT_EQ(screen.messages()[0].text, "No column of this list can be edited.");
  EXPECT_EQ(editedColumn(), 0);
  EXPECT_THAT(shownNames(), ElementsAre("ant", "bee"));
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee"));
}

TEST_P(EditInPlaceTest, DeleteAsksTheRelationManagerAndEditsNothing) {
  addItems({"ant", "bee", "cat"});
  startBrowse(inPlace());
  const int w = browseWindow();
  screen.chooseRow(w, ItemList, 2);
  screen.answerNextMessage(rt::ButtonNo);
  screen.press(w, DeleteButton);
  EXPECT_THAT(tableNames(), ElementsAre("ant", "bee", "cat"));
  screen.answerNextMessage(rt::ButtonYes);
  screen.press(w, DeleteButton);
  ASSERT_EQ(screen.messages().size(), 2u);
  EXPECT_EQ(screen.messages()[1].title, "Confirm Delete");
  EXPECT_THAT(tableNames(), ElementsAre("ant", "cat"));
  EXPECT_THAT(shownNames(), ElementsAre("ant", "cat"));
  EXPECT_EQ(editedColumn(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, EditInPlaceTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
