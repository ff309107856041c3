/*
 * Helpers the benchmarks share. They cover timing and medians, and paired readings with the order
 * alternated each round. They pin threads to one CPU and print figure and goal lines, with goals
 * held until printGoals. Parent tables are reached as SQLite files or as server databases, which
 * are created and given the schema when it is missing. Each table is filled once and kept while
 * its row count already matches. die() prints the bench name with the runtime's errors and ends
 * the process at once.
 */
#include "bench/bench_support.h"

#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/sqlite/sqlite_schema.h"

namespace bench {
namespace {

// A function-local static, so die() before setBenchName still prints "bench".
std::string& benchName() {
  static std::string name = "bench";
  return name;
}

// Held here until printGoals, so goal lines print after all figures.
std::vector<std::string>& goals() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void setBenchName(std::string name) { benchName() = std::move(name); }

void die(const std::string& what) {
  std::fprintf(stderr, "%s: %s: %s %s\n", benchName().c_str(), what.c_str(), rt::errorText().c_str(),
               rt::fileErrorText().c_str());
  std::fflush(stderr);
  // _Exit runs no destructors or atexit handlers, which is why stderr is flushed by hand just
  // before it.
  std::_Exit(1);
}

double micros(Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  // Returns the upper middle for even sizes, so {1,2,3,4} gives 3, and returns 0 when the vector
  // is empty.
  return v.empty() ? 0 : v[v.size() / 2];
}

SideBySide sideBySide(const std::function<double()>& a, const std::function<double()>& b, int batchA, int batchB,
                      int rounds) {
  auto batch = [](const std::function<double()>& f, int n) {
    std::vector<double> us;
    for (int i = 0; i < n; ++i) us.push_back(f());
    return median(us);
  };
  std::vector<double> ratios, as, bs;
  for (int r = 0; r < rounds; ++r) {
    double ta, tb;
    // With rounds = 3, a runs first in rounds 0 and 2 and b first in round 1.
    if (r % 2 == 0) {
      ta = batch(a, batchA);
      tb = batch(b, batchB);
    } else {
      tb = batch(b, batchB);
      ta = batch(a, batchA);
    }
    // The ratio is taken within each round, so the result is a median of ratios and not a ratio of
    // the two medians returned beside it.
    ratios.push_back(ta / tb);
    as.push_back(ta);
    bs.push_back(tb);
  }
  return {median(ratios), median(as), median(bs)};
}

// If sched_getcpu fails the mask stays as it was. Pid 0 sets the calling thread's mask, and
// threads started later inherit it.
void keepToOneCore() {
  const int cpu = sched_getcpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

bool parseSizes(const std::string& list, int least, std::vector<int>& sizes) {
  sizes.clear();
  std::stringstream items(list);
  for (std::string item; std::getline(items, item, ',');) {
    // atoi gives 0 for text that is not a number. "x" therefore fails when least is 1 but passes
    // as 0 when least is 0, and so does an empty item in "4,,2".
    const int size = std::atoi(item.c_str());
    if (size < least) {
      std::fprintf(stderr, "%s: not a number of at least %d: %s\n", benchName().c_str(), least, item.c_str());
      return false;
    }
    sizes.push_back(size);
  }
  std::sort(sizes.begin(), sizes.end());
  // An empty list yields no items and returns false without a message.
  return !sizes.empty();
}

void figure(const std::string& name, double value) {
  // The format is chosen by the name: "lookup_ratio" prints as 0.8123, and "lookup" prints as
  // 12.35.
  std::printf(name.find("ratio") == std::string::npos ? "figure %s %.2f\n" : "figure %s %.4g\n", name.c_str(), value);
  std::fflush(stdout);
}

void figure(const std::string& name, long value) {
  std::printf("figure %s %ld\n", name.c_str(), value);
  std::fflush(stdout);
}

void goal(const std::string& what, double value, bool met) {
  char line[512];
  // The line is cut at 511 characters if the name is longer.
  std::snprintf(line, sizeof line, "goal %s: %.4g %s", what.c_str(), value, met ? "met" : "MISSED");
  goals().emplace_back(line);
}

void printGoals() {
  for (const auto& line : goals()) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

rt::DatabaseTarget serverDatabase(const std::string& serverUrl, const std::string& database) {
  // The admin connection uses the URL as given, and only looks up and creates the database.
  auto admin = rt::threadConnection({"postgresql", serverUrl});
  if (!admin) die("server");
  std::vector<rt::SqlRow> found;
  if (!admin->runText("SELECT 1 FROM pg_database WHERE datname = '" + database + "'", &found)) die("look up database");
  // The database is created only when pg_database has no row with that name.
  if (found.empty() && !admin->runText("CREATE DATABASE " + database, nullptr)) die("create database");
  rt::DatabaseTarget target{"postgresql", rt::withDatabaseName(serverUrl, database)};
  auto c = rt::threadConnection(target);
  if (!c) die("connect");
  std::vector<rt::SqlRow> exists;
  // The schema is written to be run again: a database made before the
  // tables had their change triggers or the name's index gets them.
  c->runText("SELECT to_regclass('dbo.\"Parent\"') IS NOT NULL AND to_regproc('dbo.tarsk_notify_change') IS NOT NULL"
             " AND to_regclass('dbo.\"K_Parent_ParName\"') IS NOT NULL",
             &exists);
  // An empty result (the check query failed) counts as missing, just as a false result does, so
  // the schema is run.
  if (exists.empty() || exists[0][0].asInteger() == 0) {
    const char* schema = std::getenv("TARSK_POSTGRES_SCHEMA");
    std::ifstream in(schema ? schema : "schema/postgresql.sql");
    std::stringstream text;
    text << in.rdbuf();
    // An unreadable or empty schema file counts as a failure, just as a failed run does.
    if (text.str().empty() || !c->runText(text.str(), nullptr)) die("schema");
  }
  return target;
}

rt::RecordDescription parentRecord() {
  return rt::layOutRecord("FILE_Parent", {rt::textField("FIL:PARNAME", "ParName", rt::FieldType::CString, 10, "@s10"),
                                          rt::numberField("FIL:SYSID", "SysId", rt::FieldType::Long, "@n-14")});
}

rt::TableDescription parentTable() {
  rt::TableDescription t;
  t.name = "dbo.Parent";
  t.owner = "(LOCAL),SQL7Test,sa,";
  rt::KeyDescription pk;
  pk.label = "FIL:PK_PARENT";
  pk.name = "PK_Parent";
  pk.components = {{1, true}};
  pk.primary = true;
  pk.unique = true;
  t.keys = {pk};
  return t;
}

std::vector<std::string> runBackends(std::string& serverUrl) {
  const char* url = std::getenv("TARSK_DATABASE_URL");
  serverUrl = url ? url : "";
  std::vector<std::string> backends{"sqlite"};
  // The server backend is added only when the variable is set and not empty.
  if (!serverUrl.empty()) backends.push_back("postgresql");
  return backends;
}

namespace {
constexpr std::string_view OtherScriptsSuffix = "_utf8";
}  // namespace

std::string backendWithNames(const std::string& native, ParentNames names) {
  return names == ParentNames::OtherScripts ? native + std::string(OtherScriptsSuffix) : native;
}

// "postgresql_utf8" gives OtherScripts and nativeOf gives "postgresql"; "sqlite" gives Ascii and
// stays unchanged.
ParentNames namesOf(const std::string& backend) {
  return backend.ends_with(OtherScriptsSuffix) ? ParentNames::OtherScripts : ParentNames::Ascii;
}

std::string nativeOf(const std::string& backend) {
  return namesOf(backend) == ParentNames::OtherScripts ? backend.substr(0, backend.size() - OtherScriptsSuffix.size())
                                                       : backend;
}

std::string parentNamePrefix(ParentNames names) { return names == ParentNames::OtherScripts ? "Ω東" : "n"; }

std::string parentName(ParentNames names, int n) { return parentNamePrefix(names) + std::to_string(n); }

rt::DatabaseTarget parentTableTarget(const std::string& backend, int rows, const std::string& folder,
                                     const std::string& serverUrl, ParentNames names) {
  const std::string utf8 = names == ParentNames::OtherScripts ? "utf8" : "";
  // A backend other than exactly "sqlite" goes to the server, so callers pass the native name. For
  // example, 1000 rows with OtherScripts on SQLite gives <folder>/bench-utf8-1000.sqlite.
  if (backend == "sqlite")
    return {"sqlite", folder + "/bench-" + (utf8.empty() ? "" : utf8 + "-") + std::to_string(rows) + ".sqlite"};
  return serverDatabase(serverUrl, "tarsk_bench_" + (utf8.empty() ? "" : utf8 + "_") + std::to_string(rows));
}

ScratchDataFolder::ScratchDataFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarsk-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string itself, so the path is read back from pattern.
  if (!mkdtemp(pattern.data())) die("scratch data folder");
  path = pattern;
  ::setenv("TARSK_DATA_DIR", path.c_str(), 1);
}

ScratchDataFolder::~ScratchDataFolder() {
  ::unsetenv("TARSK_DATA_DIR");
  // Removal errors are ignored, so a destructor never fails.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void fillParents(const rt::DatabaseTarget& target, int rows, ParentNames names) {
  auto c = rt::threadConnection(target);
  if (!c) die("connect");
  std::vector<rt::SqlRow> count;
  // The driver writes the schema into a new file only; a file made before
  // the name had its index gets it from the schema run again.
  if (target.backend == "sqlite") {
    // Checks for the name index by its name in sqlite_master.
    if (!c->runText("SELECT count(*) FROM sqlite_master WHERE name = 'K_Parent_ParName'", &count)) die("look up index");
    if (count.at(0).at(0).asInteger() == 0) {
      std::fprintf(stderr, "indexing the names of %s...\n", target.location.c_str());
      if (!c->runText(rt::sqliteSchema(), nullptr)) die("schema");
    }
    count.clear();
  }
  const std::string table = c->dialect().tableName("dbo.Parent");
  if (!c->runText("SELECT count(*) FROM " + table, &count)) die("count");
  // Only an exact match keeps the table. Any other count, higher or lower, empties it and fills it
  // again.
  if (count.at(0).at(0).asInteger() == rows) return;
  std::fprintf(stderr, "filling %s with %d rows...\n", target.backend.c_str(), rows);
  const auto start = Clock::now();
  if (!c->runText("DELETE FROM " + table, nullptr)) die("empty");
  const std::string n = std::to_string(rows);
  const std::string prefix = "'" + parentNamePrefix(names) + "'";
  // For rows = 3 on SQLite, the recursive CTE yields x = 1, 2, 3, inserting n1, n2 and n3 with
  // SysId 1, 2 and 3.
  const std::string statement =
      target.backend == "sqlite"
          ? "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < " + n + ") INSERT INTO " +
                table + " (\"ParName\", \"SysId\") SELECT " + prefix + " || x, x FROM c"
          : "INSERT INTO " + table + " (\"ParName\", \"SysId\") SELECT " + prefix +
                " || x, x FROM generate_series(1, " + n + ") x";
  // Each of begin, insert and commit must succeed, or the process ends.
  if (!c->begin(60) || !c->runText(statement, nullptr) || !c->commit()) die("fill");
  std::vector<rt::SqlRow> ignored;
  // The write-ahead log is truncated on SQLite, or the table is vacuumed and analysed on the
  // server, and the results are not checked.
  if (target.backend == "sqlite") c->runText("PRAGMA wal_checkpoint(TRUNCATE)", &ignored);
  else c->runText("VACUUM ANALYZE " + table, nullptr);
  std::fprintf(stderr, "filled in %.1f s\n", micros(start) / 1e6);
}

}  // namespace bench
