// How long the browse list takes to show a page, from the user's input
// being posted to the page being shown on the headless screen: the first
// page when the window opens, the last page (End), a page down, one row
// down at the page's edge, the thumb dragged to the top and to the middle,
// and a locator key.
// The list shows 20 rows of the parent table, on tables of 1,000 to
// 10,000,000 rows. Also the peak resident memory after a jump to the end,
// each size in a process of its own so that one size cannot hide another.
//
// Beside it, what one would otherwise do to show the end of a table: a Qt
// table model selected in SysId order and fetched to the end, and LIMIT 20
// OFFSET count - 20 after a COUNT(*); their time for the last page, and the
// model's resident memory once it holds the whole table.
//
// The ratios that matter are measured side by side, since the machine's load
// drifts between separate runs: the two readings alternate in short batches,
// each round gives one ratio, and the median of the rounds is printed. They
// are each operation at the largest size against the smallest, and our last
// page against each of the two others at every size. Every backend is run
// once more over a table whose names are in other scripts ("<backend>_utf8":
// Ω東1, Ω東2, ...), each operation side by side with the plain table's
// (ratio_utf8_to_ascii).
//
//   browse_bench <data folder> [rows,rows,...] [--qt-model-max-rows=N] [--queries-only]
//   PostgreSQL too when TARSK_DATABASE_URL is set
//
// Queries by example: a name typed into the query window as a user types
// it, Apply timed until the first page of the matches is shown, and End on
// the filtered list timed. A prefix matching about 0.01% of the rows at
// every size, the largest against the smallest side by side; and at
// 100,000 and 1,000,000 rows (when those sizes are run) one matching about
// 10% and another about 0.01%, the larger against the smaller.
// --queries-only runs just these.
//
// Tables are kept in the data folder (and in databases tarsk_bench_<rows> on
// the server) and shared with the view and program benchmarks, so they are
// filled once.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/offset_peer.h"
#include "bench/parent_browse.h"
#include "bench/bench_support.h"
#include "framework/browse/query_window.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/threads.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/properties.h"

#ifdef TARSK_BENCH_QT_PEER
#include "bench/qt_model_peer.h"
#endif

namespace {

using bench::Clock;
using bench::die;
using bench::figure;
using bench::goal;
using bench::median;
using bench::micros;
using bench::SideBySide;
using bench::sideBySide;

// A line of /proc/self/status, in kB.
long statusKb(const char* name) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(name) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return -1;
}

// --- The browse on the screen

rt::HeadlessScreen* screen = nullptr;
ErrorManager* errors = nullptr;

struct Table {
  std::string backend;  // "sqlite", "postgresql", or either with "_utf8": names in other scripts
  int rows = 0;
  rt::DatabaseTarget target;
  std::unique_ptr<bench::ParentFiles> files;
  int window = 0;  // the browse that stays open for the scroll operations
  int counter = 0; // samples taken by the current operation
  int opened = 0;  // browses opened for the "open" operation

  std::string name() const { return backend + "." + std::to_string(rows); }
  bench::ParentNames names() const { return bench::namesOf(backend); }
  // The driver's backend.
  std::string native() const { return bench::nativeOf(backend); }
  // The name of the parent numbered n.
  std::string parent(int n) const { return bench::parentName(names(), n); }
};

// Starts a browse procedure over the table on a thread of its own and
// returns once its first page is shown.
void startBrowse(Table& t, const std::string& title, bool withQuery = false) {
  // The file resolves its database when a thread opens it.
  rt::overrideDatabase(t.target);
  bench::ParentFiles* files = t.files.get();
  rt::startThread([files, title, withQuery](std::string_view) {
    bench::ParentBrowse procedure(*files, *errors, title, withQuery);
    procedure.Run();
  });
  screen->waitIdle();
}

std::vector<std::vector<std::string>> shown(const Table& t, int window = 0) {
  return screen->listRows(window ? window : t.window, bench::ParentList);
}

void key(Table& t, int code, int character = 0) { screen->key(t.window, bench::ParentList, code, character); }

// An operation: what is done untimed before it, the timed input, and what
// is done untimed after it.
struct Operation {
  std::string name;
  std::function<void(Table&)> prepare;
  std::function<void(Table&)> act;
  std::function<void(Table&)> finish;
  // What the list must show after the first sample from a fresh prepare.
  std::function<std::string(Table&)> check;
};

// The name shown on list row `row` (1-based; 0 for the selected row).
std::string rowName(Table& t, int row) {
  auto rows = shown(t);
  if (row == 0) row = screen->control(t.window, bench::ParentList)->selected;
  if (row < 1 || row > static_cast<int>(rows.size())) return "(none)";
  return rows[static_cast<std::size_t>(row) - 1].at(0);
}

std::string describe(Table& t) {
  auto rows = shown(t);
  if (rows.empty()) return "no rows";
  return std::to_string(rows.size()) + " rows " + rows.front().at(0) + ".." + rows.back().at(0) + ", selected " +
         rowName(t, 0);
}

std::vector<Operation> operations() {
  const std::string openTitle = "Opened parents";
  std::vector<Operation> ops;
  ops.push_back({"open", [](Table&) {},
                 [openTitle](Table& t) { startBrowse(t, openTitle); },
                 [openTitle](Table&) { screen->closeWindow(screen->window(openTitle)); },
                 {}});
  ops.push_back({"end", [](Table& t) { key(t, rt::key::Home); }, [](Table& t) { key(t, rt::key::End); }, {},
                 [](Table& t) {
                   return rowName(t, bench::ParentRows) == t.parent(t.rows) && rowName(t, 0) == rowName(t, 20)
                              ? ""
                              : describe(t);
                 }});
  ops.push_back({"page_down",
                 [](Table& t) {
                   if (t.counter % 10 == 0) key(t, rt::key::Home);  // ten pages fit in the smallest table
                 },
                 [](Table& t) { key(t, rt::key::PgDn); }, {},
                 [](Table& t) { return rowName(t, 1) == t.parent(21) && rowName(t, 0) == t.parent(21) ? "" : describe(t); }});
  ops.push_back({"row_down",
                 [](Table& t) {
                   if (t.counter % 20 != 0) return;  // still on the last row
                   key(t, rt::key::Home);
                   screen->chooseRow(t.window, bench::ParentList, bench::ParentRows);
                 },
                 [](Table& t) { key(t, rt::key::Down); }, {},
                 [](Table& t) {
                   return rowName(t, 1) == t.parent(2) && rowName(t, 20) == t.parent(21) && rowName(t, 0) == t.parent(21)
                              ? ""
                              : describe(t);
                 }});
  ops.push_back({"thumb_top", [](Table& t) { key(t, rt::key::End); },
                 [](Table& t) { screen->dragThumb(t.window, bench::ParentList, 0); }, {},
                 [](Table& t) { return rowName(t, 1) == t.parent(1) && rowName(t, 0) == t.parent(1) ? "" : describe(t); }});
  // From the top, the thumb to the middle: the step object turns the place
  // into the number halfway between the lowest and the highest.
  ops.push_back({"thumb_middle", [](Table& t) { key(t, rt::key::Home); },
                 [](Table& t) { screen->dragThumb(t.window, bench::ParentList, 50); }, {},
                 [](Table& t) {
                   const std::string middle = t.parent(1 + (t.rows - 1) / 2);
                   for (const auto& row : shown(t))
                     if (row.at(0) == middle) return std::string();
                   return describe(t) + " without " + middle;
                 }});
  // From the last page, a digit sends the list back to SysId 5.
  ops.push_back({"locate", [](Table& t) { key(t, rt::key::End); }, [](Table& t) { key(t, '5', '5'); }, {},
                 [](Table& t) { return rowName(t, 0) == t.parent(5) ? "" : describe(t); }});
  return ops;
}

double sample(const Operation& op, Table& t) {
  op.prepare(t);
  const auto start = Clock::now();
  op.act(t);
  const double us = micros(start);
  if (op.finish) op.finish(t);
  ++t.counter;
  return us;
}

void checkOperation(const Operation& op, Table& t) {
  t.counter = 0;
  op.prepare(t);
  op.act(t);
  std::string wrong;
  if (op.name == "open") {
    const int w = screen->window("Opened parents");
    auto rows = shown(t, w);
    if (rows.size() != static_cast<std::size_t>(bench::ParentRows) || rows.front().at(0) != t.parent(1))
      wrong = std::to_string(rows.size()) + " rows";
  } else {
    wrong = op.check(t);
  }
  if (op.finish) op.finish(t);
  if (!wrong.empty()) {
    std::fprintf(stderr, "browse_bench: %s on %s shows %s\n", op.name.c_str(), t.name().c_str(), wrong.c_str());
    std::_Exit(1);
  }
  t.counter = 0;
}

// --- Queries by example

// A query typed into the Name entry of the query window. The database finds
// a prefix's names through the name index and sorts them into SysId order,
// so what a page costs follows the number of matches. "n1000*" (n1000,
// n10000..n10009, n100000..n100099, ..., n10000000) matches 1 row at 10^3
// (0.1%), 12 at 10^5 (0.012%), 112 at 10^6 and 1,112 at 10^7 (0.011%);
// "n5*" (n5, n50..n59, n500..n599, ... - 11.1% of the rows at 10^5 and at
// 10^6) and "n4321*" (n4321, n43210..n43219, n432100..n432199 - 0.011%)
// are run at those two sizes.
struct QueryCase {
  std::string name;
  std::string typed;
  std::string filter;  // what BuildFilter must make of it
  std::string prefix;
};

const QueryCase PrefixQuery{"prefix", "n1000*", "SUB(FIL:PARNAME,1,5) = 'n1000'", "n1000"};

std::vector<QueryCase> midSizeQueries() {
  return {{"10pct", "n5*", "SUB(FIL:PARNAME,1,2) = 'n5'", "n5"},
          {"rare", "n4321*", "SUB(FIL:PARNAME,1,5) = 'n4321'", "n4321"}};
}

// The names matching, in SysId order: the first and the last page's worth,
// and how many there are.
struct Matches {
  std::vector<std::string> first, last;
  long count = 0;
};

Matches matches(const QueryCase& q, int rows) {
  Matches m;
  for (int x = 1; x <= rows; ++x) {
    std::string name = "n" + std::to_string(x);
    if (name.rfind(q.prefix, 0) != 0) continue;
    ++m.count;
    if (m.first.size() < static_cast<std::size_t>(bench::ParentRows)) m.first.push_back(name);
    m.last.push_back(std::move(name));
    if (m.last.size() > static_cast<std::size_t>(bench::ParentRows)) m.last.erase(m.last.begin());
  }
  return m;
}

std::string queryTitle(const Table& t) { return "Queried parents " + t.name(); }

void openQueried(Table& t) {
  startBrowse(t, queryTitle(t), true);
  t.window = screen->window(queryTitle(t));
}

// Opens the query window from the browse's Query button and types the
// value, as a user does before pressing Apply.
int typeQuery(Table& t, const QueryCase& q) {
  screen->press(t.window, bench::ParentQuery);
  const int w = screen->window(QueryWindow::Title);
  if (!w) die("no query window on " + t.name());
  screen->type(w, QueryWindow::ValueEntry(1), q.typed);
  return w;
}

std::string names(const std::vector<std::vector<std::string>>& rows) {
  std::string s;
  for (const auto& r : rows) s += (s.empty() ? "" : " ") + r.at(0);
  return s;
}

std::string names(const std::vector<std::string>& list) {
  std::string s;
  for (const auto& n : list) s += (s.empty() ? "" : " ") + n;
  return s;
}

// The two operations of a query: "first" (Apply pressed in the query window
// until the first page of matches is shown; the browse's RunQuery sets the
// filter "9 - QBE" and applies the sort) and "last" (End on the filtered
// list, from its first page).
std::vector<Operation> queryOperations(const QueryCase& q, std::map<int, Matches>& expected) {
  auto queryWindow = std::make_shared<int>(0);
  std::vector<Operation> ops;
  ops.push_back({"query_" + q.name + "_first", [q, queryWindow](Table& t) { *queryWindow = typeQuery(t, q); },
                 [queryWindow](Table&) { screen->press(*queryWindow, QueryWindow::ApplyButton); }, {},
                 [q, &expected](Table& t) -> std::string {
                   if (screen->findWindow(QueryWindow::Title)) return "the query window still open";
                   const std::string filter = screen->text(t.window, bench::ParentQueryResult);
                   if (filter != q.filter) return "filter " + filter;
                   const std::string want = names(expected.at(t.rows).first), got = names(shown(t));
                   return got == want ? "" : got + " instead of " + want;
                 }});
  ops.push_back({"query_" + q.name + "_last", [](Table& t) { key(t, rt::key::Home); },
                 [](Table& t) { key(t, rt::key::End); }, {},
                 [&expected](Table& t) -> std::string {
                   const std::string want = names(expected.at(t.rows).last), got = names(shown(t));
                   return got == want ? "" : got + " instead of " + want;
                 }});
  return ops;
}

void applyQuery(Table& t, const QueryCase& q) {
  screen->press(typeQuery(t, q), QueryWindow::ApplyButton);
}

// Medians at each size, then the largest size against the smallest side by
// side (with a goal line when `withGoal`), for the queries on one backend.
void benchQueries(const std::string& backend, std::vector<Table*> sized, const std::vector<QueryCase>& cases,
                  bool withGoal) {
  constexpr int Warm = 1, Samples = 11;
  for (const auto& q : cases) {
    std::map<int, Matches> expected;
    for (Table* t : sized) {
      expected[t->rows] = matches(q, t->rows);
      figure("browse.query_" + q.name + ".matches." + t->name(), expected[t->rows].count);
    }
    const std::vector<Operation> ops = queryOperations(q, expected);
    for (Table* t : sized) {
      openQueried(*t);
      for (const auto& op : ops) {
        if (op.name.ends_with("_last")) applyQuery(*t, q);
        checkOperation(op, *t);
        for (int i = 0; i < Warm; ++i) sample(op, *t);
        std::vector<double> us;
        for (int i = 0; i < Samples; ++i) us.push_back(sample(op, *t));
        figure("browse." + op.name + "." + t->name(), median(us));
      }
      screen->closeWindow(t->window);
      t->window = 0;
    }
    if (sized.size() < 2) continue;
    Table& small = *sized.front();
    Table& large = *sized.back();
    openQueried(small);
    openQueried(large);
    for (const auto& op : ops) {
      if (op.name.ends_with("_last")) {
        applyQuery(small, q);
        applyQuery(large, q);
      }
      SideBySide r = sideBySide([&] { return sample(op, large); }, [&] { return sample(op, small); }, 3, 3, 11);
      const std::string name = "browse." + op.name + ".ratio_size." + backend + "." + std::to_string(large.rows) +
                               "_vs_" + std::to_string(small.rows);
      figure(name, r.ratio);
      if (withGoal) goal(name + " <= 2", r.ratio, r.ratio <= 2.0);
    }
    screen->closeWindow(small.window);
    screen->closeWindow(large.window);
    small.window = large.window = 0;
  }
}

// --- Memory, each size in a process of its own

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs this program again with the arguments and reads the "rss_kb" it prints.
long childRss(const std::vector<std::string>& args) {
  std::string command = quoted(std::filesystem::read_symlink("/proc/self/exe").string());
  for (const auto& a : args) command += " " + quoted(a);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) die("start " + command);
  long kb = -1;
  char line[256];
  while (std::fgets(line, sizeof line, pipe))
    if (std::string(line).rfind("rss_kb ", 0) == 0) kb = std::atol(line + 7);
  if (pclose(pipe) != 0 || kb < 0) die("memory run " + command);
  return kb;
}

// The child: opens the browse, jumps to the end, and reports its peak.
int browseRss(const std::string& backend, int rows, const std::string& location) {
  rt::HeadlessScreen ownScreen;
  ErrorManager ownErrors;
  ownErrors.Initialise();
  screen = &ownScreen;
  errors = &ownErrors;
  Table t;
  t.backend = backend;
  t.rows = rows;
  t.target = {t.native(), location};
  t.files = std::make_unique<bench::ParentFiles>(ownErrors);
  startBrowse(t, "Parents");
  t.window = screen->window("Parents");
  key(t, rt::key::End);
  if (rowName(t, bench::ParentRows) != t.parent(rows)) die("memory run shows " + describe(t));
  std::printf("rss_kb %ld\n", statusKb("VmHWM"));
  std::fflush(stdout);
  screen->closeWindow(t.window);
  t.files.reset();
  ownErrors.Release();
  rt::closeThreadConnections();
  return 0;
}

#ifdef TARSK_BENCH_QT_PEER
int qtModelRss(const std::string& path) {
  bench::QtModelPeer peer(path);
  peer.lastPageKept();
  std::printf("rss_kb %ld\n", statusKb("VmRSS"));
  std::fflush(stdout);
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bench::setBenchName("browse_bench");
  bench::keepToOneCore();
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  if (argc == 5 && std::string(argv[1]) == "--browse-rss") return browseRss(argv[2], std::atoi(argv[3]), argv[4]);
#ifdef TARSK_BENCH_QT_PEER
  if (argc == 3 && std::string(argv[1]) == "--qt-model-rss") return qtModelRss(argv[2]);
#endif
  if (argc < 2) {
    std::fprintf(stderr, "usage: browse_bench <data folder> [rows,rows,...] [--qt-model-max-rows=N]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> sizes{1000, 100000, 1000000, 10000000};
  [[maybe_unused]] long qtModelMax = -1;
  bool queriesOnly = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--queries-only") {
      queriesOnly = true;
      continue;
    }
    if (arg.rfind("--qt-model-max-rows=", 0) == 0) {
      qtModelMax = std::atol(arg.c_str() + 20);
      continue;
    }
    if (!bench::parseSizes(arg, 2 * bench::ParentRows, sizes)) return 2;
  }
  std::sort(sizes.begin(), sizes.end());
  std::filesystem::create_directories(folder);
  std::string serverUrl;
  // Each backend also over a table of names in other scripts, "<backend>_utf8".
  const std::vector<std::string> natives = bench::runBackends(serverUrl);
  std::vector<std::string> backends = natives;
  for (const auto& native : natives) backends.push_back(bench::backendWithNames(native, bench::ParentNames::OtherScripts));

  rt::HeadlessScreen mainScreen;
  ErrorManager mainErrors;
  mainErrors.Initialise();
  screen = &mainScreen;
  errors = &mainErrors;

  std::vector<std::unique_ptr<Table>> tables;
  std::map<std::string, std::map<int, Table*>> byBackend;
  for (const auto& backend : backends) {
    for (int rows : sizes) {
      auto t = std::make_unique<Table>();
      t->backend = backend;
      t->rows = rows;
      t->target = bench::parentTableTarget(t->native(), rows, folder, serverUrl, t->names());
      bench::fillParents(t->target, rows, t->names());
      byBackend[backend][rows] = t.get();
      tables.push_back(std::move(t));
    }
  }
  rt::closeThreadConnections();

  // Only the browses being timed are open at any moment: every 4GL thread
  // wakes at each message of the window model, so idle browses beside them
  // would be timed too.
  auto open = [](Table& t) {
    const std::string title = "Parents " + t.name();
    startBrowse(t, title);
    t.window = screen->window(title);
  };
  auto close = [](Table& t) {
    screen->closeWindow(t.window);
    t.window = 0;
  };
  for (auto& t : tables) t->files = std::make_unique<bench::ParentFiles>(mainErrors);
  const std::vector<Operation> ops = operations();

  // The queries: the prefix at every size, the others at the sizes of
  // 100,000 and 1,000,000 rows that are run.
  for (auto& [backend, bySize] : byBackend) {
    if (bench::namesOf(backend) != bench::ParentNames::Ascii) continue;  // the queries look for names n1000..., n5..., n4321...
    std::vector<Table*> all, mid;
    for (auto& [rows, t] : bySize) all.push_back(t);
    for (int rows : {100000, 1000000})
      if (bySize.count(rows)) mid.push_back(bySize[rows]);
    benchQueries(backend, all, {PrefixQuery}, true);
    if (!mid.empty()) benchQueries(backend, mid, midSizeQueries(), false);
  }
  if (queriesOnly) {
    bench::printGoals();
    screen->waitIdle();
    tables.clear();
    mainErrors.Release();
    rt::closeThreadConnections();
    return 0;
  }

  // Medians, one size after the other.
  constexpr int Warm = 3, Samples = 31;
  for (auto& t : tables) {
    open(*t);
    for (const auto& op : ops) checkOperation(op, *t);
    for (const auto& op : ops) {
      t->counter = 0;
      for (int i = 0; i < Warm; ++i) sample(op, *t);
      std::vector<double> us;
      for (int i = 0; i < Samples; ++i) us.push_back(sample(op, *t));
      figure("browse." + op.name + "." + t->name(), median(us));
    }
    close(*t);
  }

  // Each operation at the largest size against the smallest, side by side.
  for (auto& [backend, bySize] : byBackend) {
    if (bySize.size() < 2) continue;
    Table& small = *bySize.begin()->second;
    Table& large = *bySize.rbegin()->second;
    open(small);
    open(large);
    for (const auto& op : ops) {
      small.counter = large.counter = 0;
      SideBySide r = sideBySide([&] { return sample(op, large); }, [&] { return sample(op, small); }, 9, 9, 51);
      const std::string name = "browse." + op.name + ".ratio_size." + backend + "." + std::to_string(large.rows) +
                               "_vs_" + std::to_string(small.rows);
      figure(name, r.ratio);
      goal(name + " <= 2", r.ratio, r.ratio <= 2.0);
    }
    close(small);
    close(large);
  }

  // Names in other scripts against plain ones, same size, side by side.
  for (const auto& native : natives) {
    for (auto& [rows, utf8] : byBackend[bench::backendWithNames(native, bench::ParentNames::OtherScripts)]) {
      Table& ascii = *byBackend[native][rows];
      open(*utf8);
      open(ascii);
      for (const auto& op : ops) {
        utf8->counter = ascii.counter = 0;
        SideBySide r = sideBySide([&] { return sample(op, *utf8); }, [&] { return sample(op, ascii); }, 9, 9, 51);
        figure("browse." + op.name + ".ratio_utf8_to_ascii." + native + "." + std::to_string(rows), r.ratio);
      }
      close(*utf8);
      close(ascii);
    }
  }

  // Memory after a jump to the end, a process per size.
  for (auto& [backend, bySize] : byBackend) {
    std::map<int, long> kb;
    for (auto& [rows, t] : bySize) {
      kb[rows] = childRss({"--browse-rss", backend, std::to_string(rows), t->target.location});
      figure("browse.rss_kb." + backend + "." + std::to_string(rows), kb[rows]);
    }
    if (kb.size() >= 2) {
      const double ratio = static_cast<double>(kb.rbegin()->second) / static_cast<double>(kb.begin()->second);
      const std::string name = "browse.rss_kb.ratio_size." + backend + "." + std::to_string(kb.rbegin()->first) +
                               "_vs_" + std::to_string(kb.begin()->first);
      figure(name, ratio);
      goal(name + " <= 1.2", ratio, ratio <= 1.2);
    }
  }

  // The references, on SQLite: our last page side by side with each.
  Operation end;
  for (const auto& op : ops)
    if (op.name == "end") end = op;
  for (auto& [rows, t] : byBackend["sqlite"]) {
    open(*t);
    const std::string size = std::to_string(rows);
    const std::string lastName = "n" + size;
    bench::OffsetPeer offset(t->target.location);
    if (offset.lastPage() != lastName) die("the offset query's last row is not " + lastName);
    auto offsetSample = [&offset] {
      const auto start = Clock::now();
      offset.lastPage();
      return micros(start);
    };
    t->counter = 0;
    SideBySide o = sideBySide([&] { return sample(end, *t); }, offsetSample, 10, 1, 11);
    figure("peer.offset.last_page.sqlite." + size, o.bMicros);
    figure("browse.end.ratio_to_offset.sqlite." + size, o.ratio);
#ifdef TARSK_BENCH_QT_PEER
    if (qtModelMax >= 0 && rows > qtModelMax) {
      close(*t);
      continue;
    }
    bench::QtModelPeer qt(t->target.location);
    std::string qtLast;
    const auto first = Clock::now();
    if (qt.lastPage(&qtLast) != rows || qtLast != lastName) die("the Qt model's last row is not " + lastName);
    // As many rounds as fit in about a minute of the model's time, at least 3.
    const double once = micros(first);
    int rounds = std::clamp(static_cast<int>(60e6 / std::max(once, 1.0)), 3, 11) | 1;
    SideBySide q = sideBySide(
        [&] { return sample(end, *t); },
        [&qt] {
          const auto start = Clock::now();
          qt.lastPage();
          return micros(start);
        },
        10, 1, rounds);
    figure("peer.qt_model.last_page.sqlite." + size, q.bMicros);
    figure("browse.end.ratio_to_qt_model.sqlite." + size, q.ratio);
    if (rows == 1000000) goal("browse.end.ratio_to_qt_model.sqlite.1000000 < 0.001", q.ratio, q.ratio < 0.001);
    figure("peer.qt_model.rss_kb.sqlite." + size, childRss({"--qt-model-rss", t->target.location}));
#endif
    close(*t);
  }

  bench::printGoals();

  screen->waitIdle();
  tables.clear();
  mainErrors.Release();
  rt::closeThreadConnections();
  return 0;
}
