#pragma once
// What the benchmarks share: timing, medians, readings taken side by side,
// the one core their threads keep to, the "figure" and "goal" lines they
// print, and the parent tables they fill once and keep (SQLite files in
// their data folder, databases on a PostgreSQL server).
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runtime/core/record_description.h"
#include "runtime/data/database_location.h"
#include "runtime/data/table_description.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The benchmark's name, put before what die() prints.
void setBenchName(std::string name);

// Prints what failed with the runtime's last error and ends the process.
[[noreturn]] void die(const std::string& what);

double micros(Clock::time_point from);
double median(std::vector<double> v);

struct SideBySide {
  double ratio = 0, aMicros = 0, bMicros = 0;
};

// Runs a and b alternately in batches (a first in even rounds, b first in
// odd ones); the median over the rounds of median(a) / median(b) within the
// round's batches, and the median time of one sample of each. A sample
// gives its own timed micros, so whatever it does untimed (getting the
// program into the state it times) stays out of the reading. Medians within
// a batch keep a sample that the machine interrupted (another process, the
// kernel handing freed memory back) from deciding a round; alternating keeps
// the machine's drift out of the ratio.
SideBySide sideBySide(const std::function<double()>& a, const std::function<double()>& b, int batchA, int batchB,
                      int rounds);

// Every timed input is handed from the benchmark's thread to a 4GL thread
// and back. Waking a thread on a core that is idle costs far more on a
// virtual machine than switching on the same core, and which thread lands
// where is chance, so two readings side by side would differ by where their
// threads ran rather than by what they did. All threads of the benchmark
// (they inherit the mask) therefore share the core it started on.
void keepToOneCore();

// The sizes of a list "n,n,..." into `sizes`, sorted; false (and a line on
// stderr) when one is not a number of at least `least`.
bool parseSizes(const std::string& list, int least, std::vector<int>& sizes);

// "figure <name> <value>": times in microseconds with two decimals, ratios
// (a name with "ratio" in it) with four significant digits.
void figure(const std::string& name, double value);
void figure(const std::string& name, long value);

// Collects "goal <what>: <value> met|MISSED"; printGoals prints them all,
// after the figures.
void goal(const std::string& what, double value, bool met);
void printGoals();

// The dictionary's layout of the parent record and its table with its one key.
rt::RecordDescription parentRecord();
rt::TableDescription parentTable();

// The backends a run measures: SQLite, and PostgreSQL too when
// TARSK_DATABASE_URL names a server (serverUrl then holds it, else "").
std::vector<std::string> runBackends(std::string& serverUrl);

// The database of that name on the server (created when missing), with the
// program's tables (from TARSK_POSTGRES_SCHEMA, else schema/postgresql.sql)
// when it has none yet.
rt::DatabaseTarget serverDatabase(const std::string& serverUrl, const std::string& database);

// The names the parents get: n1, n2, ... or, in other scripts, Ω東1,
// Ω東2, ... (two characters of two and three bytes before the digits).
enum class ParentNames { Ascii, OtherScripts };

// A benchmark backend's name: the driver's ("sqlite", "postgresql"), with
// "_utf8" after it for the table of names in other scripts.
std::string backendWithNames(const std::string& native, ParentNames names);
ParentNames namesOf(const std::string& backend);
std::string nativeOf(const std::string& backend);
// What the parents' names begin with ("n", "Ω東"), and the name of the
// parent numbered n.
std::string parentNamePrefix(ParentNames names);
std::string parentName(ParentNames names, int n);

// The benchmarks' parent table of one size on one backend: the file
// bench-<rows>.sqlite in the data folder, or the database
// tarsk_bench_<rows> on the server (bench-utf8-<rows>.sqlite and
// tarsk_bench_utf8_<rows> for names in other scripts). The benchmarks share
// them, so that each size is filled once.
rt::DatabaseTarget parentTableTarget(const std::string& backend, int rows, const std::string& folder,
                                     const std::string& serverUrl, ParentNames names = ParentNames::Ascii);

// A scratch data folder for the program's settings file, made and named in
// TARSK_DATA_DIR for the benchmark's life and removed at its end.
struct ScratchDataFolder {
  ScratchDataFolder();
  ~ScratchDataFolder();
  ScratchDataFolder(const ScratchDataFolder&) = delete;
  ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
  std::string path;
};

// Fills the parent table with rows n1..nN (or Ω東1..Ω東N), SysId 1..N, in
// one statement inside one transaction; nothing is done when it already has
// N rows.
void fillParents(const rt::DatabaseTarget& target, int rows, ParentNames names = ParentNames::Ascii);

}  // namespace bench
