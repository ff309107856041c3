// Many stations saving the same few parents and children at once, each a
// process with its own connection, through the framework's update path with
// WATCH; on PostgreSQL and on one SQLite file that the processes share.
// Every save either lands or the user is told, and the database ends as the
// replay of exactly the saves that landed. TARSK_SOAK_STATIONS and
// TARSK_SOAK_ROUNDS set the size (scripts/soak.sh runs the long form); the
// figures are printed as "figure soak.<name>.<backend> <value>".
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "runtime/data/database_location.h"
#include "save_ledger.h"
#include "station_process.h"
#include "tests/runtime/data/backend_fixture.h"

namespace {

// An unset, non-numeric, zero or negative value gives the fallback: TARSK_SOAK_STATIONS set to
// "abc" or "0" makes atoi return 0, so the test uses 4.
int setting(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// %.6g keeps six significant digits, so 12.3456789 prints as 12.3457; the flush pushes each line
// out as soon as it is printed.
void figure(const std::string& name, const std::string& backend, double value) {
  std::printf("figure soak.%s.%s %.6g\n", name.c_str(), backend.c_str(), value);
  std::fflush(stdout);
}

// Runs the ledger alone, with no database: p:1 always starts at 00000.00. In "a save built on an
// unreported one", no save read 00000.00, so 1 save is never walked (phantom 1), and the final
// 00002.02 is ahead of the chain's end 00000.00 (phantom 1 more), giving 2.
TEST(SaveLedgerTest, FindsEveryBreakOfTheChain) {
  const std::map<std::string, std::string> first = {{"p:1", "00000.00"}};
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::string final;
    long lost, phantom;
  } cases[] = {
      {"a clean chain", {"ok p:1 00000.00 00001.01", "conflict p:1", "ok p:1 00001.01 00002.02"}, "00002.02", 0, 0},
      {"two saves from one value", {"ok p:1 00000.00 00001.01", "ok p:1 00000.00 00001.02"}, "00001.02", 1, 0},
      {"the last save never landed", {"ok p:1 00000.00 00001.01", "ok p:1 00001.01 00002.02"}, "00001.01", 1, 0},
      {"a save built on an unreported one", {"ok p:1 00001.03 00002.02"}, "00002.02", 0, 2},
      {"a write nobody reported", {"ok p:1 00000.00 00001.01", "failed p:1 busy"}, "00002.02", 0, 1},
      {"a record gone", {}, "(missing)", 1, 0},
  };
  for (const Case& c : cases) {
    soak::SaveLedger ledger;
    for (const auto& line : c.lines) EXPECT_TRUE(ledger.add(line)) << line;
    std::map<std::string, std::string> final;
    if (c.final != "(missing)") final["p:1"] = c.final;
    const auto f = ledger.check(first, final);
    EXPECT_EQ(f.lost, c.lost) << c.what;
    EXPECT_EQ(f.phantom, c.phantom) << c.what;
  }
  // An "ok" line needs both the value read and the value written.
  soak::SaveLedger ledger;
  EXPECT_FALSE(ledger.add("saved p:1"));
  EXPECT_FALSE(ledger.add("ok p:1 00000.00"));
}

class ManyStationsTest : public rt::test::BackendTest {
 protected:
  // "p:<id>" and "c:<id>" to each record's name as stored.
  std::map<std::string, std::string> names() {
    std::map<std::string, std::string> out;
    // Each row is built in SQL as "<prefix>:<id> <name>" and split at the first space, so "p:7
    // 00003.02" gives the key "p:7" and the value "00003.02".
    for (const auto& row : column("SELECT 'p:' || CAST(\"SysId\" AS TEXT) || ' ' || \"ParName\" FROM " +
                                  tableName("dbo.Parent")))
      out[row.substr(0, row.find(' '))] = row.substr(row.find(' ') + 1);
    for (const auto& row : column("SELECT 'c:' || CAST(\"Sysid\" AS TEXT) || ' ' || \"ChiName\" FROM " +
                                  tableName("dbo.child")))
      out[row.substr(0, row.find(' '))] = row.substr(row.find(' ') + 1);
    return out;
  }
};

TEST_P(ManyStationsTest, EverySaveLandsOrIsReportedAndTheDatabaseIsTheReplayOfTheSavesThatLanded) {
  const int stations = setting("TARSK_SOAK_STATIONS", 4), rounds = setting("TARSK_SOAK_ROUNDS", 50);
  openFile(parents);
  openFile(children);
  // Every record starts at sequence 0, so a station's first save of a record writes sequence 1.
  // Two parents and three children make the five records checked below.
  const std::int32_t first = addParent("00000.00");
  addParent("00000.00");
  for (int i = 0; i < 3; ++i) addChild(first, "00000.00");
  const auto start = names();
  ASSERT_EQ(start.size(), 5u);
  std::vector<std::string> records;
  // These keys go on every station's command line, so all stations choose among the same records.
  for (const auto& [record, value] : start) records.push_back(record);

  const rt::DatabaseTarget target = rt::resolveDatabase("");
  // The process id and backend in the folder name keep the logs of different runs and backends
  // apart.
  const std::filesystem::path logs =
      std::filesystem::path(::testing::TempDir()) / ("tarsk-soak-" + std::to_string(::getpid()) + "-" + GetParam());
  std::filesystem::create_directories(logs);
  std::vector<std::unique_ptr<soak::StationProcess>> running;
  const auto began = std::chrono::steady_clock::now();
  // The seed 1000+s seeds the station's mt19937. Stations therefore differ in the records they
  // pick and the pauses they take, and each station repeats the same choices on every run. Each
  // station writes to a log of its own.
  for (int s = 1; s <= stations; ++s) {
    std::vector<std::string> args = {soak::stationProgram(), "save", target.backend, target.location,
                                     std::to_string(s), std::to_string(rounds), std::to_string(1000 + s),
                                     (logs / ("station" + std::to_string(s) + ".log")).string()};
    args.insert(args.end(), records.begin(), records.end());
    running.push_back(std::make_unique<soak::StationProcess>(args));
    ASSERT_TRUE(running.back()->running());
  }
  int crashes = 0;
  // All stations run at once. The timing stops only after every station has exited, and any
  // nonzero exit code counts as a crash.
  for (auto& p : running)
    if (p->wait() != 0) ++crashes;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  soak::SaveLedger ledger;
  long lines = 0;
  for (int s = 1; s <= stations; ++s) {
    std::ifstream in(logs / ("station" + std::to_string(s) + ".log"));
    // A station writes one line per round, so 4 stations and 50 rounds should give 200 lines.
    // Rejected lines fail the test but are still counted.
    for (std::string line; std::getline(in, line); ++lines) EXPECT_TRUE(ledger.add(line)) << line;
  }
  const auto f = ledger.check(start, names());
  for (const auto& finding : f.findings) ADD_FAILURE() << finding;
  const std::string& b = GetParam();
  figure("stations", b, stations);
  figure("rounds", b, rounds);
  figure("saves_landed", b, static_cast<double>(f.saves));
  figure("conflicts", b, static_cast<double>(f.conflicts));
  // "busy" counts the failed lines, that is, rounds where the user saw a message other than a
  // conflict.
  figure("busy", b, static_cast<double>(f.failures));
  figure("lost_updates", b, static_cast<double>(f.lost));
  figure("phantom_writes", b, static_cast<double>(f.phantom));
  figure("crashes", b, crashes);
  // The rate divides the saves that landed by the wall time from the first station's start to the
  // last station's exit.
  figure("saves_per_second", b, static_cast<double>(f.saves) / seconds);
  EXPECT_EQ(lines, static_cast<long>(stations) * rounds);  // every round accounted for
  EXPECT_EQ(crashes, 0);
  EXPECT_EQ(f.lost, 0);
  EXPECT_EQ(f.phantom, 0);
  EXPECT_GT(f.saves, 0);
  std::filesystem::remove_all(logs);
}

// The whole test runs once per backend, and backendName names each instance.
INSTANTIATE_TEST_SUITE_P(Backends, ManyStationsTest, ::testing::Values("sqlite", "postgresql"),
                         rt::test::backendName);

}  // namespace
