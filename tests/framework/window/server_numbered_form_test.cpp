// Insert-another on the program's own tables, whose numbers the server
// gives: every record added in one form session is stored under a number
// of its own, on both backends.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "app/globals.h"
#include "framework/window/window_manager.h"
#include "runtime/core/threads.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"
#include "tests/framework/data/dictionary_fixture.h"

namespace fwtest {
namespace {

// Control numbers of this form, matching those the test types into and presses.
constexpr int NameEntry = 4, OkButton = 12, CancelButton = 13;

// An insert form over one table that asks to add another after each save.
class NumberedForm : public WindowManager {
 public:
  // relations is held by reference and must outlive the form; name is the field the entry is bound
  // to.
  NumberedForm(RelationManager& relations, rt::AnyRef name) : relations_(relations), name_(name) {}

  ErrorLevel Init() override {
    REQUEST = InsertRecord;
    if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
    FIRSTFIELD = NameEntry;
    ERRORS = &GlobalErrors;
    // With INSERTACTION 4, each OK is followed by a question that the test answers, Yes to stay
    // for another record.
    INSERTACTION = 4;
    AddUpdateFile(*relations_.ME);
    AddCloseButton(CancelButton, RequestCancelled);
    relations_.Open();
    filesOpened_ = true;
    PRIMARY = &relations_;
    OKCONTROL = OkButton;
    // When PrepareRequest fails, no window is built and window_ stays null for Kill.
    if (PrepareRequest() != LevelSilent) return LevelInform;
    rt::WindowDefinition d;
    d.title = "Numbered form";
    d.position = {rt::DefaultPosition, rt::DefaultPosition, 169, 100};
    rt::ControlDefinition entry;
    entry.number = NameEntry;
    entry.type = rt::ControlType::Entry;
    entry.picture = "@s10";
    entry.use = name_;
    entry.position = {61, 20, 64, 10};
    d.controls.push_back(entry);
    // OK and Cancel go side by side at y 80, their left edges 49 apart.
    for (auto [number, text, x] : {std::tuple{OkButton, "OK", 12}, std::tuple{CancelButton, "Cancel", 61}}) {
      rt::ControlDefinition button;
      button.number = number;
      button.type = rt::ControlType::Button;
      button.text = text;
      button.position = {x, 80, 45, 14};
      d.controls.push_back(button);
    }
    window_ = std::make_unique<rt::Window>(d);
    window_->open();
    OPENED = 1;
    return LevelSilent;
  }

  ErrorLevel Kill() override {
    if (ErrorLevel level = WindowManager::Kill(); level != LevelSilent) return level;
    // Relations are closed only if Init reached the point of opening them.
    if (filesOpened_) relations_.Close();
    window_.reset();
    return LevelSilent;
  }

 private:
  RelationManager& relations_;
  rt::AnyRef name_;
  std::unique_ptr<rt::Window> window_;
  bool filesOpened_ = false;
};

class ServerNumberedFormTest : public DictionaryTest {};

TEST_P(ServerNumberedFormTest, InsertAnotherStoresEachRecordUnderANewNumber) {
  struct Case {
    const char* table;
    bool child;
  };
  // Both tables run the same session; SCOPED_TRACE labels each failure with the table name.
  for (Case c : {Case{"parent", false}, Case{"child", true}}) {
    SCOPED_TRACE(c.table);
    // Atomic because the form thread writes it while the test thread reads it.
    std::atomic<int> response{-1};
    rt::startThread([&](std::string_view) {
      RelationManager& relations = c.child ? *ChildRelations : *FileParentRelations;
      rt::AnyRef name = c.child ? rt::AnyRef::field(child_Record, "CHI:CHINAME")
                                : rt::AnyRef::field(FILE_Parent_Record, "FIL:PARNAME");
      // As the calling browse does: the new record is primed, and so stored, first.
      relations.Open();
      // The child's parent link is set before priming, so the primed child is stored under parent
      // 1.
      if (c.child) rt::AnyRef::field(child_Record, "CHI:PARSYSID").set(1);
      relations.ME->PrimeRecord(true);
      NumberedForm form(relations, name);
      response = form.Run();
      relations.Close();
      while (IdentityManager.SelectThread().OPENED) IdentityManager.Close();
    });
    screen.waitIdle();
    // Only messages after this point are counted, so those left by the other table's pass are
    // ignored.
    const std::size_t before = screen.messages().size();
    int w = screen.window("Numbered form");
    for (const char* text : {"one", "two", "three"}) {
      screen.type(w, NameEntry, text);
      // Each answer is queued before OK: Yes after "one" and "two" keeps the form open for another
      // record, and No after "three" closes it.
      screen.answerNextMessage(std::string(text) == "three" ? rt::ButtonNo : rt::ButtonYes);
      screen.press(w, OkButton);
    }
    EXPECT_FALSE(screen.findWindow("Numbered form"));
    EXPECT_EQ(response, RequestCompleted);
    // Three saves give three "Record Added" messages.
    EXPECT_EQ(titlesFrom(before), (std::vector<std::string>(3, "Record Added")));
    // Each row is compared on the text before its first colon, which holds the typed name.
    const auto rows = c.child ? childRows() : parentRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(0, rows[0].find(':')), "one");
    EXPECT_EQ(rows[1].substr(0, rows[1].find(':')), "two");
    EXPECT_EQ(rows[2].substr(0, rows[2].find(':')), "three");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerNumberedFormTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
}  // namespace fwtest
