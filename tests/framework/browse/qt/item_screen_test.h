#pragma once
// The base of the browse tests on the real Qt screen (offscreen platform),
// over both backends: the item table made with the given items, its file
// managers, the Qt screen installed, and the program the test starts torn
// down again at the end.
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ui/program.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "tests/framework/browse/item_browse.h"

namespace fwtest {

class ItemScreenTest : public rt::test::BackendTest {
 protected:
  // Makes the item table with these (name, number) items and installs the screen.
  void setUpWith(const std::vector<std::pair<std::string, int>>& items) {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const std::string& statement : itemTableStatements(postgres())) sql(statement);
    for (const auto& [name, number] : items)
      sql("INSERT INTO " + tableName("dbo.TItem") + " (\"IName\", \"INum\") VALUES ('" + name + "', " +
          std::to_string(number) + ")");
    errors_.Initialise();
    files_ = std::make_unique<ItemFiles>(errors_);
    screen_ = std::make_unique<rt::QtScreen>();
    rt::installScreen(screen_.get());
  }
  void TearDown() override {
    if (program_) program_->end();
    program_.reset();
    rt::installScreen(nullptr);
    screen_.reset();
    files_.reset();
    errors_.Release();
    BackendTest::TearDown();
  }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  // Runs the item browse with these options as the program.
  void startBrowse(ItemBrowseOptions options) {
    program_ = std::make_unique<rt::Program>([this, options] {
      ItemBrowse browse(*files_, errors_, options);
      browse.Run();
      return 0;
    });
    program_->start();
  }
  // The window with this title once it is shown; null if it never is.
  rt::qt::WindowView* view(const char* title) {
    rt::qt::WindowView* found = nullptr;
    waitFor([&] { return (found = screen_->controller().viewByTitle(title)) != nullptr; });
    return found;
  }
  // The item list of the browse window once it is shown; null if it never is.
  rt::qt::ListBox* itemList(rt::qt::WindowView* browse) {
    rt::qt::ListBox* list = nullptr;
    waitFor([&] { return (list = qobject_cast<rt::qt::ListBox*>(browse->controlWidget(ItemList))) != nullptr; });
    return list;
  }

  ErrorManager errors_;
  std::unique_ptr<ItemFiles> files_;
  std::unique_ptr<rt::QtScreen> screen_;
  std::unique_ptr<rt::Program> program_;
};

}  // namespace fwtest
