#pragma once
// The names of the procedures running on each 4GL thread, innermost last.
// One list serves every thread; entries are told apart by thread number, so
// nested procedures on one thread stack up while other threads' names stay
// out of sight.
#include <string>
#include <string_view>
#include <vector>

struct ProcedureNameEntry {
  int THREAD = 0;
  std::string NAME;
};

class ProcedureNameList {
 public:
  void push(int thread, std::string name) { entries_.push_back({thread, std::move(name)}); }
  // The thread's latest entry, or null when the thread has none.
  const ProcedureNameEntry* latest(int thread) const;
  void removeLatest(int thread);

 private:
  std::vector<ProcedureNameEntry> entries_;
};
