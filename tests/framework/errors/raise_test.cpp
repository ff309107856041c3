// Raising and prompting: which box each level shows, what the caller gets
// back, and that fatal messages end the program.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/errors/error_manager.h"
#include "runtime/core/runtime_error.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "tests/framework/errors/packed_table.h"

namespace {

using Halts = std::vector<std::pair<int, std::string>>;

// This sentence is appended to the box text of internal and fatal messages, but not to the text
// passed to the halt.
const std::string FatalSentence = "  Press OK to end this application";

// The fixture is templated on the manager so that a subclass gets the same setup. Each test starts
// from the built-in table with no runtime error set.
template <class Manager>
class RaiseFixture : public testing::Test {
 protected:
  void SetUp() override {
    rt::reportFailuresToGoogleTest(screen);
    rt::clearError();
    errors.Initialise();
  }
  void TearDown() override {
    errors.Release();
    rt::clearError();
  }

  void load(const std::vector<TestMessage>& messages) { errors.LoadMessages(tables.keep(packMessages(messages))); }

  // The one box the last action showed.
  rt::MessageBoxShown onlyBox() const {
    const auto boxes = screen.messages();
    EXPECT_EQ(boxes.size(), 1u);
    // With no box, an empty MessageBoxShown is returned, so the field checks fail instead of
    // calling back() on an empty vector.
    return boxes.empty() ? rt::MessageBoxShown{} : boxes.back();
  }

  rt::HeadlessScreen screen;
  TableStore tables;
  Manager errors;
};

using RaiseTest = RaiseFixture<ErrorManager>;

// Yes gives LevelSilent and No gives LevelCancel. Both boxes carry the same text, a warning icon
// and Yes as the default, and neither answer ends the program.
TEST_F(RaiseTest, AskLevelIsAYesNoWarningThatReturnsZeroOnYesAndFourOtherwise) {
  const std::pair<unsigned, ErrorLevel> answers[] = {{rt::ButtonYes, LevelSilent}, {rt::ButtonNo, LevelCancel}};
  for (const auto& [answer, result] : answers) {
    screen.answerNextMessage(answer);
    EXPECT_EQ(errors.Raise(ErrConfirmCancel), result);
  }
  const auto boxes = screen.messages();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_EQ(box.text, "Are you sure you want to cancel?");
    EXPECT_EQ(box.title, "Changes will be lost!");
    EXPECT_EQ(box.icon, rt::IconWarning);
    EXPECT_EQ(box.buttons, rt::ButtonYes | rt::ButtonNo);
    EXPECT_EQ(box.defaultButton, rt::ButtonYes);
  }
  EXPECT_TRUE(screen.halts().empty());
}

// ErrNoRecords is stored at inform level: it shows one OK box with an information icon, and Raise
// returns LevelInform.
TEST_F(RaiseTest, InformLevelShowsOneOkBoxAndReturnsFive) {
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.Raise(ErrNoRecords), LevelInform);
  const auto box = onlyBox();
  EXPECT_EQ(box.text, "There are no records available to process.");
  EXPECT_EQ(box.title, "No Records");
  EXPECT_EQ(box.icon, rt::IconInformation);
  EXPECT_EQ(box.buttons, rt::ButtonOk);
  EXPECT_EQ(box.defaultButton, rt::ButtonOk);
}

// The box shows the text with FatalSentence added, while the halt gets FatalExitLevel and "title:
// text" without it.
TEST_F(RaiseTest, InternalLevelShowsTheFatalSentenceAndEndsTheProgram) {
  errors.SetFileName("dbo.child");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.Raise(ErrFileNotOpen), LevelFatal);  // only because the test's halt returns
  const auto box = onlyBox();
  EXPECT_EQ(box.text, "Attempt to use file (dbo.child) before it was opened" + FatalSentence);
  EXPECT_EQ(box.title, "File Usage Error");
  EXPECT_EQ(box.icon, rt::IconInformation);
  EXPECT_EQ(box.buttons, rt::ButtonOk);
  EXPECT_EQ(screen.halts(),
            (Halts{{ErrorManager::FatalExitLevel, "File Usage Error: Attempt to use file (dbo.child) before it was opened"}}));
}

// RaiseCurrent captures the runtime error itself, with no CaptureRuntimeError call, so the
// driver's text and code appear in the message.
TEST_F(RaiseTest, FatalLevelReportsTheCapturedDriverErrorAndEndsTheProgram) {
  errors.SetFileName("dbo.Parent");
  rt::setError(90, "File System Error", "08001", "could not connect to server");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.RaiseCurrent(ErrOpenFailed), LevelFatal);
  EXPECT_EQ(onlyBox().text,
            "File (dbo.Parent) could not be opened.  Error: could not connect to server (08001)." + FatalSentence);
  EXPECT_EQ(screen.halts(), (Halts{{ErrorManager::FatalExitLevel,
                                     "File Access Error: File (dbo.Parent) could not be opened.  Error: could not "
                                     "connect to server (08001)."}}));
}

// Without a test's halt handler the process ends: with a status that says
// it failed, and with the reason on its error stream for a script or a log.
TEST(FatalEnd, TheProcessEndsWithAFailingStatusAndTheWholeMessageOnItsErrorStream) {
  // The threadsafe style runs the death test in a fresh run of the test binary rather than a fork
  // of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Only the halt's text, without FatalSentence, reaches the error stream, ended by a newline. The
  // parentheses and the final dot are escaped because the pattern is a regular expression.
  EXPECT_EXIT(
      {
        ErrorManager errors;
        errors.Initialise();
        errors.SetFileName("dbo.Parent");
        rt::setError(90, "File System Error", "08001", "could not connect to server");
        errors.RaiseCurrent(ErrOpenFailed);
      },
      testing::ExitedWithCode(1),
      "File Access Error: File \\(dbo.Parent\\) could not be opened.  Error: could not connect to server "
      "\\(08001\\)\\.\n");
}

// One stored level per case, raised through an entry loaded under identifier 900.
struct LevelCase {
  const char* name;
  unsigned storedLevel;
  unsigned answer;  // 0: no box expected
  ErrorLevel result;
  unsigned buttons;
  bool ends;
};

class RaiseByLevel : public RaiseTest, public testing::WithParamInterface<LevelCase> {};

// A stored 4 asks like the ask level and returns a result by the answer given. Levels 7 and 255
// are handled as fatal: they show an OK box and end the program. Level 0 shows nothing and returns
// LevelSilent.
TEST_P(RaiseByLevel, DispatchesOnTheStoredLevel) {
  const LevelCase& c = GetParam();
  load({{900, c.storedLevel, "Title", "Text"}});
  if (c.answer != 0) screen.answerNextMessage(c.answer);

  EXPECT_EQ(errors.Raise(900), c.result);

  const auto boxes = screen.messages();
  ASSERT_EQ(boxes.size(), c.answer != 0 ? 1u : 0u);
  if (!boxes.empty()) {
    EXPECT_EQ(boxes[0].buttons, c.buttons);
  }
  EXPECT_EQ(screen.halts().size(), c.ends ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RaiseByLevel,
                         testing::Values(LevelCase{"SilentShowsNothing", 0, 0, LevelSilent, 0, false},
                                         LevelCase{"CancelAsksLikeAskYes", 4, rt::ButtonYes, LevelSilent, 6, false},
                                         LevelCase{"CancelAsksLikeAskNo", 4, rt::ButtonNo, LevelCancel, 6, false},
                                         LevelCase{"UnknownLevelIsFatal", 7, rt::ButtonOk, LevelFatal, 1, true},
                                         LevelCase{"Level255IsFatal", 255, rt::ButtonOk, LevelFatal, 1, true}),
                         [](const auto& info) { return info.param.name; });

// Raise uses the capture taken before the later setError(40), so %ErrorText shows 35 and %Message
// is empty. RaiseWithText shows the current error 40 and puts its text into %Message with the
// trailing spaces kept.
TEST_F(RaiseTest, RaiseReusesTheLastCaptureAndRaiseWithTextKeepsItsTextAsGiven) {
  rt::setError(35, "Record Not Found");
  errors.CaptureRuntimeError();
  rt::setError(40, "Creates Duplicate Key");
  load({{900, LevelInform, "Captured", "%ErrorText|%Message|"}});

  screen.answerNextMessage(rt::ButtonOk);
  errors.Raise(900);
  screen.answerNextMessage(rt::ButtonOk);
  errors.RaiseWithText(900, "FIL:PK_Parent  ");

  const auto boxes = screen.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Record Not Found (35)||");
  EXPECT_EQ(boxes[1].text, "Creates Duplicate Key (40)|FIL:PK_Parent  |");
}

// Identifier 29 has no entry, so the first loaded entry, Invalid Key at inform level, is shown
// with %File filled in.
TEST_F(RaiseTest, UnknownIdentifierShowsTheFirstLoadedEntry) {
  errors.SetFileName("dbo.Parent");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.Raise(29), LevelInform);
  const auto box = onlyBox();
  EXPECT_EQ(box.title, "Invalid Key");
  EXPECT_EQ(box.text, "dbo.Parent key file is invalid. Key must be rebuilt.");
}

// Prompt returns the button pressed. It shows the caller's buttons and default with a warning
// icon, even for ErrNoRecords, which is stored as inform, and it keeps the stored title.
TEST_F(RaiseTest, PromptUsesTheCallersButtonsWhateverTheLevel) {
  struct {
    MessageId id;
    unsigned buttons;
    unsigned defaultButton;
    unsigned answer;
    const char* title;
  } prompts[] = {
      {ErrSaveChanges, 70, rt::ButtonCancel, rt::ButtonCancel, "Save Record"},
      {ErrDeleteRetry, 70, rt::ButtonCancel, rt::ButtonYes, "Record Delete Error"},
      {ErrNoRecords, 70, rt::ButtonYes, rt::ButtonNo, "No Records"},  // stored as inform
  };
  for (const auto& p : prompts) {
    screen.answerNextMessage(p.answer);
    EXPECT_EQ(errors.Prompt(p.id, p.buttons, p.defaultButton), p.answer) << p.title;
  }
  const auto boxes = screen.messages();
  ASSERT_EQ(boxes.size(), std::size(prompts));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].title, prompts[i].title);
    EXPECT_EQ(boxes[i].icon, rt::IconWarning);
    EXPECT_EQ(boxes[i].buttons, prompts[i].buttons);
    EXPECT_EQ(boxes[i].defaultButton, prompts[i].defaultButton);
  }
  EXPECT_EQ(boxes[0].text, "Do you want to save the changes to this record?");
}

// A manager that lets programming errors pass: Raise must reach the override
// through the slots, also from the handler for unknown levels.
class LenientErrors : public ErrorManager {
 public:
  // Shows the message as an inform box and returns LevelInform instead of ending the program.
  ErrorLevel HandleInternal() override {
    HandleInform();
    return LevelInform;
  }
};

using LenientRaiseTest = RaiseFixture<LenientErrors>;

// Both the internal-level ErrFileNotOpen and the unknown level 9 go through the override. Each
// shows its plain text with no FatalSentence, returns LevelInform and causes no halt.
TEST_F(LenientRaiseTest, OverriddenInternalHandlerKeepsTheProgramRunning) {
  load({{900, 9, "Odd level", "Odd"}});
  errors.SetFileName("dbo.child");
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.Raise(ErrFileNotOpen), LevelInform);
  screen.answerNextMessage(rt::ButtonOk);
  EXPECT_EQ(errors.Raise(900), LevelInform);

  const auto boxes = screen.messages();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Attempt to use file (dbo.child) before it was opened");
  EXPECT_EQ(boxes[1].text, "Odd");
  EXPECT_TRUE(screen.halts().empty());
}

}  // namespace
