/*
 * Finds or removes a thread's innermost name by scanning the shared list from its end.
 */
#include "framework/errors/procedure_names.h"

#include <iterator>

const ProcedureNameEntry* ProcedureNameList::latest(int thread) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->THREAD == thread) return &*it;
  }
  return nullptr;
}

void ProcedureNameList::removeLatest(int thread) {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->THREAD == thread) {
      // Converts the reverse iterator so that the same entry is erased.
      entries_.erase(std::next(it).base());
      return;
    }
  }
}
