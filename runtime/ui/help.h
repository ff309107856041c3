#pragma once
// The program's help: the file it names at start-up, and what the window
// model asks the screen to show when the user wants help (a Help button, the
// F1 key, the frame's Help menu). Where and how the help is shown is the
// screen's business.
#include <string>

#include "runtime/ui/screen.h"

namespace rt {

class Window;

// The help file shown by every help request from now on; empty: none.
void setHelpFile(std::string path);
std::string helpFile();

namespace detail {
// The request for one of the help actions in this window: the window's own
// topic for Help, none for the others.
screen::Standard helpRequest(Window& window, StandardAction action);
}  // namespace detail

}  // namespace rt
