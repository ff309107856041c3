// How soon a live list shows another station's change: the whole program on
// the headless screen (station A) shows its parent browse over a table of
// 10,000 parents, and another connection (station B, this benchmark's own
// thread) renames the parent on the browse's first row and commits. Timed
// from B's commit returning until A's screen shows the new name, with no
// input to A; 100 changes, one after another, each after a pause of up to
// 300 ms, on each backend. Between changes A is idle, as a station where
// nobody types.
//
//   live_bench <data folder>
//   PostgreSQL too when TARSK_DATABASE_URL is set
//
// It prints the median and the worst delay in µs, `figure
// live.delay_<median|worst>.<backend>`, and the same for a burst: all
// 10,000 parents renamed in one statement (`figure live.burst_delay...`, 5
// bursts), with the reloads the 5 bursts took all told
// (`live.burst_reloads...`; 5 is one each). SQLite's watch reads the
// file's change counter every 250 ms, so its delays spread over that
// interval; PostgreSQL's notification arrives as the commit does.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "bench/bench_support.h"
#include "runtime/data/change_watch.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"

namespace {

using bench::Clock;
using bench::die;

constexpr int Changes = 100, Bursts = 5, Parents = 10000;

// Waits until the browse's first column satisfies `shown`; dies after a
// minute, which no live list should ever need.
template <typename Shown>
void waitUntilShown(rt::HeadlessScreen& screen, int browse, Shown shown) {
  const auto limit = Clock::now() + std::chrono::minutes(1);
  while (true) {
    const auto rows = screen.listRows(browse, parent_browse::List);
    if (shown(rows)) return;
    if (Clock::now() > limit) die("the browse did not show the change");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void measure(const std::string& backend, const rt::DatabaseTarget& target) {
  auto b = rt::threadConnection(target);  // station B
  if (!b) die("connect");
  const std::string table = b->dialect().tableName("dbo.Parent");
  rt::overrideDatabase(target);
  rt::HeadlessScreen screen;
  rt::Program program([] { return ProgramEntry(BuiltProgramParts()); });
  program.start();
  screen.waitIdle();
  const int browse = screen.window("Browse the FILE_Parent File");

  // B commits at moments of its own, not in step with A's watch (which,
  // on SQLite, looks every 250 ms): a pause of up to 300 ms before each.
  std::mt19937 random(16);
  std::uniform_int_distribution<int> pauseMs(0, 300);
  std::vector<double> delays;
  for (int i = 0; i < Changes; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    const std::string name = "v" + std::to_string(i);
    if (!b->runText("UPDATE " + table + " SET \"ParName\" = '" + name + "' WHERE \"SysId\" = 1", nullptr))
      die("update");
    const auto committed = Clock::now();
    waitUntilShown(screen, browse, [&](const auto& rows) { return !rows.empty() && rows[0][0] == name; });
    delays.push_back(bench::micros(committed));
    screen.waitIdle();
  }
  bench::figure("live.delay_median." + backend, bench::median(delays));
  bench::figure("live.delay_worst." + backend, *std::max_element(delays.begin(), delays.end()));

  // Bursts: every one of the 10,000 parents renamed in one statement.
  std::vector<double> burstDelays;
  long reloads = 0;
  for (int i = 0; i < Bursts; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    const std::string prefix = "b" + std::to_string(i) + "_";
    const std::int64_t before = rt::changeNoticesGiven();
    if (!b->runText("UPDATE " + table + " SET \"ParName\" = '" + prefix + "' || CAST(\"SysId\" AS TEXT)", nullptr))
      die("burst");
    const auto committed = Clock::now();
    waitUntilShown(screen, browse, [&](const auto& rows) { return !rows.empty() && rows[0][0] == prefix + "1"; });
    burstDelays.push_back(bench::micros(committed));
    screen.waitIdle();
    reloads += static_cast<long>(rt::changeNoticesGiven() - before);
  }
  bench::figure("live.burst_delay_median." + backend, bench::median(burstDelays));
  bench::figure("live.burst_delay_worst." + backend, *std::max_element(burstDelays.begin(), burstDelays.end()));
  bench::figure("live.burst_reloads." + backend, reloads);

  if (auto frame = screen.findWindow("Application")) screen.chooseMenu(*frame, ItemExit);
  program.wait();
  rt::overrideDatabase(std::nullopt);
}

}  // namespace

int main(int argc, char** argv) {
  bench::setBenchName("live_bench");
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  if (argc < 2) {
    std::fprintf(stderr, "usage: live_bench <data folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::filesystem::create_directories(folder);
  std::string serverUrl;
  const std::vector<std::string> backends = bench::runBackends(serverUrl);
  bench::ScratchDataFolder dataFolder;
  for (const auto& backend : backends) {
    const rt::DatabaseTarget target = backend == "sqlite"
                                          ? rt::DatabaseTarget{"sqlite", folder + "/live.sqlite"}
                                          : bench::serverDatabase(serverUrl, "tarsk_bench_live");
    bench::fillParents(target, Parents);
    measure(backend, target);
    rt::closeThreadConnections();
  }
  return 0;
}
