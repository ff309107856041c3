// A control laid over a list's cell (the list's Edit property by column):
// the window model places it over that column's cell of the selected row,
// shows it, moves it with the selection and the list, hides it while the
// row is off the list and when it is taken away, and sends all of it to
// the screen.
#include <gtest/gtest.h>

#include "runtime/ui/control_definitions.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace rt {
namespace {

constexpr int List = 1, Editor = 2, Lay = 3, NextRow = 4, MoveList = 5, OffList = 6, TakeAway = 7, Remove = 8;

class CellEditorPlaceTest : public ::testing::Test {
 protected:
  CellEditorPlaceTest() { reportFailuresToGoogleTest(screen); }

  int open() {
    namespace c = controls;
    ControlDefinition editor = c::entry(Editor, "@s20", {0, 0, 0, 0});
    editor.flags |= FlagHidden;
    // Two columns of 80 and 40 units under a header; five rows.
    auto d = testing::windowWith(
        "Cells", {c::list(List, "80L~Name~@s20@40R~Number~@n6@", {4, 4, 150, 2 + 10 + 9 * 5}), editor,
                  c::button(Lay, "Lay", {4, 80, 30, 14}), c::button(NextRow, "Next", {40, 80, 30, 14}),
                  c::button(MoveList, "Move", {76, 80, 30, 14}), c::button(OffList, "Off", {110, 80, 30, 14}),
                  c::button(TakeAway, "Take", {4, 100, 30, 14}), c::button(Remove, "Remove", {40, 100, 30, 14})});
    testing::startWindow(d, log, [](Window& w, const Event& e) {
      if (e.number != event::Accepted) return 0;
      switch (e.control) {
        case Lay:
          w.set(List, prop::Selected, 2);
          w.set(List, {prop::Edit, 2}, Editor);
          w.select(Editor);
          break;
        case NextRow: w.set(List, prop::Selected, 3); break;
        case MoveList: w.setPosition(List, {10, 20, 150, 2 + 10 + 9 * 5}); break;
        case OffList: w.set(List, prop::Selected, 7); break;
        case TakeAway: w.set(List, {prop::Edit, 2}, 0); break;
        case Remove: w.destroy(Editor); break;
        default: break;
      }
      return 0;
    });
    screen.waitIdle();
    return screen.window("Cells");
  }

  Rect editorPlace(int w) { return screen.control(w, Editor)->position; }

  testing::EventLog log;
  HeadlessScreen screen;
};

TEST_F(CellEditorPlaceTest, TheEditorLiesOverItsCellOfTheSelectedRowAndFollowsIt) {
  const int w = open();
  EXPECT_FALSE(screen.shown(w, Editor));
  screen.press(w, Lay);
  // Inside the frame (1), past the first column (80) and the header (10).
  EXPECT_EQ(editorPlace(w), (Rect{4 + 1 + 80, 4 + 1 + 10 + 9, 40, 9}));
  EXPECT_TRUE(screen.shown(w, Editor));
  EXPECT_EQ(screen.focus(w), Editor);
  screen.press(w, NextRow);
  EXPECT_EQ(editorPlace(w), (Rect{85, 4 + 1 + 10 + 18, 40, 9}));
  screen.press(w, MoveList);
  EXPECT_EQ(editorPlace(w), (Rect{10 + 1 + 80, 20 + 1 + 10 + 18, 40, 9}));
  // A row the list does not show has no cell: the editor is not shown.
  screen.press(w, OffList);
  EXPECT_FALSE(screen.shown(w, Editor));
  screen.press(w, NextRow);
  EXPECT_TRUE(screen.shown(w, Editor));
  screen.press(w, TakeAway);
  EXPECT_FALSE(screen.shown(w, Editor));
  screen.press(w, NextRow);
  EXPECT_FALSE(screen.shown(w, Editor));
  screen.closeWindow(w);
}

TEST_F(CellEditorPlaceTest, ADestroyedEditorIsForgottenByTheList) {
  const int w = open();
  screen.press(w, Lay);
  screen.press(w, Remove);
  EXPECT_FALSE(screen.control(w, Editor).has_value());
  EXPECT_EQ(screen.control(w, List)->other.count({prop::Edit, 2}), 0u);
  screen.press(w, NextRow);  // nothing left to place
  EXPECT_EQ(screen.control(w, List)->selected, 3);
  screen.closeWindow(w);
}

}  // namespace
}  // namespace rt
