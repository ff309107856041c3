#include "runtime/ui/qt/key_codes.h"

#include <QKeyEvent>

#include "runtime/ui/properties.h"

namespace rt::qt {
namespace {

// Punctuation keys by the virtual key of the US layout; a shifted symbol
// ('"' for Shift+') reports the same key as its unshifted one.
int punctuationKey(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: case Qt::Key_Plus: return 187;
    case Qt::Key_Comma: case Qt::Key_Less: return 188;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 189;
    case Qt::Key_Period: case Qt::Key_Greater: return 190;
    case Qt::Key_Slash: case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return key::Quote;
    // Shifted digits on the US layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

int virtualKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return key::F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return key::Backspace;
    case Qt::Key_Tab: case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return key::Enter;
    case Qt::Key_Escape: return key::Esc;
    case Qt::Key_Space: return key::Space;
    case Qt::Key_PageUp: return key::PgUp;
    case Qt::Key_PageDown: return key::PgDn;
    case Qt::Key_End: return key::End;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Right: return key::Right;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Pause: return 19;
    default: return punctuationKey(qtKey);
  }
}

}  // namespace

int runtimeKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
  int code = virtualKey(qtKey);
  if (code == 0) return 0;
  // Backtab is how Qt reports Shift+Tab; it may come without the modifier.
  if (modifiers & Qt::ShiftModifier || qtKey == Qt::Key_Backtab) code += key::Shift;
  if (modifiers & Qt::ControlModifier) code += key::Ctrl;
  if (modifiers & Qt::AltModifier) code += key::Alt;
  return code;
}

int runtimeKeyCode(const QKeyEvent& event) { return runtimeKeyCode(event.key(), event.modifiers()); }

int runtimeKeyChar(const QKeyEvent& event) {
  // The character as its code point, also one beyond the 16 bits of a
  // QChar (an emoji comes as two).
  const QList<uint> text = event.text().toUcs4();
  if (text.size() != 1) return 0;
  const uint c = text.front();
  if (c < 32 || c == 127) return 0;
  return static_cast<int>(c);
}

}  // namespace rt::qt
