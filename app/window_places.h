#pragma once
// Every window of the program comes back where the user left it: its place
// is fetched from the settings file as it opens and stored again whenever
// it is asked to close (by its close box, its buttons or the frame closing
// down), so a window refused its close keeps its place stored too.
#include <string_view>

namespace rt {
class Window;
}

// After the window opened and its resizer took the original layout.
void KeepPlace(std::string_view procedure, rt::Window& window);
