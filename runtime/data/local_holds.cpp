/*
 * One map for the whole program ties each key of database, table and record to the LocalHolds
 * holding it, so holds taken through different instances on one database collide. Each instance
 * lists its own keys in mine_, so release and its destructor erase only entries it owns.
 */
#include "runtime/data/local_holds.h"

#include <map>

#include "runtime/core/runtime_error.h"

namespace rt {
namespace {

std::map<std::string, const LocalHolds*>& owners() {
  static std::map<std::string, const LocalHolds*> o;
  return o;
}

}  // namespace

LocalHolds::~LocalHolds() {
  for (const auto& key : mine_) {
    auto it = owners().find(key);
    if (it != owners().end() && it->second == this) owners().erase(it);
  }
}

std::string LocalHolds::keyOf(const std::string& table, const std::string& recordKey) const {
  return database_ + '\n' + table + '\n' + recordKey;
}

bool LocalHolds::hold(const std::string& table, const std::string& recordKey) {
  const std::string key = keyOf(table, recordKey);
  // Holding a record again through the same instance succeeds.
  auto [it, inserted] = owners().try_emplace(key, this);
  if (!inserted && it->second != this) {
    setError(RecordHeld);
    return false;
  }
  mine_.insert(key);
  return true;
}

void LocalHolds::release(const std::string& table, const std::string& recordKey) {
  const std::string key = keyOf(table, recordKey);
  auto it = owners().find(key);
  if (it != owners().end() && it->second == this) owners().erase(it);
  mine_.erase(key);
}

}  // namespace rt
