// Loading tables, finding entries and building message texts: everything the
// manager does before it shows a message.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "framework/errors/error_manager.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_number.h"
#include "runtime/ui/headless/gtest_failures.h"
#include "tests/framework/errors/packed_table.h"

namespace {

// textOf stores each message under this identifier and finds it back by it.
constexpr MessageId TestId = 900;

// Each test starts from the built-in table with no runtime error set. It ends by releasing the
// manager and clearing the error again, so no state carries into the next test.
class MessageTextTest : public testing::Test {
 protected:
  // No message box is expected here: the screen fails the test on any.
  void SetUp() override {
    rt::reportFailuresToGoogleTest(screen);
    rt::clearError();
    errors.Initialise();
  }
  void TearDown() override {
    errors.Release();
    rt::clearError();
    EXPECT_TRUE(screen.messages().empty());
  }

  // TableStore keeps the packed bytes for the fixture's whole life, because the loaded entries
  // point into them.
  void load(const std::vector<TestMessage>& messages) { errors.LoadMessages(tables.keep(packMessages(messages))); }

  // Loads the message as a single inform entry under TestId, makes it current with FindMessage,
  // and returns the expanded text.
  std::string textOf(const std::string& message) {
    load({{TestId, LevelInform, "Test", message}});
    EXPECT_TRUE(errors.FindMessage(TestId));
    return errors.BuildMessageText();
  }

  rt::HeadlessScreen screen;
  TableStore tables;
  ErrorManager errors;
};

// --- loading -----------------------------------------------------------------

struct TruncatedTable {
  const char* name;
  std::size_t keptBytes;  // of a 22-byte table of two entries
  int count;              // 0: as stored
  std::size_t loaded;
};

class LoadMessagesBounds : public testing::TestWithParam<TruncatedTable> {};

// The table packs to 22 bytes: 2 count bytes, then two entries of 10 bytes each (id 2, level 1,
// title length 1, title 2, text length 1, text 3), so the first entry ends at byte 12. Keeping 21
// bytes drops the last text byte, 17 leaves half of T2, 18 loses the second text length, and 14
// cuts the header after its id; each keeps the first entry whole.
TEST_P(LoadMessagesBounds, LoadsOnlyTheCompleteEntriesBeforeTheFault) {
  const TruncatedTable& c = GetParam();
  const auto whole = packMessages({{900, 5, "T1", "one"}, {901, 1, "T2", "two"}});
  ASSERT_EQ(whole.size(), 22u);
  // An exactly sized copy, so that a read past its end is caught.
  std::vector<unsigned char> table(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keptBytes));
  // Overwrites only the low count byte. A count of 3 still loads just the two entries present, and
  // a count of 1 stops after the first.
  if (c.count != 0) table[0] = static_cast<unsigned char>(c.count);

  ErrorManager errors;
  // Without Initialise the built-in entries are absent, so the count is this table's alone.
  errors.LoadMessages(table);

  ASSERT_EQ(errors.ERRORS->size(), c.loaded);
  if (c.loaded > 0) {
    EXPECT_EQ(errors.ERRORS->at(0).ID, 900);
    // The stored level 5 reads back as LevelInform.
    EXPECT_EQ(errors.ERRORS->at(0).FATALITY, LevelInform);
    EXPECT_EQ(errors.ERRORS->at(0).TITLE, "T1");
    EXPECT_EQ(errors.ERRORS->at(0).MESSAGE, "one");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadMessagesBounds,
                         testing::Values(TruncatedTable{"Whole", 22, 0, 2},
                                         TruncatedTable{"CountBelowEntries", 22, 1, 1},
                                         TruncatedTable{"CountBeyondEntries", 22, 3, 2},
                                         TruncatedTable{"TextRunsPastEnd", 21, 0, 1},
                                         TruncatedTable{"TitleRunsPastEnd", 17, 0, 1},
                                         TruncatedTable{"TextLengthMissing", 18, 0, 1},
                                         TruncatedTable{"EntryHeaderCut", 14, 0, 1},
                                         TruncatedTable{"CountOnly", 2, 0, 0},
                                         TruncatedTable{"HalfACount", 1, 0, 0},
                                         TruncatedTable{"Empty", 0, 0, 0}),
                         [](const auto& info) { return info.param.name; });

// The override goes after the 41 built-in entries, at position 41, and FindMessage picks it over
// the built-in ErrNoRecords. A failed search returns false and makes position 0, the first
// built-in entry, current.
TEST_F(MessageTextTest, LaterTableOverridesAndUnknownIdentifierLeavesFirstEntryCurrent) {
  load({{ErrNoRecords, LevelAsk, "Mine", "Overridden"}});

  EXPECT_TRUE(errors.FindMessage(ErrNoRecords));
  EXPECT_EQ(errors.ERRORS->current().TITLE, "Mine");
  EXPECT_EQ(errors.ERRORS->currentPosition(), 41u);

  EXPECT_FALSE(errors.FindMessage(29));  // no table holds 29
  EXPECT_EQ(errors.ERRORS->currentPosition(), 0u);
  EXPECT_EQ(errors.ERRORS->current().ID, ErrKeyInvalid);
}

// --- substitution ---------------------------------------------------------------

struct Substitution {
  const char* name;
  const char* message;
  const char* expected;
};

class MessageSubstitution : public MessageTextTest, public testing::WithParamInterface<Substitution> {};

// All values are set before textOf runs. Trailing spaces in the runtime texts, the driver code and
// the file name are dropped in the result, and %ErrorText is the runtime text followed by its code
// in parentheses.
TEST_P(MessageSubstitution, ReplacesEachPlaceholderByItsValue) {
  rt::setError(35, "Record Not Found  ", "S1000  ", "Row gone  ");
  errors.CaptureRuntimeError();
  errors.SetFileName("dbo.Parent   ");
  errors.SetFieldName("FIL:PARNAME");
  errors.MESSAGETEXT = "the text";
  errors.SetProcedureName("BrowseFILE_Parent", false);

  EXPECT_EQ(textOf(GetParam().message), GetParam().expected);
}

// %Files becomes dbo.Parents because %File matches at its start, while %Nothing and a lone % are
// left as they are. %Previous is empty here because TestId has no earlier entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageSubstitution,
    testing::Values(
        Substitution{"ErrorTextIsRuntimeTextAndCode", "(%ErrorText)", "(Record Not Found (35))"},
        Substitution{"ErrorCodeAndError", "%ErrorCode/%Error", "35/Record Not Found"},
        Substitution{"DriverCodeAndText", "%FileErrorCode:%FileError:%File", "S1000:Row gone:dbo.Parent"},
        Substitution{"FileTwiceAnyCase", "%File, %FILE, %file.", "dbo.Parent, dbo.Parent, dbo.Parent."},
        Substitution{"FieldMessageProcedure", "%Field=%Message in %Procedure",
                     "FIL:PARNAME=the text in BrowseFILE_Parent"},
        Substitution{"UnknownWordsStay", "%Nothing at 100% %Files", "%Nothing at 100% dbo.Parents"},
        Substitution{"PreviousWithoutEarlierEntryIsEmpty", "[%Previous]", "[]"}),
    [](const auto& info) { return info.param.name; });

// With a driver text present, %ErrorText shows the driver's text and code, while %ErrorCode stays
// the runtime code 90.
TEST_F(MessageTextTest, ErrorTextOfDriverErrorIsDriverTextAndDriverCode) {
  rt::setError(90, "File System Error", "23505", "duplicate key value");
  errors.CaptureRuntimeError();
  EXPECT_EQ(textOf("(%ErrorText) %ErrorCode"), "(duplicate key value (23505)) 90");
}

// A client's raw text reads as one tidy line, and a driver without a code of
// its own leaves no "()" behind; the message's own text is kept as it is.
TEST_F(MessageTextTest, ADriversRawTextIsTidiedAndWithoutACodeLeavesNoEmptyParentheses) {
  // The newline and tab after the colon collapse into one space, and the closing newline is
  // dropped.
  rt::setError(90, "File System Error", "", "could not connect:\n\tConnection refused\n");
  errors.CaptureRuntimeError();
  EXPECT_EQ(textOf("Error: (%ErrorText) attempting  to open."),
            "Error: (could not connect: Connection refused) attempting  to open.");
}

// CaptureRuntimeError keeps the error as it stood at that moment, so the later setError(35) does
// not reach %Error.
TEST_F(MessageTextTest, CapturedErrorStaysUntilCapturedAgain) {
  rt::setError(43, "Record Is Already Held");
  errors.CaptureRuntimeError();
  rt::setError(35);
  EXPECT_EQ(textOf("%Error"), "Record Is Already Held");
}

// %Previous inserts the text of the earlier ErrDuplicateKey entry, the built-in one, without
// expanding that text's own %Message; only the new entry's %Message gets MESSAGETEXT. Looking up
// the earlier text leaves the override current at position 41.
TEST_F(MessageTextTest, PreviousQuotesOverriddenTextAsStoredAndKeepsEntryCurrent) {
  load({{ErrDuplicateKey, LevelInform, "Duplicate", "%Previous (see %Message)"}});
  errors.MESSAGETEXT = "FIL:PK_Parent";

  ASSERT_TRUE(errors.FindMessage(ErrDuplicateKey));
  EXPECT_EQ(errors.BuildMessageText(),
            "Adding this record creates a duplicate entry for the key: %Message (see FIL:PK_Parent)");
  EXPECT_EQ(errors.ERRORS->currentPosition(), 41u);
  EXPECT_EQ(errors.ERRORS->current().TITLE, "Duplicate");
}

// After an insert the search resumes past the value, so the %FILE inside it is not replaced again.
TEST_F(MessageTextTest, ValueHoldingItsOwnPlaceholderIsInsertedOnce) {
  errors.SetFileName("a%FILEb");
  EXPECT_EQ(textOf("%File|%File"), "a%FILEb|a%FILEb");
}

// The template is 30 spaces and seven %Message placeholders, each worth 300 characters, so the
// result would run far past MessageTextCapacity. It is cut to exactly that length, and the spaces
// in front are kept.
TEST_F(MessageTextTest, LongResultsAreCutToTheMessageBuffer) {
  errors.MESSAGETEXT = std::string(300, 'm');
  EXPECT_EQ(errors.MESSAGETEXT.size(), 300u);  // set directly, not through a setter
  const std::string text = textOf(std::string(30, ' ') + "%Message%Message%Message%Message%Message%Message%Message");
  EXPECT_EQ(text, std::string(30, ' ') + std::string(ErrorManager::MessageTextCapacity - 30, 'm'));
}

// --- ReplaceAll ------------------------------------------------------------------

struct Replacement {
  const char* name;
  std::string buffer;
  const char* placeholder;
  std::string value;
  std::string expected;
};

class ReplaceAll : public testing::TestWithParam<Replacement> {};

// ReplaceAll matches the placeholder in any case and continues after each inserted value.
TEST_P(ReplaceAll, ReplacesEveryOccurrenceOnce) {
  const Replacement& c = GetParam();
  std::string buffer = c.buffer;
  ErrorManager::ReplaceAll(buffer, c.placeholder, c.value);
  EXPECT_EQ(buffer, c.expected);
}

// The buffer holds at most 1999 characters. With 1990 a's, only 9 of the 20 b's fit. With 1995 a's
// plus %File, the final e is lost before the search, so nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAll,
    testing::Values(
        Replacement{"AnyCase", "%File and %FILE and %file", "%File", "P", "P and P and P"},
        Replacement{"EmptyValueRemoves", "gone: %File.", "%File", "", "gone: ."},
        Replacement{"ValueIsThePlaceholder", "x%Filey", "%File", "%File", "x%Filey"},
        Replacement{"ValueContainsThePlaceholderTwice", "%File-%File", "%File", "%file%FILE",
                    "%file%FILE-%file%FILE"},
        Replacement{"Absent", "%Fil", "%File", "x", "%Fil"},
        Replacement{"CutAtBufferSize", std::string(1990, 'a') + "%File", "%File", std::string(20, 'b'),
                    std::string(1990, 'a') + std::string(9, 'b')},
        Replacement{"BufferCutBeforeSearch", std::string(1995, 'a') + "%File", "%File", "x",
                    std::string(1995, 'a') + "%Fil"}),
    [](const auto& info) { return info.param.name; });

// --- procedure names ----------------------------------------------------------------

TEST_F(MessageTextTest, ProcedureNameIsTheInnermostOfTheCallingThread) {
  // Each thread number has its own stack of names. The current name is the top of the calling
  // thread's stack, with trailing spaces dropped.
  EXPECT_EQ(errors.CurrentProcedureName(), "");
  errors.SetProcedureName("Main  ", false);
  errors.SetProcedureName("BrowseFILE_Parent", false);
  EXPECT_EQ(errors.CurrentProcedureName(), "BrowseFILE_Parent");

  std::string seenOnThread2;
  std::string seenOnThread3;
  // The thread sets its number itself: a name pushed under 2 is not seen under 3 and does not
  // reach the main thread's stack.
  std::thread other([&] {
    rt::detail::setCurrentThreadNumber(2);
    errors.SetProcedureName("UpdateFILE_Parent", false);
    seenOnThread2 = errors.CurrentProcedureName();
    rt::detail::setCurrentThreadNumber(3);
    seenOnThread3 = errors.CurrentProcedureName();
  });
  other.join();
  EXPECT_EQ(seenOnThread2, "UpdateFILE_Parent");
  EXPECT_EQ(seenOnThread3, "");

  EXPECT_EQ(errors.CurrentProcedureName(), "BrowseFILE_Parent");
  // Leaving pops the latest name whatever name is passed, so Main, its padding trimmed, is back on
  // top.
  errors.SetProcedureName("any name: leaving pops the latest", true);
  EXPECT_EQ(errors.CurrentProcedureName(), "Main");
  errors.SetProcedureName("Main", true);
  EXPECT_EQ(errors.CurrentProcedureName(), "");
  errors.SetProcedureName("Main", true);  // nothing left to pop
  EXPECT_EQ(errors.CurrentProcedureName(), "");
}

// A blank name is pushed like any other and reads as empty; popping it brings Main back.
TEST_F(MessageTextTest, BlankProcedureNameIsPoppedLikeAnyOther) {
  errors.SetProcedureName("Main", false);
  errors.SetProcedureName("   ", false);
  EXPECT_EQ(errors.CurrentProcedureName(), "");
  errors.SetProcedureName("   ", true);
  EXPECT_EQ(errors.CurrentProcedureName(), "Main");
}

// After Release the message table and the name stacks are null. Each call below then does nothing
// or returns an empty or silent result without showing a box.
TEST(ErrorManagerLifetime, ReleasedManagerIsQuietAndSafe) {
  rt::HeadlessScreen screen;
  rt::reportFailuresToGoogleTest(screen);
  ErrorManager errors;
  errors.Initialise();
  errors.SetProcedureName("Main", false);
  errors.Release();
  EXPECT_EQ(errors.ERRORS, nullptr);
  EXPECT_EQ(errors.PROCNAMES, nullptr);
  errors.SetProcedureName("Main", false);
  EXPECT_EQ(errors.CurrentProcedureName(), "");
  EXPECT_FALSE(errors.FindMessage(ErrNoRecords));
  EXPECT_EQ(errors.BuildMessageText(), "");
  EXPECT_EQ(errors.Raise(ErrNoRecords), LevelSilent);  // a blank entry is silent
  EXPECT_TRUE(screen.messages().empty());
}

}  // namespace
