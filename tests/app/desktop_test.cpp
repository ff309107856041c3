// The program as a desktop application: every window comes back where and
// as large as it was left (maximised or not, onto today's screens), its
// controls follow it at any size, and the list's column widths are kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/screen.h"
#include "tests/app/program_fixture.h"

namespace {

class DesktopTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (again_ && !again_->finished()) {
      if (HasFailure()) {
        again_->end();
      } else {
        if (auto frame = screen.findWindow("Application")) screen.chooseMenu(*frame, ItemExit);
        again_->wait();
      }
    }
    rt::setScreenAreas({});
    ProgramTest::TearDown();
  }

  rt::Rect place(int window) { return screen.windowState(window)->position; }
  rt::Rect rect(int window, int control) { return screen.control(window, control)->position; }

  // Leaves the program through its menu and starts it again on the same
  // data folder (so the same settings file).
  void restart() {
    screen.chooseMenu(screen.window("Application"), ItemExit);
    ASSERT_EQ(program_.wait(), 0);
    again_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
    again_->start();
    screen.waitIdle();
  }

  std::unique_ptr<rt::Program> again_;
};

TEST_P(DesktopTest, EveryWindowComesBackWhereAndAsLargeAsItWasLeft) {
  start();
  const int frame = screen.window("Application");
  screen.move(frame, 40, 30);
  screen.resize(frame, 500, 360);
  int b = browse();
  screen.move(b, 12, 8);
  screen.resize(b, 240, 260);
  // The browse is left maximised: its normal place is what comes back, maximised.
  screen.maximize(b, 480, 330);
  screen.press(b, parent_browse::Insert);
  const int form = screen.window("Adding a FILE_Parent Record");
  screen.move(form, 100, 90);
  screen.resize(form, 250, 200);
  screen.press(form, parent_form::Cancel);

  restart();
  EXPECT_EQ(place(screen.window("Application")), (rt::Rect{40, 30, 500, 360}));
  b = browse();
  EXPECT_TRUE(screen.windowState(b)->maximized);
  screen.restore(b, 240, 260);
  EXPECT_EQ(place(b), (rt::Rect{12, 8, 240, 260}));
  screen.press(b, parent_browse::Insert);
  const int reopened = screen.window("Adding a FILE_Parent Record");
  EXPECT_EQ(place(reopened), (rt::Rect{100, 90, 250, 200}));
  // The controls followed the remembered size, not the designed one.
  EXPECT_GT(rect(reopened, parent_form::Sheet).width, 151);
  screen.press(reopened, parent_form::Cancel);
}

TEST_P(DesktopTest, APlaceOffTodaysScreensIsBroughtBackOntoThem) {
  start();
  const int frame = screen.window("Application");
  screen.move(frame, 1500, 900);  // on a second screen that is gone next time
  screen.resize(frame, 400, 300);
  rt::setScreenAreas({{0, 0, 1000, 700}});
  restart();
  const rt::Rect kept = place(screen.window("Application"));
  EXPECT_EQ(kept, (rt::Rect{600, 400, 400, 300}));
}

// The browse's list grows with its window at any size and shows only whole
// rows; the buttons keep their size and stay below it; the form's prompts
// stay beside their entries.
TEST_P(DesktopTest, ControlsFollowTheWindowAtEverySize) {
  start();
  const int b = browse();
  namespace pb = parent_browse;
  const rt::Rect list0 = rect(b, pb::List), sheet0 = rect(b, pb::Sheet), designed = place(b);
  // The margins as designed, which every size keeps.
  const int rightMargin = designed.width - (sheet0.x + sheet0.width);
  const int bottomMargin = designed.height - (sheet0.y + sheet0.height);
  const int listMargin = sheet0.x + sheet0.width - (list0.x + list0.width);
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{designed.width, designed.height}, Size{200, 250}, Size{342, 376}, Size{640, 420},
                          Size{designed.width, designed.height}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    screen.resize(b, size.width, size.height);
    const rt::Rect list = rect(b, pb::List), sheet = rect(b, pb::Sheet), insert = rect(b, pb::Insert),
                   close = rect(b, pb::Close);
    // The list keeps its margins to the sheet, which keeps its margins to the window.
    EXPECT_EQ(sheet.x + sheet.width, size.width - rightMargin);
    EXPECT_EQ(sheet.y + sheet.height, size.height - bottomMargin);
    EXPECT_EQ(list.x + list.width, sheet.x + sheet.width - listMargin);
    EXPECT_EQ(list.height - list0.height, size.height - designed.height);
    EXPECT_LE(list.y + list.height, insert.y);
    EXPECT_EQ(insert.height, 14);
    EXPECT_LE(close.y + close.height, size.height);
    // Whole rows only: the rows shown fit under the header inside the frame.
    const auto shown = screen.control(b, pb::List)->rowsShown;
    EXPECT_LE(shown * 9 + 10 + 2, list.height);
    EXPECT_GT((shown + 1) * 9 + 10 + 2, list.height);
  }
  EXPECT_EQ(rect(b, pb::List), list0);

  screen.press(b, pb::Insert);
  const int form = screen.window("Adding a FILE_Parent Record");
  namespace pf = parent_form;
  const std::pair<int, int> labelled[] = {{pf::NamePrompt, pf::NameEntry}, {pf::IdPrompt, pf::IdEntry}};
  std::vector<int> gaps;
  for (auto [prompt, entry] : labelled) gaps.push_back(rect(form, entry).x - rect(form, prompt).x);
  for (const Size size : {Size{169, 138}, Size{338, 276}, Size{600, 300}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    screen.resize(form, size.width, size.height);
    for (std::size_t i = 0; i < std::size(labelled); ++i) {
      const rt::Rect p = rect(form, labelled[i].first), e = rect(form, labelled[i].second);
      EXPECT_EQ(p.y, e.y) << "prompt " << labelled[i].first;
      EXPECT_EQ(e.x - p.x, gaps[i]) << "prompt " << labelled[i].first;
      EXPECT_EQ(p.height, 10);
      EXPECT_EQ(e.height, 10);
    }
  }
  screen.press(form, pf::Cancel);
}

TEST_P(DesktopTest, ColumnWidthsAreKeptPerList) {
  start();
  int b = browse();
  screen.dragColumn(b, parent_browse::List, 1, 80);
  EXPECT_EQ(screen.control(b, parent_browse::List)->columns.at(0).width, 44);  // the screen shows it already
  restart();
  b = browse();
  const auto columns = screen.control(b, parent_browse::List)->columns;
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].width, 80);
  EXPECT_EQ(columns[1].width, 64);
}

TEST_P(DesktopTest, TheFramesStatusBarNamesTheDatabaseWithoutAPassword) {
  start();
  const auto frame = screen.windowState(screen.window("Application"));
  const auto it = frame->other.find({rt::prop::StatusBar, 0});
  ASSERT_NE(it, frame->other.end());
  const rt::DatabaseTarget target = rt::resolveDatabase("");
  if (target.backend == "sqlite") {
    EXPECT_EQ(it->second, "Database: " + target.location);
  } else {
    EXPECT_THAT(it->second, ::testing::StartsWith("Database: "));
    EXPECT_THAT(it->second, ::testing::HasSubstr(" on "));
    EXPECT_THAT(it->second, ::testing::Not(::testing::HasSubstr("://")));
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopTest, ::testing::Values("sqlite", "postgresql"), rt::test::backendName);

}  // namespace
