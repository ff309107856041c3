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

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/qt_screen.h"
#include "tests/framework/browse/item_browse.h"

namespace fwtest {

class ItemScreenTest : public rt::test::BackendTest {
 protected:
  // Makes the item table with these (name, number) items and installs the screen.
  void setUpWith(const std::vector<std::pair<std::string, int>>& items) {
    BackendTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    connection_ = rt::threadConnection(rt::resolveDatabase(""));
    ASSERT_TRUE(connection_) << rt::fileErrorText();
    for (const std::string& statement : itemTableStatements(postgres()))
      ASSERT_TRUE(connection_->runText(statement, nullptr)) << rt::fileErrorText();
    table_ = connection_->dialect().tableName("dbo.TItem");
    for (const auto& [name, number] : items)
      ASSERT_TRUE(connection_->runText("INSERT INTO " + table_ + " (\"IName\", \"INum\") VALUES ('" + name + "', " +
                                           std::to_string(number) + ")",
                                       nullptr));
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

  ErrorManager errors_;
  std::shared_ptr<rt::Connection> connection_;
  std::string table_;
  std::unique_ptr<ItemFiles> files_;
  std::unique_ptr<rt::QtScreen> screen_;
  std::unique_ptr<rt::Program> program_;
};

}  // namespace fwtest
