#pragma once
// Where windows may go: the desktop's screens as the screen reported them.
// A window placed by the program (a remembered place, from another
// arrangement of monitors) is moved so that it lies on one of them and can
// be reached; without any screens known, places are kept as they are.
#include <span>
#include <vector>

#include "runtime/ui/window_definition.h"

namespace rt {

// The place moved onto the screens: unchanged when its top-left corner and
// a little of its title lie on one of them; otherwise onto the screen it
// overlaps most (the first when it overlaps none), as far inside as its
// size allows. A place left to the runtime (DefaultPosition) stays so.
Rect keptOnScreens(const Rect& place, std::span<const Rect> areas);

// The areas setScreenAreas was given last.
std::vector<Rect> screenAreas();

}  // namespace rt
