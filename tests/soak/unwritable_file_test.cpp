// An embedded database file that cannot take a write: read-only to the
// user, on a disk that is full, or locked by another program for longer
// than the program waits. Each time the user is told clearly, reading
// still works, and nothing already saved is lost. The saving station is a
// process of its own (soak_station.cpp, mode "try"), so that it can run as
// an ordinary user or with a limit on the size of the files it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "station_process.h"
#include "tests/runtime/data/backend_fixture.h"

namespace {

using namespace rt::test;

struct Attempt {
  std::string read, saved, message;
};

class UnwritableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) / ("tarsk-unwritable-" + std::to_string(::getpid()) + "-" +
                                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    file_ = (folder_ / "SQL7Test.sqlite").string();
    rt::overrideDatabase(rt::DatabaseTarget{"sqlite", file_});
    parents.open();
    ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
    parent.clear();
    setText(parent, 0, "kept");
    parents.add();
    ASSERT_EQ(rt::errorCode(), 0) << rt::fileErrorText();
    id_ = number(parent, 1);
    // The stations find the file as a program that ended left it.
    parents.close();
    rt::closeThreadConnections();
  }
  void TearDown() override {
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    rt::closeThreadConnections();
    rt::overrideDatabase(std::nullopt);
    std::filesystem::remove_all(folder_);
  }

  Attempt attempt(bool asNobody, long sizeLimit) {
    soak::StationProcess station({soak::stationProgram(), "try", "sqlite", file_, std::to_string(id_),
                                  asNobody ? "1" : "0", std::to_string(sizeLimit)});
    Attempt a;
    for (std::string line; station.readLine(line);) {
      const auto space = line.find(' ');
      const std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
      if (word == "read") a.read = rest;
      else if (word == "saved") a.saved = rest;
      else if (word == "message") a.message = rest;
    }
    EXPECT_EQ(station.wait(), 0);
    return a;
  }

  std::string storedName() {
    std::vector<rt::SqlRow> rows;
    auto c = rt::threadConnection(rt::resolveDatabase(""));
    EXPECT_TRUE(c && c->runText("SELECT \"ParName\" FROM \"Parent\" WHERE \"SysId\" = " + std::to_string(id_), &rows))
        << rt::fileErrorText();
    std::vector<rt::SqlRow> check;
    EXPECT_TRUE(c && c->runText("PRAGMA integrity_check", &check)) << rt::fileErrorText();
    EXPECT_EQ(check.empty() ? "" : check[0][0].asText(), "ok");
    rt::closeThreadConnections();
    return rows.empty() ? "(gone)" : rows[0][0].asText();
  }

  std::filesystem::path folder_;
  std::string file_;
  std::int32_t id_ = 0;
  rt::Record parent{parentRecord()};
  rt::File parents{parentTable(), parent};
};

TEST_F(UnwritableFileTest, AFileTheUserMayOnlyReadIsReadAndTheSaveIsRefusedWithAClearMessage) {
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  // The folder stays open to all: SQLite keeps its shared-memory index of
  // the file beside it, and a reader needs one.
  std::filesystem::permissions(folder_, std::filesystem::perms::all);
  const Attempt a = attempt(true, 0);
  EXPECT_EQ(a.read, "kept");
  EXPECT_EQ(a.saved, "0");
  EXPECT_NE(a.message.find("Access Denied"), std::string::npos) << a.message;
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(storedName(), "kept");
}

TEST_F(UnwritableFileTest, OnAFullDiskTheSaveThatDoesNotFitIsRefusedAndEverySaveBeforeItIsKept) {
  const Attempt a = attempt(false, 100000);
  EXPECT_EQ(a.read, "kept");
  const int saved = std::atoi(a.saved.c_str());
  EXPECT_GT(saved, 0);
  EXPECT_LT(saved, 200) << "the limit was never reached";
  EXPECT_NE(a.message.find("full"), std::string::npos) << a.message;
  EXPECT_EQ(storedName(), "save" + std::to_string(saved));
}

TEST_F(UnwritableFileTest, AFileLockedByAnotherProgramIsReadAndTheSaveIsRefusedWithAClearMessage) {
  soak::StationProcess holder({soak::stationProgram(), "hold", "sqlite", file_, "30"});
  std::string line;
  ASSERT_TRUE(holder.readLine(line) && line == "ready") << line;
  const Attempt a = attempt(false, 0);
  holder.kill();
  holder.wait();
  EXPECT_EQ(a.read, "kept");
  EXPECT_EQ(a.saved, "0");
  EXPECT_NE(a.message.find("locked"), std::string::npos) << a.message;
  EXPECT_EQ(storedName(), "kept");
  // Once the other program has let go, the save lands.
  const Attempt after = attempt(false, 0);
  EXPECT_EQ(after.saved, "200");
  EXPECT_EQ(storedName(), "save200");
}

}  // namespace
