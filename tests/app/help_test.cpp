// The program's help: F1, the Help buttons and the toolbar's "Get Help" ask
// for the manual at the topic of the window the user is in, the frame's Help
// menu for the manual itself; every topic a window names is a heading of the
// manual the program found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "framework/services/toolbar_buttons.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/screen.h"
#include "tests/app/program_fixture.h"

namespace {

using rt::StandardAction;

class HelpTest : public ProgramTest {
 protected:
  // The help asked for since the last call.
  std::vector<rt::screen::Standard> newHelp() {
    std::vector<rt::screen::Standard> all = screen.helpRequests();
    std::vector<rt::screen::Standard> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  // Exactly one request for `action` at `topic`, in the manual.
  void expectHelp(StandardAction action, const std::string& topic) {
    auto fresh = newHelp();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].action, action);
    EXPECT_EQ(fresh[0].topic, topic);
    EXPECT_THAT(fresh[0].helpFile, ::testing::EndsWith("manual.md"));
  }

 private:
  std::size_t seen_ = 0;
};

TEST_P(HelpTest, F1TheHelpButtonsAndTheToolbarShowTheTopicOfTheWindowInUse) {
  start();
  const int frame = screen.window("Application");
  const int b = browse();
  screen.key(b, parent_browse::List, rt::key::F1);
  expectHelp(StandardAction::Help, help_topic::ParentBrowse);
  screen.press(b, parent_browse::Help);
  expectHelp(StandardAction::Help, help_topic::ParentBrowse);
  screen.press(frame, TbHelp);
  expectHelp(StandardAction::Help, help_topic::ParentBrowse);

  screen.press(b, parent_browse::Insert);
  const int form = screen.window("Adding a FILE_Parent Record");
  screen.key(form, parent_form::NameEntry, rt::key::F1);
  expectHelp(StandardAction::Help, help_topic::ParentForm);
  screen.press(form, parent_form::Help);
  expectHelp(StandardAction::Help, help_topic::ParentForm);
  screen.press(frame, TbHelp);
  expectHelp(StandardAction::Help, help_topic::ParentForm);

  screen.chooseTab(form, parent_form::Sheet, 2);
  screen.press(form, parent_form::Insert);
  const int child = screen.window("Record Will Be Added");
  screen.key(child, child_form::NameEntry, rt::key::F1);
  expectHelp(StandardAction::Help, help_topic::ChildForm);
  screen.press(child, child_form::Help);
  expectHelp(StandardAction::Help, help_topic::ChildForm);

  // Help leaves the windows as they were: no event reached the procedures.
  EXPECT_TRUE(screen.findWindow("Record Will Be Added"));
  screen.press(child, child_form::Cancel);
  screen.press(form, parent_form::Cancel);
  EXPECT_TRUE(screen.findWindow(BrowseTitle));
}

TEST_P(HelpTest, TheHelpMenuShowsTheManualItself) {
  struct Case {
    int item;
    StandardAction action;
  };
  const Case cases[] = {
      {ItemHelpContents, StandardAction::HelpContents},
      {ItemHelpSearch, StandardAction::HelpSearch},
      {ItemHelpOnHelp, StandardAction::HelpOnHelp},
  };
  start();
  const int frame = screen.window("Application");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    screen.chooseMenu(frame, c.item);
    expectHelp(c.action, "");
  }
}

TEST_P(HelpTest, EveryTopicIsAHeadingOfTheManual) {
  start();
  screen.key(browse(), parent_browse::List, rt::key::F1);
  auto fresh = newHelp();
  ASSERT_EQ(fresh.size(), 1u);
  std::ifstream file(fresh[0].helpFile);
  ASSERT_TRUE(file) << fresh[0].helpFile;
  std::vector<std::string> headings;
  for (std::string line; std::getline(file, line);)
    if (line.starts_with("## ")) headings.push_back(line.substr(3));
  for (const char* topic : {help_topic::ParentBrowse, help_topic::ParentForm, help_topic::ChildForm})
    EXPECT_THAT(headings, ::testing::Contains(std::string(topic)));
  // How to use help is a part of its own, which the screen shows for "How to Use Help".
  EXPECT_THAT(headings, ::testing::Contains(std::string(rt::screen::UsingHelpTopic)));
}

INSTANTIATE_TEST_SUITE_P(Backends, HelpTest, ::testing::Values("sqlite", "postgresql"), rt::test::backendName);

}  // namespace
