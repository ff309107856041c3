#pragma once
// Turns Qt key presses into the runtime's key codes: the virtual key of a
// US keyboard plus 256 for Shift, 512 for Ctrl and 1024 for Alt, so that
// Ctrl+' arrives as 734 whatever the keyboard layout calls the key.
#include <Qt>

class QKeyEvent;

namespace rt::qt {

// 0 for keys the runtime has no code for (lone modifiers, dead keys).
int runtimeKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int runtimeKeyCode(const QKeyEvent& event);

// The character the key typed (0 when none), as the runtime's key character.
int runtimeKeyChar(const QKeyEvent& event);

}  // namespace rt::qt
