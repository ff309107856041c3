#pragma once
// The busy cursor for the length of a scope: shown when the guard is made,
// the normal cursor back when it goes, however the scope is left.
#include "runtime/ui/dialogs.h"

namespace rt {

class BusyCursor {
 public:
  BusyCursor() { setCursor(CursorBusy); }
  ~BusyCursor() { setCursor({}); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace rt
