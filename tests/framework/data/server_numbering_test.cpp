// The file manager over the program's tables, whose numbers the server
// gives, on both backends: a buffer that still holds a number is numbered
// afresh by the server, and a number that cannot be had is reported, with
// nothing left stored.
#include <gtest/gtest.h>

#include "dictionary_fixture.h"
#include "framework/errors/error_constants.h"

namespace fwtest {
namespace {

class ServerNumberingTest : public DictionaryTest {
 protected:
  void SetUp() override {
    DictionaryTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(FileParentRelations->Open(), LevelSilent);
  }
  void TearDown() override {
    if (FileParentRelations) FileParentRelations->Close();
    DictionaryTest::TearDown();
  }

  // Adds a parent through the manager, as a completed insert form does.
  rt::Value addParent(const char* name) {
    EXPECT_EQ(FileParentManager->PrimeRecord(), LevelSilent);
    parname().set(name);
    EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
    return sysid().get();
  }
  std::int32_t highest() { return std::stoi(column("SELECT max(\"SysId\") FROM " + tableName("dbo.Parent")).at(0)); }

  rt::AnyRef sysid() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"); }
  rt::AnyRef parname() { return rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME"); }
};

TEST_P(ServerNumberingTest, ABufferThatStillHoldsANumberIsNumberedByTheServer) {
  struct Case {
    const char* name;
    bool prime;  // else Insert of a record that was not primed
    int above;   // the number left in the buffer: the highest in use plus this
  };
  const Case cases[] = {
      {"priming over a number in use", true, 0},
      // A number not yet handed out must not be taken either: the server's
      // own counter would later hand it out again.
      {"priming over the server's next number", true, 1},
      {"inserting over a number in use", false, 0},
  };
  addParent("first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rowsBefore = parentRows().size();
    const std::int32_t left = highest() + c.above;
    sysid().set(left);
    parname().set("kept");
    if (c.prime) {
      EXPECT_EQ(FileParentManager->PrimeRecord(true), LevelSilent);
      EXPECT_EQ(parname().get(), rt::Value("kept"));
      EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
    } else {
      EXPECT_EQ(FileParentManager->Insert(), LevelSilent);
    }
    // The next record, numbered by the server as usual, meets no number in use.
    addParent("next");
    EXPECT_EQ(parentRows().size(), rowsBefore + 2);
  }
  EXPECT_EQ(titlesFrom(0), std::vector<std::string>{});
}

TEST_P(ServerNumberingTest, ANumberThatCannotBeHadIsReportedAndNothingStays) {
  // The server refuses a parent named "refused", and takes back at once one
  // named "vanish", so that its number cannot be read back.
  if (postgres()) {
    sql("CREATE FUNCTION dbo.parent_check() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.\"ParName\" = 'refused' THEN RAISE EXCEPTION 'refused'; END IF; "
        "IF NEW.\"ParName\" = 'vanish' THEN DELETE FROM dbo.\"Parent\" WHERE \"SysId\" = NEW.\"SysId\"; END IF; "
        "RETURN NULL; END $$");
    sql("CREATE TRIGGER parent_check AFTER INSERT ON dbo.\"Parent\" FOR EACH ROW EXECUTE FUNCTION dbo.parent_check()");
  } else {
    sql("CREATE TRIGGER parent_refused BEFORE INSERT ON \"Parent\" WHEN NEW.\"ParName\" = 'refused' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    sql("CREATE TRIGGER parent_vanish AFTER INSERT ON \"Parent\" WHEN NEW.\"ParName\" = 'vanish' "
        "BEGIN DELETE FROM \"Parent\" WHERE \"SysId\" = NEW.\"SysId\"; END");
  }
  struct Case {
    const char* name;
    const char* parentName;
    bool prime;  // else Insert of a record that was not primed
    bool report;
    std::vector<std::string> titles;
    std::uint8_t lastError;
  };
  const Case cases[] = {
      {"priming, refused", "refused", true, true, {"Record Insert Error"}, ErrInsertFailed},
      {"inserting, refused", "refused", false, true, {"Record Insert Error"}, ErrInsertFailed},
      {"inserting silently, refused", "refused", false, false, {}, ErrInsertFailed},
      {"priming, number lost", "vanish", true, true, {"Record Retrieval Error"}, ErrRetrieveFailed},
      {"inserting silently, number lost", "vanish", false, false, {}, ErrRetrieveFailed},
  };
  addParent("first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t shown = screen.messages().size();
    FileParentManager->SelectThread().LASTERROR = 0;
    FILE_Parent_Record.clear();
    parname().set(c.parentName);
    for (std::size_t i = 0; i < c.titles.size(); ++i) screen.answerNextMessage(rt::ButtonOk);
    ErrorLevel result = c.prime ? FileParentManager->PrimeRecord(true)
                        : c.report ? FileParentManager->Insert()
                                   : FileParentManager->TryInsert();
    EXPECT_EQ(result, LevelInform);
    EXPECT_EQ(titlesFrom(shown), c.titles);
    EXPECT_EQ(FileParentManager->SelectThread().LASTERROR, c.lastError);
    EXPECT_FALSE(FileParentManager->GetAutoIncDone());
    EXPECT_EQ(parentRows().size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerNumberingTest, ::testing::ValuesIn(rt::test::allBackends()),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
