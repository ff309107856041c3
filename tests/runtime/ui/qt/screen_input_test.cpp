// What the user does on the real widgets reaches the owning 4GL thread as
// the events the framework expects.
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <cstdint>

#include "runtime/core/queue.h"
#include "runtime/ui/qt/list_box.h"
#include "tests/runtime/ui/qt/screen_fixture.h"

namespace rt::qt::testing {
namespace {

TEST_F(ScreenTest, ClickOnAButtonReachesTheOwningThreadAsAccepted) {
  Journal& journal = journal_;
  start([this] {
    WindowDefinition d = window("Buttons");
    d.controls = {control(1, ControlType::Button, "&Insert", {8, 8, 45, 14}),
                  control(2, ControlType::Button, "&Change", {57, 8, 45, 14})};
    runNoted(d, journal_);
    return 0;
  });
  WindowView* view = waitForWindow("Buttons");
  ASSERT_NE(view, nullptr);
  // widget() polls until the controller has made the control, so a null here means it never
  // appeared within the wait.
  auto* change = widget<QPushButton>(view, 2);
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->text(), "&Change");
  QTest::mouseClick(change, Qt::LeftButton);
  // Only control 2 may be noted; the thread recorded with it must be the one that owns the view.
  ASSERT_TRUE(waitFor([&] { return journal.count(event::Accepted, 2) == 1; }));
  EXPECT_EQ(journal.count(event::Accepted, 1), 0u);
  EXPECT_EQ(journal.of(event::Accepted, 2).front().thread, view->thread());
}

// One typed entry per case; expectedValue is what the bound variable reads after the event, so a
// rejected entry must leave the previous value in place.
struct EntryCase {
  const char* name;
  int control;
  const char* typed;
  int expectedEvent;
  const char* expectedValue;  // of the bound variable, after the event
};

TEST_F(ScreenTest, LeavingAnEntryStoresItsTextThroughThePicture) {
  Journal& journal = journal_;
  start([this] {
    // The bound variables live on the procedure's thread, as a form's do.
    char parName[11] = {};
    std::int32_t sysId = 7;
    WindowDefinition d = window("Entries");
    d.controls = {control(1, ControlType::Prompt, "Par Name:", {8, 8, 0, 0}),
                  control(2, ControlType::Entry, "", {61, 8, 44, 10}),
                  control(3, ControlType::Prompt, "Sys Id:", {8, 22, 0, 0}),
                  control(4, ControlType::Entry, "", {61, 22, 64, 10}),
                  control(5, ControlType::Button, "OK", {8, 40, 45, 14})};
    d.controls[1].picture = "@s10";
    // Control 2 is bound to the character buffer and control 4 to the 32-bit integer; both live on
    // the procedure's stack for as long as runNoted runs.
    d.controls[1].use = AnyRef::cstring(parName);
    d.controls[3].picture = "@n-14";
    d.controls[3].use = AnyRef(sysId);
    runNoted(d, journal_, [](Window& w, const Event& e) {
      // After each control event, notes that control's bound variable as text, read through
      // prop::Use on the procedure's thread; events with control 0 note nothing.
      return e.control == 0 ? std::string() : w.get(e.control, prop::Use).toText();
    });
    return 0;
  });
  WindowView* view = activeWindow("Entries");
  ASSERT_NE(view, nullptr);
  auto* number = widget<QLineEdit>(view, 4);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text(), "7");  // the variable's value as the window opened

  // The cases run in order and share one variable: the rejected "1-2" expects 1234 left over from
  // the first case, and "Parent name too long" is cut to its first ten characters, "Parent nam".
  const EntryCase cases[] = {
      {"a number", 4, "1234", event::Accepted, "1234"},
      {"a text longer than @s10 is cut by the entry", 2, "Parent name too long", event::Accepted, "Parent nam"},
      {"number characters that make no number", 4, "1-2", event::Rejected, "1234"},
      {"a negative number", 4, "-56", event::Accepted, "-56"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = widget<QLineEdit>(view, c.control);
    ASSERT_NE(edit, nullptr);
    // Counting before typing makes each wait relative, because control 4 is noted by more than one
    // case.
    std::size_t before = journal.count(c.expectedEvent, c.control);
    edit->setFocus();
    ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
    // Selecting everything makes the typed text replace what the entry held.
    edit->selectAll();
    QTest::keyClicks(edit, c.typed);
    // Tab leaves the entry, and leaving is what yields the Accepted or Rejected event.
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(waitFor([&] { return journal.count(c.expectedEvent, c.control) == before + 1; }));
    EXPECT_EQ(journal.of(c.expectedEvent, c.control).back().value, c.expectedValue);
  }
}

TEST_F(ScreenTest, PressingAButtonSendsTheTypedTextFirst) {
  Journal& journal = journal_;
  start([this] {
    std::int32_t amount = 0;
    WindowDefinition d = window("Save");
    d.controls = {control(1, ControlType::Entry, "", {8, 8, 64, 10}),
                  control(2, ControlType::Button, "OK", {8, 24, 45, 14})};
    d.controls[0].picture = "@n-14";
    d.controls[0].use = AnyRef(amount);
    // The press notes the variable as the program sees it then.
    runNoted(d, journal_, [](Window& w, const Event& e) {
      return e.number == event::Accepted && e.control == 2 ? w.get(1, prop::Use).toText() : std::string();
    });
    return 0;
  });
  WindowView* view = activeWindow("Save");
  ASSERT_NE(view, nullptr);
  auto* edit = widget<QLineEdit>(view, 1);
  ASSERT_NE(edit, nullptr);
  // The OK button takes no focus from the entry, as a toolbar button would not.
  auto* ok = widget<QPushButton>(view, 2);
  // With no focus policy the click never takes focus from the entry, so no focus-out sends the
  // text; the noted "42" shows that the press sends it before the Accepted event.
  ok->setFocusPolicy(Qt::NoFocus);
  edit->setFocus();
  ASSERT_TRUE(waitFor([&] { return edit->hasFocus(); }));
  QTest::keyClicks(edit, "42");
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_TRUE(waitFor([&] { return journal.count(event::Accepted, 2) == 1; }));
  EXPECT_EQ(journal.of(event::Accepted, 2).front().value, "42");
}

// A browse-like list: five rows of a queue on a page of five.
class ListTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    RecordDescription rows;
    rows.name = "rows";
    // Fifteen bytes: the name takes 11 bytes at offset 0 and the long takes 4 bytes at offset 11.
    rows.size = 15;
    rows.fields = {FieldDescription{"ROW:NAME", "Name", FieldType::CString, 0, 11, "@s10"},
                   FieldDescription{"ROW:ID", "Id", FieldType::Long, 11, 4, "@n-14"}};
    queue_ = std::make_unique<Queue>(rows);
    // Rows 1 to 5 hold "Parent 1" to "Parent 5" with ids 10 to 50.
    for (int i = 1; i <= 5; ++i) {
      queue_->field(0).set(Value("Parent " + std::to_string(i)));
      queue_->field(1).set(Value(i * 10));
      queue_->add();
    }
    WindowDefinition d = window("List", 171, 120);
    ControlDefinition list = control(1, ControlType::List, "", {8, 8, 143, 59});
    list.format = "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@";
    list.from = queue_.get();
    list.flags = FlagVScroll;
    d.controls = {list, control(2, ControlType::Button, "Close", {8, 80, 45, 14})};
    // The definition is captured by value because SetUp returns while the procedure still runs on
    // its own thread.
    start([this, d] {
      runNoted(d, journal_, [](Window& w, const Event& e) {
        // A list event notes "selected scroll-position", for example "5 40"; events on other
        // controls note nothing.
        return e.control == 1 ? std::to_string(w.get(1, prop::Selected).toInteger()) + " " +
                                    std::to_string(w.get(1, prop::VScrollPos).toInteger())
                              : std::string();
      }, [](Window& w) {
        // These run before the loop starts, so every later list event notes row 5 and position 40
        // unless the program itself moves them.
        w.set(1, prop::Selected, 5);
        w.set(1, prop::VScrollPos, 40);
      });
      return 0;
    });
    view_ = activeWindow("List");
    ASSERT_NE(view_, nullptr);
    list_ = widget<ListBox>(view_, 1);
    ASSERT_NE(list_, nullptr);
    // Waits until the queue has loaded and the selection set before the loop has reached the
    // widget.
    ASSERT_TRUE(waitFor([&] { return list_->rowCount() == 5 && list_->selectedRow() == 5; }));
  }

  // Waits for one more list event `event`; answers what was noted with it.
  std::string nextListEvent(int event, std::size_t before) {
    // Answers "no event" on a timeout so the caller's comparison fails with a readable value.
    if (!waitFor([&] { return journal_.count(event, 1) == before + 1; })) return "no event";
    return journal_.of(event, 1).back().value;
  }

  std::unique_ptr<Queue> queue_;
  WindowView* view_ = nullptr;
  ListBox* list_ = nullptr;
};

TEST_F(ListTest, ShowsTheQueueInTheColumnsOfItsFormat) {
  QTableWidget* table = list_->table();
  ASSERT_EQ(table->columnCount(), 2);
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Par Name");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Sys Id");
  EXPECT_EQ(list_->cellText(1, 1), "Parent 1");
  // cellText counts rows and columns from 1: row 5, column 2 is the id 5 × 10.
  EXPECT_EQ(list_->cellText(5, 2), "50");
  EXPECT_EQ(table->item(0, 0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  // "64L|M~Sys Id~C(0)": the column is left-justified, its header centred.
  EXPECT_EQ(table->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(table->horizontalHeaderItem(1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  // 40 is the position the procedure set after opening.
  EXPECT_EQ(list_->thumb(), 40);
  // Every row of the page fits: the list's height holds exactly the rows
  // the program loads.
  EXPECT_LE(table->rowViewportPosition(4) + table->rowHeight(4), table->viewport()->height());
}

TEST_F(ListTest, KeysBecomeListEventsWithoutTheListMovingItself) {
  struct KeyEvent {
    Qt::Key key;
    int event;
  };
  const KeyEvent cases[] = {{Qt::Key_Down, event::ScrollDown}, {Qt::Key_PageDown, event::PageDown},
                            {Qt::Key_Up, event::ScrollUp},     {Qt::Key_PageUp, event::PageUp},
                            {Qt::Key_Home, event::ScrollTop},  {Qt::Key_End, event::ScrollBottom}};
  list_->table()->setFocus();
  for (const KeyEvent& c : cases) {
    // Counting per event keeps each wait independent of earlier keys that produce other events.
    std::size_t before = journal_.count(c.event, 1);
    QTest::keyClick(list_->table(), c.key);
    // Down on the last row: the program, not the widget, moves the page.
    EXPECT_EQ(nextListEvent(c.event, before), "5 40") << c.event;
    // After every key the widget keeps row 5 selected and row 0 at the top; only the noted event
    // moves anything.
    EXPECT_EQ(list_->selectedRow(), 5);
    EXPECT_EQ(list_->table()->rowAt(0), 0);
  }
}

TEST_F(ListTest, WheelAndScrollBarBecomeListEvents) {
  QWidget* viewport = list_->table()->viewport();
  QPoint centre = viewport->rect().center();
  // Sends a real wheel event to the viewport; a delta of 120 is one notch.
  auto wheel = [&](int delta) {
    QWheelEvent e(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
  };
  std::size_t downs = journal_.count(event::ScrollDown, 1);
  wheel(-120);
  EXPECT_EQ(nextListEvent(event::ScrollDown, downs), "5 40");
  std::size_t ups = journal_.count(event::ScrollUp, 1);
  wheel(240);  // two notches: two rows
  // 240 is two notches, so two separate ScrollUp events must be noted.
  ASSERT_TRUE(waitFor([&] { return journal_.count(event::ScrollUp, 1) == ups + 2; }));

  QScrollBar* bar = list_->scrollBar();
  ASSERT_TRUE(bar->isVisible());
  std::size_t pages = journal_.count(event::PageDown, 1);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(nextListEvent(event::PageDown, pages), "5 40");
  // The page step is reported as PageDown, but the bar stays at 40 until the program sets a new
  // position.
  EXPECT_EQ(bar->value(), 40);  // the thumb waits for the program

  // Dragging the thumb: reported when let go, with its new place.
  bar->setSliderDown(true);
  bar->setSliderPosition(70);
  bar->setSliderDown(false);
  EXPECT_EQ(nextListEvent(event::ScrollDrag, 0), "5 70");
}

TEST_F(ListTest, ClickingARowSelectsItThroughTheProgram) {
  QTableWidget* table = list_->table();
  // Model row 1 is the second row, which the program reports as selection 2.
  QRect second = table->visualRect(table->model()->index(1, 0));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  EXPECT_EQ(nextListEvent(event::NewSelection, 0), "2 40");
  EXPECT_EQ(list_->selectedRow(), 2);
}

}  // namespace
}  // namespace rt::qt::testing
