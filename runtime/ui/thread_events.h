#pragma once
// The calling thread's event state: the event handed out last and the
// runtime key code, for the runtime's own sources.
#include "runtime/ui/event.h"

namespace rt {

struct ThreadEvents {
  Event current;
  int keyCode = 0;
  int keyChar = 0;
};

ThreadEvents& threadEvents();

}  // namespace rt
