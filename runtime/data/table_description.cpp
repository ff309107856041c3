/*
 * Scans the keys in order and gives the index of the first one marked primary, or -1.
 */
#include "runtime/data/table_description.h"

namespace rt {

int TableDescription::primaryKey() const {
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (keys[i].primary) return static_cast<int>(i);
  return -1;
}

}  // namespace rt
