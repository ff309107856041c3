// How long a view takes to read a page of 20 rows: the first page, the last
// page, a page down from the middle and a page after a SET at a key value,
// on tables of 1,000 to 1,000,000 rows; and the same page down read by a bare
// sqlite3 keyset statement, the floor. Prints one "figure" line per median.
//
// The ratios that matter are measured side by side, since the machine's load
// drifts between separate runs: the two readings alternate in short batches,
// each round gives one ratio, and the median of the rounds is printed. They
// are each operation at the largest size against the smallest, and the view's
// page down against the bare statement at every size. Each server is read
// once more through its ODBC driver, and every operation through ODBC is
// measured against the same through the native driver, to show what the
// ODBC layer costs. Each native backend is read once more over a table whose
// names are in other scripts, side by side with the plain one
// (ratio_utf8_to_ascii), to show what text beyond ASCII costs.
//
//   view_bench <data folder> [rows,rows,...] [--benchmark_... flags]
//   PostgreSQL too when TARSK_DATABASE_URL is set
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/core/record.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/file.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/data/sql_value.h"
#include "runtime/data/view.h"

namespace {

constexpr int kPage = 20;

using bench::die;

// One table of n rows on one backend, filled once and kept between runs.
struct Table {
  std::string backend;
  int rows = 0;
  rt::DatabaseTarget target;
  rt::DatabaseTarget fillTarget;  // the native driver's way to the same table
  rt::Record record{bench::parentRecord()};
  std::unique_ptr<rt::File> file;
  std::unique_ptr<rt::View> view;
  std::string middle;  // the view position of the middle row

  bench::ParentNames names = bench::ParentNames::Ascii;

  void fill() { bench::fillParents(fillTarget, rows, names); }

  // Opens the table's file and view once; they stay open side by side with
  // the other tables' (each file keeps the connection it opened with).
  void activate() {
    if (view) return;
    rt::overrideDatabase(target);
    fill();
    file = std::make_unique<rt::File>(bench::parentTable(), record);
    file->open();
    if (rt::errorCode()) die("open");
    view = std::make_unique<rt::View>(*file);
    view->open();
    view->setOrder("FIL:SYSID");
    view->setBuffer(kPage, 2, 0, 0);
    // The middle row's position, as a browse keeps it in its list.
    record.clear();
    rt::writeField(record.data(), record.description().fields[1], rt::SqlValue::ofInteger(rows / 2));
    view->set(1);
    view->next();
    middle = view->position();
    if (rt::errorCode()) die("middle");
  }

  void page(bool forward) {
    for (int i = 0; i < kPage; ++i) {
      forward ? view->next() : view->previous();
      if (rt::errorCode()) die("read");
    }
  }
};

// The floor: the same page read by a bare prepared statement.
struct RawSqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  explicit RawSqlite(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) die("raw open");
    const char* sql = "SELECT \"ParName\", \"SysId\" FROM \"Parent\" WHERE \"SysId\" >= ?1 ORDER BY \"SysId\" LIMIT 20";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) die("raw prepare");
  }
  ~RawSqlite() {
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  void page(int from) {
    sqlite3_reset(statement);
    sqlite3_bind_int64(statement, 1, from);
    int n = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(statement, 1));
      ++n;
    }
    if (n != kPage) die("raw page");
  }
};

class FigureReporter : public benchmark::BenchmarkReporter {
 public:
  std::map<std::string, double> medians;
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median") continue;
      const std::string& name = r.run_name.function_name;
      medians[name] = r.GetAdjustedRealTime();
      std::printf("figure %s %.2f\n", name.c_str(), medians[name]);
      std::fflush(stdout);
    }
  }
};

// Runs a and b alternately in batches (a first in even rounds, b first in
// odd ones) and gives the median over the rounds of time(a) / time(b), with
// the median time of one call of each.
struct SideBySide {
  double ratio = 0, aMicros = 0, bMicros = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

SideBySide sideBySide(const std::function<void()>& a, const std::function<void()>& b, int batch = 20,
                      int rounds = 61) {
  using Clock = std::chrono::steady_clock;
  auto time = [&](const std::function<void()>& f) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) f();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / batch;
  };
  for (int i = 0; i < batch; ++i) {  // warm both: statements prepared, pages cached
    a();
    b();
  }
  std::vector<double> ratios, as, bs;
  for (int r = 0; r < rounds; ++r) {
    double ta, tb;
    if (r % 2 == 0) {
      ta = time(a);
      tb = time(b);
    } else {
      tb = time(b);
      ta = time(a);
    }
    ratios.push_back(ta / tb);
    as.push_back(ta);
    bs.push_back(tb);
  }
  return {median(ratios), median(as), median(bs)};
}

void registerFigure(const std::string& name, std::function<void(benchmark::State&)> body) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(body))
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(7)
      ->ReportAggregatesOnly(true)
      ->MinTime(0.05);
}

}  // namespace

int main(int argc, char** argv) {
  bench::setBenchName("view_bench");
  if (argc < 2) {
    std::fprintf(stderr, "usage: view_bench <data folder> [rows,rows,...]\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);  // takes its own --benchmark_ flags out of argv
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  const std::string folder = argv[1];
  std::vector<int> sizes{1000, 100000, 1000000};
  if (argc > 2) {
    sizes.clear();
    std::stringstream list(argv[2]);
    for (std::string item; std::getline(list, item, ',');) {
      const int rows = std::atoi(item.c_str());
      if (rows <= 0) {
        std::fprintf(stderr, "view_bench: not a number of rows: %s\n", item.c_str());
        return 2;
      }
      sizes.push_back(rows);
    }
  }
  std::filesystem::create_directories(folder);
  std::string serverUrl;
  const std::vector<std::string> natives = bench::runBackends(serverUrl);
  // Each native backend also over a table of names in other scripts
  // ("<backend>_utf8"), measured beside the plain one.
  std::vector<std::string> backends = natives;
  for (const auto& native : natives) backends.push_back("odbc-" + native);
  for (const auto& native : natives) backends.push_back(bench::backendWithNames(native, bench::ParentNames::OtherScripts));

  std::vector<std::unique_ptr<Table>> tables;
  std::vector<std::unique_ptr<RawSqlite>> raws;
  std::map<std::string, std::map<int, Table*>> byBackend;
  for (const auto& backend : backends) {
    for (int rows : sizes) {
      auto t = std::make_unique<Table>();
      t->backend = backend;
      t->rows = rows;
      const bool odbc = backend.rfind("odbc-", 0) == 0;
      const std::string native = odbc ? backend.substr(5) : bench::nativeOf(backend);
      const auto names = bench::namesOf(backend);
      t->names = names;
      t->fillTarget = bench::parentTableTarget(native, rows, folder, serverUrl, names);
      t->target = odbc ? rt::throughOdbc(t->fillTarget, TARSK_ODBC_DRIVER_DIR) : t->fillTarget;
      Table* table = t.get();
      const std::string suffix = "." + backend + "." + std::to_string(rows);
      registerFigure("view.first_page" + suffix, [table](benchmark::State& state) {
        table->activate();
        for (auto _ : state) {
          table->view->set();
          table->page(true);
        }
      });
      registerFigure("view.last_page" + suffix, [table](benchmark::State& state) {
        table->activate();
        for (auto _ : state) {
          table->view->set();
          table->page(false);
        }
      });
      registerFigure("view.page_down" + suffix, [table](benchmark::State& state) {
        table->activate();
        for (auto _ : state) {
          table->view->reset(table->middle);
          table->page(true);
        }
      });
      registerFigure("view.locate" + suffix, [table](benchmark::State& state) {
        table->activate();
        auto& field = table->record.description().fields[1];
        for (auto _ : state) {
          rt::writeField(table->record.data(), field, rt::SqlValue::ofInteger(table->rows * 3 / 4));
          table->view->set(1);
          table->page(true);
        }
      });
      if (backend == "sqlite") {
        registerFigure("view.page_down.raw_sqlite." + std::to_string(rows), [table, &raws](benchmark::State& state) {
          table->activate();  // makes sure the file is filled
          raws.push_back(std::make_unique<RawSqlite>(table->target.location));
          RawSqlite& raw = *raws.back();
          for (auto _ : state) raw.page(table->rows / 2);
        });
      }
      byBackend[backend][rows] = table;
      tables.push_back(std::move(t));
    }
  }

  FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // The ratios the goals are about, each measured side by side.
  std::map<std::string, std::function<void(Table&)>> operations{
      {"first_page", [](Table& t) { t.view->set(); t.page(true); }},
      {"last_page", [](Table& t) { t.view->set(); t.page(false); }},
      {"page_down", [](Table& t) { t.view->reset(t.middle); t.page(true); }},
      {"locate",
       [](Table& t) {
         rt::writeField(t.record.data(), t.record.description().fields[1], rt::SqlValue::ofInteger(t.rows * 3 / 4));
         t.view->set(1);
         t.page(true);
       }},
  };
  for (auto& [backend, bySize] : byBackend) {
    if (bySize.size() < 2) continue;
    Table& small = *bySize.begin()->second;
    Table& large = *bySize.rbegin()->second;
    small.activate();
    large.activate();
    for (auto& [name, op] : operations) {
      SideBySide r = sideBySide([&, op = op] { op(large); }, [&, op = op] { op(small); });
      std::printf("figure view.%s.ratio_size.%s.%d_vs_%d %.2f\n", name.c_str(), backend.c_str(), large.rows,
                  small.rows, r.ratio);
    }
  }
  // Names in other scripts against plain ones, same size, side by side.
  for (const auto& native : natives) {
    for (auto& [rows, utf8] : byBackend[bench::backendWithNames(native, bench::ParentNames::OtherScripts)]) {
      Table& ascii = *byBackend[native][rows];
      utf8->activate();
      ascii.activate();
      for (auto& [name, op] : operations) {
        SideBySide r = sideBySide([&, op = op] { op(*utf8); }, [&, op = op] { op(ascii); });
        std::printf("figure view.%s.ratio_utf8_to_ascii.%s.%d %.2f\n", name.c_str(), native.c_str(), rows, r.ratio);
      }
    }
  }
  for (auto& [rows, table] : byBackend["sqlite"]) {
    table->activate();
    RawSqlite raw(table->target.location);
    SideBySide r = sideBySide(
        [table] {
          table->view->reset(table->middle);
          table->page(true);
        },
        [&raw, table] { raw.page(table->rows / 2); });
    std::printf("figure view.page_down.ratio_to_raw.sqlite.%d %.2f\n", rows, r.ratio);
    std::printf("figure view.page_down.side_by_side.sqlite.%d %.2f\n", rows, r.aMicros);
    std::printf("figure view.page_down.side_by_side.raw_sqlite.%d %.2f\n", rows, r.bMicros);
  }
  // What the ODBC layer costs: each operation through ODBC against the same
  // through the native driver, on the same table.
  for (const auto& native : natives) {
    for (auto& [rows, table] : byBackend[native]) {
      Table* odbc = byBackend["odbc-" + native][rows];
      table->activate();
      odbc->activate();
      for (auto& [name, op] : operations) {
        SideBySide r = sideBySide([&, op = op] { op(*odbc); }, [&, op = op] { op(*table); });
        std::printf("figure view.%s.ratio_odbc_to_native.%s.%d %.2f\n", name.c_str(), native.c_str(), rows, r.ratio);
        std::printf("figure view.%s.side_by_side.odbc-%s.%d %.2f\n", name.c_str(), native.c_str(), rows, r.aMicros);
        std::printf("figure view.%s.side_by_side.%s.%d %.2f\n", name.c_str(), native.c_str(), rows, r.bMicros);
      }
    }
  }
  std::fflush(stdout);
  tables.clear();
  rt::closeThreadConnections();
  return 0;
}
