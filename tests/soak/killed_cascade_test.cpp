// A station killed (SIGKILL) at a random moment while it moves a parent
// with 1,000 children to a new linking code, or deletes it with them,
// through the relation manager's cascade in one transaction (the family
// tables of the framework's data tests). After every kill the
// database is whole - every child with its parent, or none moved or gone -
// and the program, started afresh, opens its browse and saves normally.
// TARSK_SOAK_TRIALS sets the number of kills per backend (half of them
// moves, half deletes); figures print as "figure soak.<name>.<backend> <value>".
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <random>
#include <thread>

#include "runtime/data/database_location.h"
#include "station_process.h"
#include "tests/framework/data/family_fixture.h"

namespace {

constexpr int Children = 1000;

class KilledCascadeTest : public fwtest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The program keeps its settings file in its data folder.
    dataDir_ = std::filesystem::path(::testing::TempDir()) /
               ("tarsk-kill-" + std::to_string(::getpid()) + "-" + GetParam());
    std::filesystem::create_directories(dataDir_);
    ::setenv("TARSK_DATA_DIR", dataDir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARSK_DATA_DIR");
    std::filesystem::remove_all(dataDir_);
    DataTest::TearDown();
  }

  std::string count(const std::string& table, const std::string& where) {
    const auto n = column("SELECT count(*) FROM " + tableName(table) + " WHERE " + where);
    return n.empty() ? "?" : n[0];
  }
  std::string parentsWith(std::int64_t code) { return count("dbo.TParent", "\"PCode\" = " + std::to_string(code)); }
  std::string childrenOf(std::int64_t code) { return count("dbo.TChild", "\"CParent\" = " + std::to_string(code)); }

  // A parent with this code and its 1,000 children, made in one statement each.
  void makeFamily(std::int64_t code) {
    const std::string n = std::to_string(code);
    addFamilyParent(static_cast<std::int32_t>(code), "family");
    const std::string numbers = postgres() ? "SELECT i FROM generate_series(1, 1000) AS g(i)"
                                           : "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g "
                                             "WHERE i < 1000) SELECT i FROM g";
    sql("INSERT INTO " + tableName("dbo.TChild") + " (\"CParent\", \"CCode\", \"CName\") SELECT " + n +
        ", i, 'c' || CAST(i AS TEXT) FROM (" + numbers + ") AS numbers");
  }

  std::unique_ptr<soak::StationProcess> startCascade(bool remove, std::int64_t code, std::int64_t newCode) {
    const rt::DatabaseTarget target = rt::resolveDatabase("");
    return std::make_unique<soak::StationProcess>(std::vector<std::string>{
        soak::stationProgram(), "cascade", target.backend, target.location, remove ? "delete" : "update",
        std::to_string(code), std::to_string(newCode)});
  }

  // The program on this database: opens, browses and saves a parent without a message.
  int runProgram(const std::string& name) {
    const rt::DatabaseTarget target = rt::resolveDatabase("");
    soak::StationProcess program({soak::applicationStation(), target.backend, target.location, name});
    return program.wait();
  }

  std::filesystem::path dataDir_;
};

TEST_P(KilledCascadeTest, AKilledCascadeMovesOrDeletesEveryChildWithItsParentOrNone) {
  const int trials = std::atoi(std::getenv("TARSK_SOAK_TRIALS") ? std::getenv("TARSK_SOAK_TRIALS") : "6");
  // The program's browse opens on its first parent.
  sql("INSERT INTO " + tableName("dbo.Parent") + " (\"ParName\") VALUES ('anchor')");
  std::int64_t code = 100;
  makeFamily(code);

  // How long each cascade runs when nobody stops it, so that the kills
  // spread over the whole of it.
  double runTime[2] = {0, 0};
  for (bool remove : {false, true}) {
    auto station = startCascade(remove, code, code + 1);
    std::string line;
    ASSERT_TRUE(station->readLine(line) && line == "ready") << line;
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(station->readLine(line) && line == "done") << line;
    runTime[remove] = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_EQ(station->wait(), 0);
    ++code;
  }
  ASSERT_EQ(parentsWith(code - 1) + childrenOf(code - 1) + childrenOf(code - 2), "000");
  makeFamily(++code);

  std::mt19937 random(20261212);
  int halfDone = 0, rolledBack = 0, committedThenKilled = 0, finished = 0, programFailures = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const bool remove = trial % 2 == 1;
    const std::int64_t newCode = code + 1;
    auto station = startCascade(remove, code, newCode);
    std::string line;
    ASSERT_TRUE(station->readLine(line) && line == "ready") << line;
    std::uniform_real_distribution<double> delay(0.0, 1.2 * runTime[remove]);
    std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
    station->kill();
    const bool done = station->readLine(line) && line == "done";
    const int status = station->wait();
    const bool killed = status == 128 + SIGKILL;
    EXPECT_TRUE(killed || (done && status == 0)) << "trial " << trial << ": " << line << " exit " << status;

    const std::string old = parentsWith(code) + "/" + childrenOf(code);
    const std::string moved = remove ? std::string("-") : parentsWith(newCode) + "/" + childrenOf(newCode);
    const bool untouched = old == "1/1000" && (remove || moved == "0/0");
    const bool complete = old == "0/0" && (remove || moved == "1/1000");
    if (!untouched && !complete) {
      ++halfDone;
      ADD_FAILURE() << "trial " << trial << (remove ? " (delete)" : " (move)") << ": old code " << old
                    << ", new code " << moved;
    }
    if (!killed || done) ++finished;
    else if (complete) ++committedThenKilled;
    else ++rolledBack;
    if (!postgres()) {
      EXPECT_EQ(column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    }
    const int program = runProgram("after" + std::to_string(trial));
    if (program != 0) ++programFailures;
    EXPECT_EQ(program, 0) << "the program after trial " << trial;

    if (complete) code = newCode;
    if (complete && remove) makeFamily(++code);
    if (HasFailure()) break;
  }
  const std::string& b = GetParam();
  for (const auto& [name, value] :
       {std::pair{"kill_trials", trials}, {"half_done_cascades", halfDone}, {"killed_rolled_back", rolledBack},
        {"killed_after_commit", committedThenKilled}, {"finished_before_kill", finished},
        {"program_failures_after_kill", programFailures}})
    std::printf("figure soak.%s.%s %d\n", name, b.c_str(), value);
  std::printf("figure soak.cascade_move_ms.%s %.0f\nfigure soak.cascade_delete_ms.%s %.0f\n", b.c_str(),
              runTime[0] * 1000, b.c_str(), runTime[1] * 1000);
  std::fflush(stdout);
  EXPECT_EQ(halfDone, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledCascadeTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
