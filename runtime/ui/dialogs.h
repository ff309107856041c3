#pragma once
// Blocking dialogs and program-wide effects that a 4GL thread asks of the
// screen: message boxes, popup menus, beep, halt. The calling thread waits
// for the answer with the runtime lock released.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

// Message-box buttons, a bit set; a box returns the value of the one pressed.
enum MessageButton : unsigned {
  ButtonOk = 1,
  ButtonYes = 2,
  ButtonNo = 4,
  ButtonAbort = 8,
  ButtonRetry = 16,
  ButtonIgnore = 32,
  ButtonCancel = 64,
};

// Four-byte icon strings naming standard system icons (FF 01, then the
// icon number low byte first).
inline constexpr std::string_view IconInformation{"\xFF\x01\x04\x7F", 4};  // 32516
inline constexpr std::string_view IconWarning{"\xFF\x01\x03\x7F", 4};      // 32515
inline constexpr std::string_view IconQuestion{"\xFF\x01\x02\x7F", 4};     // 32514
inline constexpr std::string_view IconHand{"\xFF\x01\x01\x7F", 4};         // 32513

// Shows a modal message box and returns the button pressed.
unsigned message(std::string_view text, std::string_view title, std::string_view icon,
                 unsigned buttons = ButtonOk, unsigned defaultButton = 0);

// Shows a popup menu built from a menu string and returns the number of the
// chosen item (0 when nothing was chosen). A negative coordinate (or
// INT_MIN, the 4GL's marker for an omitted one) lets the screen choose.
int popup(std::string_view menu, int x = -1, int y = -1);

void beep();
void beep(int frequency, int duration);

// The mouse cursor: a four-byte cursor code, or empty for the default one.
inline constexpr std::string_view CursorBusy{"\xFF\x01\x03\x7F", 4};  // 32515
void setCursor(std::string_view cursor);

// Ends the program with the exit level, after the text. Returns only when a
// halt handler that lets the program go on is installed (tests).
void halt(int level, std::string_view text);

// Replaces what halt does and returns the handler it replaces. The default
// (an empty handler) writes the text to the error stream and ends the
// process at once with the level: the user has already seen the message.
using HaltHandler = std::function<void(int level, std::string_view text)>;
HaltHandler setHaltHandler(HaltHandler handler);

}  // namespace rt
