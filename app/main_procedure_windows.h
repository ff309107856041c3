#pragma once
// Main's two windows: the small notice shown while the database connection
// is made, and the application frame with its menu bar and toolbar.
#include "runtime/ui/window_definition.h"

rt::WindowDefinition SQLOpenWindow();
rt::WindowDefinition AppFrame();
