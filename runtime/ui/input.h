#pragma once
// Turns what the user did into events of the window it was addressed to,
// on the window's own thread: presses become Accepted, typed text is stored
// through the entry's picture (or Rejected), keys become alert keys, list
// moves or the window's default behaviour.
#include "runtime/ui/screen.h"

namespace rt {

class Window;

void applyInput(Window& window, const UserInput& input);

// Handles the user input waiting for the calling thread's windows.
void processInbox();

}  // namespace rt
