#pragma once
// The saves the stations reported, checked against what the database holds.
// Every value a station writes is "<sequence>.<station>", the sequence one
// more than in the value it read, so the saves that reported success form
// one chain per record from its first value. A reported save off the chain
// was built on a value nobody reported (a phantom write); two reported saves
// from one value, or a database value behind the chain's end, mean a
// reported save was overwritten or never landed (a lost update); a value
// ahead of it is a write nobody reported (a phantom write).
#include <map>
#include <string>
#include <vector>

namespace soak {

struct LedgerFigures {
  long saves = 0, conflicts = 0, failures = 0, lost = 0, phantom = 0;
  std::vector<std::string> findings;  // what was wrong, record by record
};

class SaveLedger {
 public:
  // One line of a station's log (see soak_station.cpp); false when it is
  // not a line a station writes.
  bool add(const std::string& line);
  // The figures, given each record's first and final value.
  LedgerFigures check(const std::map<std::string, std::string>& first,
                      const std::map<std::string, std::string>& final) const;

 private:
  struct Save {
    std::string read, written;
  };
  std::map<std::string, std::vector<Save>> saves_;  // by record
  long conflicts_ = 0, failures_ = 0;
};

}  // namespace soak
