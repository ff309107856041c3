// Main on the headless screen over a fresh embedded database: the notice
// while the first connection is made, the frame with its menu and toolbar,
// the parent browses it starts (here a small stand-in window on a thread of
// its own), the toolbar relayed to the active child window's thread, a
// database that cannot be reached, and leaving the application.
#include "app/main_procedure.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/dictionary.h"
#include "app/globals.h"
#include "app/main_procedure_windows.h"
#include "app/program.h"
#include "framework/services/toolbar_buttons.h"
#include "runtime/core/thread_number.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"
#include "tests/runtime/ui/headless/window_procedures.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

// Whether the child table is open on the calling thread.
bool childOpenHere() { return ChildManager && ChildManager->SelectThread().OPENED > 0; }

// The headless screen that also writes down, in order, the windows opened
// and closed and the cursor changes, with whether the child table was open
// on the opening window's thread at that moment.
class RecordingScreen : public rt::HeadlessScreen {
 public:
  void show(const rt::ScreenMessage& message) override {
    {
      std::lock_guard lock(mutex_);
      if (const auto* opened = std::get_if<rt::screen::WindowOpened>(&message)) {
        titles_[opened->window.id] = opened->window.title;
        timeline_.push_back("open " + opened->window.title + (childOpenHere() ? ", child open" : ", child closed"));
        if (opened->window.title == "Initializing Database")
          for (const rt::ControlState& c : opened->controls) noticeLines_.push_back(c.text);
      } else if (const auto* closed = std::get_if<rt::screen::WindowClosed>(&message)) {
        timeline_.push_back("close " + titles_[closed->window]);
      } else if (const auto* cursor = std::get_if<rt::screen::CursorChanged>(&message)) {
        timeline_.push_back(cursor->cursor.empty() ? "normal cursor" : "busy cursor");
      }
    }
    HeadlessScreen::show(message);
  }
  std::vector<std::string> timeline() const {
    std::lock_guard lock(mutex_);
    return timeline_;
  }
  std::vector<std::string> noticeLines() const {
    std::lock_guard lock(mutex_);
    return noticeLines_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<int, std::string> titles_;
  std::vector<std::string> timeline_;
  std::vector<std::string> noticeLines_;
};

// Whether the child table was still open on the first thread when the
// dictionary went down, i.e. whether Main left it open.
bool childOpenAtShutdown = true;
void noteThenKillDictionary() {
  childOpenAtShutdown = childOpenHere();
  DictionaryKill();
}
constexpr ProgramParts mainParts{DictionaryInit, noteThenKillDictionary, Main};

// Stands for a parent browse: a child window of the frame, titled with its
// thread's number, that notes every event it is given.
rt::testing::EventLog browseEvents;
void standInBrowse() {
  rt::WindowDefinition d;
  d.title = "Browse on thread " + std::to_string(rt::currentThreadNumber());
  d.kind = rt::WindowKind::MdiChild;
  d.position = rt::Rect{rt::DefaultPosition, rt::DefaultPosition, 120, 80};
  d.controls = {rt::testing::button(1, "Close")};
  rt::testing::runWindow(d, browseEvents);
}

class MainProcedureTest : public ::testing::Test {
 protected:
  MainProcedureTest() {
    dataDir_ = std::filesystem::temp_directory_path() /
               ("tarsk-main-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
    std::filesystem::create_directories(dataDir_);
    ::setenv("TARSK_DATA_DIR", dataDir_.c_str(), 1);
    useDatabaseAt(dataDir_ / "SQL7Test.sqlite");
    rt::reportFailuresToGoogleTest(screen_);
    browseEvents.clear();
    childOpenAtShutdown = true;
    SetParentBrowse(nullptr);
  }
  ~MainProcedureTest() override {
    SetParentBrowse(nullptr);
    rt::overrideDatabase(std::nullopt);
    ::unsetenv("TARSK_DATA_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  static void useDatabaseAt(const std::filesystem::path& file) {
    rt::overrideDatabase(rt::DatabaseTarget{"sqlite", file.string()});
  }

  void start() {
    mainThread_ = program_.start();
    screen_.waitIdle();
  }
  // The title of the browse on the n-th thread that Main started.
  std::string browse(int n) const { return "Browse on thread " + std::to_string(mainThread_ + n); }
  int frame() { return screen_.window("Application"); }
  std::vector<std::string> browseTitles() const {
    std::vector<std::string> out;
    for (int w : screen_.openWindows())
      if (screen_.title(w).rfind("Browse on thread ", 0) == 0) out.push_back(screen_.title(w));
    return out;
  }

  std::filesystem::path dataDir_;
  RecordingScreen screen_;
  int mainThread_ = 0;
  rt::Program program_{[] { return ProgramEntry(mainParts); }};
};

TEST_F(MainProcedureTest, ConnectsUnderTheNoticeThenRunsTheFrameUntilExit) {
  start();
  EXPECT_THAT(screen_.timeline(),
              ElementsAre("busy cursor", "open Initializing Database, child closed", "close Initializing Database",
                          "normal cursor", "open Application, child open"));
  EXPECT_THAT(screen_.noticeLines(), ElementsAre("Please wait while the program connects to the database.",
                                                 "This process could take several seconds."));
  auto state = screen_.windowState(frame());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->kind, rt::WindowKind::Frame);
  EXPECT_EQ(state->label, "P1$APPFRAME");
  EXPECT_THAT(browseTitles(), IsEmpty()) << "this build has no browse to start";

  screen_.chooseMenu(frame(), ItemExit);
  EXPECT_EQ(program_.wait(), 0);
  EXPECT_FALSE(screen_.findWindow("Application"));
  EXPECT_FALSE(childOpenAtShutdown) << "Main closes the child table it opened";
  EXPECT_THAT(screen_.messages(), IsEmpty());
  EXPECT_THAT(screen_.halts(), IsEmpty());
}

TEST_F(MainProcedureTest, TheNoticeWindowIsTheSizeOfItsTwoLines) {
  const rt::WindowDefinition d = SQLOpenWindow();
  EXPECT_EQ(d.label, "P1$SQLOPENWINDOW");
  EXPECT_EQ(d.position, (rt::Rect{rt::DefaultPosition, rt::DefaultPosition, 208, 26}));
  ASSERT_EQ(d.controls.size(), 2u);
  EXPECT_EQ(d.controls[0].position.x, 27);
  EXPECT_EQ(d.controls[0].position.y, 3);
  EXPECT_EQ(d.controls[1].position.x, 27);
  EXPECT_EQ(d.controls[1].position.y, 12);
}

TEST_F(MainProcedureTest, TheFrameHasItsMenuBarWithStatusTextsAndActions) {
  struct Entry {
    int control;
    rt::ControlType type;
    const char* text;
    const char* status;
    rt::StandardAction action;
  };
  using rt::StandardAction;
  constexpr auto Menu = rt::ControlType::Menu;
  constexpr auto Item = rt::ControlType::Item;
  const Entry entries[] = {
      {-1, Menu, "&File", "", StandardAction::None},
      {-2, Item, "&Print Setup ...", "Setup printer", StandardAction::PrintSetup},
      {-3, Item, "E&xit", "Exit this application", StandardAction::Close},
      {-4, Menu, "&Edit", "", StandardAction::None},
      {-5, Item, "Cu&t", "Remove item to Windows Clipboard", StandardAction::Cut},
      {-6, Item, "&Copy", "Copy item to Windows Clipboard", StandardAction::Copy},
      {-7, Item, "&Paste", "Paste contents of Windows Clipboard", StandardAction::Paste},
      {-8, Menu, "&Browse", "", StandardAction::None},
      {-9, Item, "Browse the FILE_Parent file", "Browse FILE_Parent", StandardAction::None},
      {-10, Menu, "&Window", "Create and Arrange windows", StandardAction::None},
      {-11, Item, "T&ile", "Make all open windows visible", StandardAction::Tile},
      {-12, Item, "&Cascade", "Stack all open windows", StandardAction::Cascade},
      {-13, Item, "&Arrange Icons", "Align all window icons", StandardAction::ArrangeIcons},
      {-14, Menu, "&Help", "Windows Help", StandardAction::None},
      {-15, Item, "&Contents", "View the contents of the help file", StandardAction::HelpContents},
      {-16, Item, "&Search for Help On...", "Search for help on a subject", StandardAction::HelpSearch},
      {-17, Item, "&How to Use Help", "How to use Windows Help", StandardAction::HelpOnHelp},
  };
  start();
  const int w = frame();
  int menu = 0;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.control);
    auto c = screen_.control(w, e.control);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, e.type);
    EXPECT_EQ(c->place, rt::ControlPlace::MenuBar);
    EXPECT_EQ(c->text, e.text);
    EXPECT_EQ(c->status, e.status);
    EXPECT_EQ(c->standard, e.action);
    if (e.type == Menu) menu = e.control;
    EXPECT_EQ(c->parent, e.type == Menu ? 0 : menu);
  }
  screen_.chooseMenu(w, ItemTile);
  screen_.chooseMenu(w, ItemCut);
  EXPECT_THAT(screen_.standardActions(), ElementsAre(StandardAction::Tile, StandardAction::Cut));
  screen_.closeWindow(w);
  EXPECT_EQ(program_.wait(), 0);
}

TEST_F(MainProcedureTest, TheFrameHasThirteenToolbarButtonsWithTheirIconsAndTips) {
  struct Button {
    int control;
    int x;
    const char* icon;
    const char* tip;
  };
  const Button buttons[] = {
      {2005, 4, "VCRFIRST.ICO", "Go to the First Page"},   {2007, 20, "VCRPRIOR.ICO", "Go to the Prior Page"},
      {2009, 36, "VCRUP.ICO", "Go to the Prior Record"},   {2010, 52, "FIND.ICO", "Locate record"},
      {2008, 68, "VCRDOWN.ICO", "Go to the Next Record"},  {2006, 84, "VCRNEXT.ICO", "Go to the Next Page"},
      {2004, 100, "VCRLAST.ICO", "Go to the Last Page"},   {2003, 120, "MARK.ICO", "Select This Record"},
      {2000, 136, "INSERT.ICO", "Insert a New Record"},    {2001, 152, "EDIT.ICO", "Edit This Record"},
      {2002, 168, "DELETE.ICO", "Delete This Record"},     {2011, 188, "DITTO.ICO", "Previous value"},
      {2012, 204, "HELP.ICO", "Get Help"},
  };
  start();
  const int w = frame();
  std::vector<int> inToolbar;
  for (int n = TbFirst - 5; n <= TbLast + 5; ++n)
    if (auto c = screen_.control(w, n); c && c->place == rt::ControlPlace::Toolbar) inToolbar.push_back(n);
  EXPECT_EQ(inToolbar.size(), 13u);
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.control);
    auto c = screen_.control(w, b.control);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, rt::ControlType::Button);
    EXPECT_EQ(c->place, rt::ControlPlace::Toolbar);
    EXPECT_EQ(c->position, (rt::Rect{b.x, 2, 16, 14}));
    EXPECT_EQ(c->icon, b.icon);
    EXPECT_EQ(c->tip, b.tip);
  }
  screen_.chooseMenu(w, ItemExit);
  EXPECT_EQ(program_.wait(), 0);
}

TEST_F(MainProcedureTest, ADatabaseThatCannotBeReachedIsFatalAndTheFrameNeverOpens) {
  // A plain file where the database's folder should be.
  std::ofstream(dataDir_ / "not-a-folder") << "x";
  useDatabaseAt(dataDir_ / "not-a-folder" / "SQL7Test.sqlite");
  SetParentBrowse(standInBrowse);
  screen_.answerNextMessage(rt::ButtonOk);
  start();
  EXPECT_EQ(program_.wait(), 0);
  ASSERT_EQ(screen_.messages().size(), 1u);
  EXPECT_EQ(screen_.messages()[0].title, "File Access Error");
  // The program's end carries the reason, and a status that says it failed.
  const std::string shown = screen_.messages()[0].text;
  const std::string reason = shown.substr(0, shown.rfind("  Press OK to end this application"));
  EXPECT_THAT(reason, ::testing::HasSubstr("not-a-folder"));
  EXPECT_THAT(screen_.halts(), ElementsAre(Pair(1, "File Access Error: " + reason)));
  EXPECT_THAT(screen_.timeline(), Not(Contains(::testing::StartsWith("open Application"))));
  EXPECT_THAT(browseEvents.of(), IsEmpty()) << "no browse starts without a frame";
}

// Whatever keeps the program from its database, it ends after the one
// fatal message with a failing status and the message's title and text as
// the reason, and no text shows a password that the target carried.
TEST_F(MainProcedureTest, EveryFatalStartEndsWithTheReasonAndAFailingStatusAndShowsNoPassword) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& dataDir)> prepare;
    const char* reason;  // found in the message
    const char* secret;  // found nowhere
  };
  const Case cases[] = {
      {"unreachable server",
       [](const auto&) { rt::overrideDatabase(rt::DatabaseTarget{"postgresql", "postgresql://u@/db?host=/nonexistent-tarsk"}); },
       "nonexistent-tarsk", nullptr},
      {"not a database",
       [](const auto& dir) {
         std::ofstream(dir / "junk.sqlite") << std::string(4096, 'x');
         useDatabaseAt(dir / "junk.sqlite");
       },
       "not a database", nullptr},
      // A folder nobody may create files in, whoever runs the test.
      {"a read-only folder", [](const auto&) { useDatabaseAt("/proc/self/SQL7Test.sqlite"); }, "/proc/self", nullptr},
      {"a malformed URL's password",
       [](const auto&) {
         rt::overrideDatabase(rt::DatabaseTarget{"postgresql", "postgresql://user:Secr%ZZet-4821@127.0.0.1/db"});
       },
       "percent-encoded", "ZZet-4821"},
      {"a password taken for the host",
       [](const auto&) {
         rt::overrideDatabase(rt::DatabaseTarget{"postgresql", "postgresql://user:Rw@Secret-4821@127.0.0.1/db"});
       },
       "could not translate host name", "Secret-4821"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(dataDir_);
    const std::size_t boxesBefore = screen_.messages().size(), haltsBefore = screen_.halts().size();
    rt::Program program([] { return ProgramEntry(mainParts); });
    screen_.answerNextMessage(rt::ButtonOk);
    program.start();
    program.wait();
    const auto boxes = screen_.messages();
    const auto halts = screen_.halts();
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    ASSERT_EQ(halts.size(), haltsBefore + 1);
    const rt::MessageBoxShown& box = boxes.back();
    const std::string reason = box.text.substr(0, box.text.rfind("  Press OK to end this application"));
    EXPECT_THAT(reason, ::testing::HasSubstr(c.reason));
    EXPECT_EQ(halts.back(), std::pair(1, box.title + ": " + reason));
    if (c.secret) {
      EXPECT_THAT(box.text, Not(::testing::HasSubstr(c.secret)));
      EXPECT_THAT(halts.back().second, Not(::testing::HasSubstr(c.secret)));
    }
  }
}

TEST_F(MainProcedureTest, AToolbarPressWithNoChildWindowOpenIsIgnored) {
  start();
  const int w = frame();
  for (int n : {TbInsert, TbHelp}) screen_.press(w, n);
  // Had a press been posted back to the frame's own thread it would never
  // have become idle again.
  EXPECT_TRUE(screen_.waitIdle());
  EXPECT_TRUE(screen_.findWindow("Application"));
  screen_.chooseMenu(w, ItemExit);
  EXPECT_EQ(program_.wait(), 0);
}

TEST_F(MainProcedureTest, BrowsesStartWithTheFrameAndFromTheMenuAndTakeTheToolbar) {
  SetParentBrowse(standInBrowse);
  start();
  const int w = frame();
  ASSERT_THAT(browseTitles(), ElementsAre(browse(1))) << "one browse opens with the frame";

  for (int n = TbFirst; n <= TbLast; ++n) screen_.press(w, n);
  std::vector<std::string> expected;
  for (int n = TbFirst; n <= TbLast; ++n) expected.push_back(browse(1) + " 1 " + std::to_string(n));
  EXPECT_EQ(browseEvents.of(rt::event::Accepted), expected);

  screen_.chooseMenu(w, ItemBrowseParents);
  screen_.chooseMenu(w, ItemBrowseParents);
  EXPECT_THAT(browseTitles(), ElementsAre(browse(1), browse(2), browse(3)));

  // The press goes to the thread of the window that is active now.
  browseEvents.clear();
  screen_.activate(screen_.window(browse(2)));
  screen_.press(w, TbDelete);
  EXPECT_THAT(browseEvents.of(rt::event::Accepted), ElementsAre(browse(2) + " 1 2002"));

  // Menu items and controls outside the toolbar's range stay with the frame.
  browseEvents.clear();
  for (int item : {ItemCut, ItemCopy, ItemPaste, ItemTile, ItemCascade, ItemArrangeIcons, ItemHelpContents})
    screen_.chooseMenu(w, item);
  EXPECT_THAT(browseEvents.of(rt::event::Accepted), IsEmpty());

  screen_.chooseMenu(w, ItemExit);
  EXPECT_EQ(program_.wait(), 0);
  EXPECT_THAT(browseTitles(), IsEmpty());
  EXPECT_FALSE(childOpenAtShutdown);
}

}  // namespace
