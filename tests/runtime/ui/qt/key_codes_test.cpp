/*
 * Checks that runtimeKeyCode turns Qt key and modifier pairs into runtime key codes. A shifted
 * character maps back to the key that produced it, letters come out upper case, modifiers are
 * added as key::Ctrl, key::Alt and key::Shift, and a lone modifier key gives 0.
 */
#include "runtime/ui/qt/key_codes.h"

#include <gtest/gtest.h>

#include "runtime/ui/properties.h"

namespace rt::qt {
namespace {

// One table row; name is printed when its check fails.
struct KeyCase {
  const char* name;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  int expected;
};

TEST(KeyCodes, QtKeysBecomeTheRuntimeCodes) {
  const KeyCase cases[] = {
      {"Ctrl+' (previous value)", Qt::Key_Apostrophe, Qt::ControlModifier, key::CtrlQuote},
      {"Ctrl+Shift+' reports the key, not the quote", Qt::Key_QuoteDbl,
       Qt::ControlModifier | Qt::ShiftModifier, key::Quote + key::Ctrl + key::Shift},
      {"letters are upper case", Qt::Key_A, Qt::NoModifier, 'A'},
      {"Alt+I", Qt::Key_I, Qt::AltModifier, 'I' + key::Alt},
      {"digits", Qt::Key_7, Qt::NoModifier, '7'},
      {"shifted digit keeps its key", Qt::Key_Exclam, Qt::ShiftModifier, '1' + key::Shift},
      {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, key::ShiftTab},
      {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, key::CtrlEnter},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, key::Enter},
      {"F1", Qt::Key_F1, Qt::NoModifier, key::F1},
      {"Page Down", Qt::Key_PageDown, Qt::NoModifier, key::PgDn},
      {"Insert", Qt::Key_Insert, Qt::NoModifier, key::Insert},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, key::Delete},
      {"a lone modifier has no code", Qt::Key_Control, Qt::ControlModifier, 0},
  };
  // Each row is checked in turn, and a failing row prints its name.
  for (const KeyCase& c : cases) EXPECT_EQ(runtimeKeyCode(c.qtKey, c.modifiers), c.expected) << c.name;
}

}  // namespace
}  // namespace rt::qt
