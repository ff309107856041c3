/*
 * Tallies the stations' log lines into counts and into each record's list of reported saves, then
 * checks them against the database. check walks each record's chain from its first value. At each
 * value it takes the saves that read it, counts all but one as lost, and goes on to what the kept
 * one wrote. Saves the walk never reaches count as phantom, and so does a final value ahead of the
 * chain's end; a final value behind it counts as lost.
 */
#include "save_ledger.h"

#include <cstdlib>
#include <sstream>

namespace soak {

bool SaveLedger::add(const std::string& line) {
  std::istringstream in(line);
  std::string kind, record;
  in >> kind >> record;
  // A line with fewer than two words is rejected, whatever its first word.
  if (record.empty()) return false;
  if (kind == "conflict") ++conflicts_;
  else if (kind == "failed") ++failures_;
  else if (kind == "ok") {
    Save s;
    in >> s.read >> s.written;
    if (s.written.empty()) return false;
    saves_[record].push_back(std::move(s));
  } else {
    return false;
  }
  return true;
}

LedgerFigures SaveLedger::check(const std::map<std::string, std::string>& first,
                                const std::map<std::string, std::string>& final) const {
  LedgerFigures f;
  f.conflicts = conflicts_;
  f.failures = failures_;
  for (const auto& [record, start] : first) {
    std::multimap<std::string, const Save*> byRead;
    auto found = saves_.find(record);
    if (found != saves_.end()) {
      f.saves += static_cast<long>(found->second.size());
      for (const Save& s : found->second) byRead.emplace(s.read, &s);
    }
    auto stored = final.find(record);
    const std::string now = stored == final.end() ? std::string("(missing)") : stored->second;
    std::string value = start;
    std::size_t walked = 0;
    for (;;) {
      const auto [from, to] = byRead.equal_range(value);
      const auto n = std::distance(from, to);
      if (n == 0) break;
      // Of saves from one value, the chain goes on from the one that was
      // built on or stayed; the others were overwritten.
      auto next = from;
      for (auto it = from; it != to; ++it)
        if (byRead.count(it->second->written) > 0 || it->second->written == now) next = it;
      if (n > 1) {
        f.lost += n - 1;
        f.findings.push_back(record + ": " + std::to_string(n) + " saves reported from " + value);
      }
      walked += static_cast<std::size_t>(n);
      value = next->second->written;
    }
    if (walked < byRead.size()) {
      f.phantom += static_cast<long>(byRead.size() - walked);
      f.findings.push_back(record + ": " + std::to_string(byRead.size() - walked) +
                           " reported saves start from a value nobody reported");
    }
    if (now != value) {
      // atol reads only the sequence before the dot, and "(missing)" reads as 0, so a vanished
      // record counts as lost.
      if (std::atol(now.c_str()) > std::atol(value.c_str())) ++f.phantom;
      else ++f.lost;
      f.findings.push_back(record + ": the database holds " + now + ", the reported saves end at " + value);
    }
  }
  return f;
}

}  // namespace soak
