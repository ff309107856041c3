// How long the whole program keeps its user waiting, on the headless screen
// over databases of 1,000 and 10,000,000 parents:
//
//   start      from starting the program until the frame and its parent
//              browse show the first page;
//   end        Ctrl+End in the parent browse, until its last page is shown;
//   form_open  Change pressed on a parent with 10 children, and on one with
//              100,000, until the parent form is shown with its child tab
//              chosen and the child list's first page on it (both actions
//              are timed, so the list's read is in the reading whether the
//              list fills when the form opens or when its tab is chosen).
//              On the database with the most parents.
//
// Each reading is taken side by side with its counterpart (10^7 against
// 10^3 parents for start and end, 100,000 against 10 children for
// form_open) in alternating batches; the medians of both and their ratio
// are printed, and a goal line for each ratio.
//
//   program_bench <data folder> [parents,parents,...]
//   PostgreSQL too when TARSK_DATABASE_URL is set
//
// The databases are the browse benchmark's parent tables (bench-<rows>.sqlite
// in the data folder, tarsk_bench_<rows> on the server), to which this
// benchmark adds the children of parents 1 and 2 once. The program's own
// data folder (its settings file) is a scratch folder made for the run.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "bench/bench_support.h"
#include "runtime/data/connection.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"
#include "runtime/ui/properties.h"

namespace {

using bench::Clock;
using bench::die;
using bench::micros;

constexpr const char* FrameTitle = "Application";
constexpr const char* BrowseTitle = "Browse the FILE_Parent File";
constexpr const char* FormTitle = "Changing a FILE_Parent Record";

// Parent 1 has a few children, parent 2 many.
constexpr int FewChildren = 10, ManyChildren = 100000;

rt::HeadlessScreen* screen = nullptr;

struct Database {
  std::string backend;
  int parents = 0;
  rt::DatabaseTarget target;
  std::string name() const { return backend + "." + std::to_string(parents); }
};

// Children c1..cN of parents 1 and 2, written once inside one transaction.
void fillChildren(const rt::DatabaseTarget& target) {
  auto c = rt::threadConnection(target);
  if (!c) die("connect");
  const std::string table = c->dialect().tableName("dbo.child");
  std::vector<rt::SqlRow> counts;
  if (!c->runText("SELECT (SELECT count(*) FROM " + table + " WHERE \"ParSysid\" = 1), (SELECT count(*) FROM " +
                      table + " WHERE \"ParSysid\" = 2), (SELECT count(*) FROM " + table + ")",
                  &counts))
    die("count children");
  const auto& row = counts.at(0);
  if (row.at(0).asInteger() == FewChildren && row.at(1).asInteger() == ManyChildren &&
      row.at(2).asInteger() == FewChildren + ManyChildren)
    return;
  std::fprintf(stderr, "adding %d and %d children on %s...\n", FewChildren, ManyChildren, target.backend.c_str());
  auto children = [&](int parent, int count) {
    const std::string n = std::to_string(count);
    const std::string numbers = target.backend == "sqlite"
                                    ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + n +
                                          ") SELECT x FROM c"
                                    : "SELECT x FROM generate_series(1, " + n + ") x";
    return "INSERT INTO " + table + " (\"ChiName\", \"ParSysid\") SELECT 'c' || x, " + std::to_string(parent) +
           " FROM (" + numbers + ") AS numbers";
  };
  if (!c->begin(60) || !c->runText("DELETE FROM " + table, nullptr) ||
      !c->runText(children(1, FewChildren), nullptr) || !c->runText(children(2, ManyChildren), nullptr) ||
      !c->commit())
    die("fill children");
  if (target.backend == "postgresql") c->runText("VACUUM ANALYZE " + table, nullptr);
}

// The program over one database. One runs at a time: the program's global
// objects are one per process.
class Session {
 public:
  ~Session() { stop(); }

  // Starts the program over the database (ending the one running first) and
  // returns the microseconds until it is idle with its browse's first page
  // shown.
  double start(const Database& db) {
    stop();
    rt::overrideDatabase(db.target);  // the program's files resolve it when they open
    program_ = std::make_unique<rt::Program>([] { return ProgramEntry(BuiltProgramParts()); });
    const auto from = Clock::now();
    program_->start();
    screen->waitIdle();
    const double us = micros(from);
    db_ = &db;
    browse_ = screen->window(BrowseTitle);
    auto rows = screen->listRows(browse_, parent_browse::List);
    if (rows.empty() || rows.front().at(0) != "n1") die("the first page on " + db.name() + " does not start at n1");
    return us;
  }

  void stop() {
    if (!program_) return;
    if (auto frame = screen->findWindow(FrameTitle)) screen->chooseMenu(*frame, ItemExit);
    program_->wait();
    program_.reset();
    db_ = nullptr;
    browse_ = 0;
  }

  // Makes sure the program runs over the database; true when it had to be
  // started.
  bool over(const Database& db) {
    if (db_ == &db) return false;
    start(db);
    return true;
  }

  int browse() const { return browse_; }

 private:
  std::unique_ptr<rt::Program> program_;
  const Database* db_ = nullptr;
  int browse_ = 0;
};

Session session;

void browseKey(int code) { screen->key(session.browse(), parent_browse::List, code); }

// Ctrl+End from the first page; the last page must end with the last parent.
double endSample(const Database& db) {
  if (session.over(db))
    for (int i = 0; i < 3; ++i) {  // the fresh connection's first reads
      browseKey(rt::key::Ctrl + rt::key::Home);
      browseKey(rt::key::Ctrl + rt::key::End);
    }
  browseKey(rt::key::Ctrl + rt::key::Home);
  const auto from = Clock::now();
  browseKey(rt::key::Ctrl + rt::key::End);
  const double us = micros(from);
  auto rows = screen->listRows(session.browse(), parent_browse::List);
  if (rows.empty() || rows.back().at(0) != "n" + std::to_string(db.parents))
    die("Ctrl+End on " + db.name() + " does not show the last parent");
  return us;
}

double startSample(const Database& db) { return session.start(db); }

// Change on parent 1 or 2 (rows 1 and 2 of the first page), the child tab
// chosen; the form is cancelled again untimed.
double formSample(int parent) {
  browseKey(rt::key::Ctrl + rt::key::Home);
  screen->chooseRow(session.browse(), parent_browse::List, parent);
  const auto from = Clock::now();
  screen->press(session.browse(), parent_browse::Change);
  const int form = screen->window(FormTitle);
  screen->chooseTab(form, parent_form::Sheet, 2);
  const double us = micros(from);
  const std::string id = std::to_string(parent);
  auto rows = screen->listRows(form, parent_form::ChildList);
  // The list holds one page: a list box of its height shows far fewer than
  // 50 rows, and the queue never holds more than it shows.
  const std::size_t most = parent == 1 ? FewChildren : 50;
  if (screen->text(form, parent_form::IdEntry) != id || rows.empty() || rows.front().at(0) != "c1" ||
      rows.front().at(1) != id || rows.size() > most)
    die("the form of parent " + id + " does not list its first children");
  screen->press(form, parent_form::Cancel);
  return us;
}

void report(const std::string& op, const std::string& backend, const std::string& large, const std::string& small,
            const std::string& ratioKind, const bench::SideBySide& r) {
  bench::figure("program." + op + "." + backend + "." + small, r.bMicros);
  bench::figure("program." + op + "." + backend + "." + large, r.aMicros);
  const std::string name = "program." + op + "." + ratioKind + "." + backend + "." + large + "_vs_" + small;
  bench::figure(name, r.ratio);
  bench::goal(name + " <= 2", r.ratio, r.ratio <= 2.0);
}

}  // namespace

int main(int argc, char** argv) {
  bench::setBenchName("program_bench");
  bench::keepToOneCore();
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  if (argc < 2) {
    std::fprintf(stderr, "usage: program_bench <data folder> [parents,parents,...]\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<int> sizes{1000, 10000000};
  if (argc > 2 && !bench::parseSizes(argv[2], 100, sizes)) return 2;
  std::filesystem::create_directories(folder);
  std::string serverUrl;
  const std::vector<std::string> backends = bench::runBackends(serverUrl);

  std::vector<std::unique_ptr<Database>> databases;
  std::map<std::string, std::map<int, Database*>> byBackend;
  for (const auto& backend : backends)
    for (int parents : sizes) {
      auto db = std::make_unique<Database>();
      db->backend = backend;
      db->parents = parents;
      db->target = bench::parentTableTarget(backend, parents, folder, serverUrl);
      bench::fillParents(db->target, parents);
      fillChildren(db->target);
      byBackend[backend][parents] = db.get();
      databases.push_back(std::move(db));
    }
  rt::closeThreadConnections();

  bench::ScratchDataFolder dataFolder;
  rt::HeadlessScreen mainScreen;
  screen = &mainScreen;

  for (const auto& backend : backends) {
    const auto& bySize = byBackend[backend];
    const Database& small = *bySize.begin()->second;
    const Database& large = *bySize.rbegin()->second;
    const std::string smallName = std::to_string(small.parents), largeName = std::to_string(large.parents);

    for (int i = 0; i < 2; ++i) {  // the first starts read the settings file and the databases' pages
      startSample(small);
      startSample(large);
    }
    report("start", backend, largeName, smallName, "ratio_size",
           bench::sideBySide([&] { return startSample(large); }, [&] { return startSample(small); }, 5, 5, 51));

    report("end", backend, largeName, smallName, "ratio_size",
           bench::sideBySide([&] { return endSample(large); }, [&] { return endSample(small); }, 9, 9, 51));

    session.over(large);
    for (int i = 0; i < 3; ++i) {
      formSample(1);
      formSample(2);
    }
    report("form_open", backend, std::to_string(ManyChildren), std::to_string(FewChildren), "ratio_children",
           bench::sideBySide([] { return formSample(2); }, [] { return formSample(1); }, 9, 9, 51));
    session.stop();
  }
  bench::printGoals();

  rt::overrideDatabase(std::nullopt);
  rt::closeThreadConnections();
  return 0;
}
