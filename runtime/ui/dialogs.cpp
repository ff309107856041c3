/*
 * Runs message boxes and popup menus as numbered requests. The asking thread registers a pending
 * entry under the mailbox lock and hands the request to the installed screen. It then waits, with
 * the runtime lock released, until answerMessage or answerPopup fills the entry or the program is
 * ending. One atomic counter numbers both kinds of request. With no screen installed, a message
 * goes to the error stream and returns its default button, and a popup returns 0. Beeps and cursor
 * changes are sent as model events, and halt goes through a handler that can be replaced.
 */
#include "runtime/ui/dialogs.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/screen.h"

namespace rt {
namespace {

struct PendingDialog {
  bool answered = false;
  int answer = 0;
};

// Mailbox lock.
std::map<int, PendingDialog>& pending() {
  // Created on first use and never deleted.
  static auto* dialogs = new std::map<int, PendingDialog>;
  return *dialogs;
}

std::atomic<int> nextRequest{1};

std::mutex haltMutex;
HaltHandler& haltHandler() {
  static auto* handler = new HaltHandler;
  return *handler;
}

// Keeps only the lowest set bit: ~b+1 is the two's complement, so Yes|No (6) gives 2 (Yes), and 0
// gives 0.
unsigned lowestButton(unsigned buttons) { return buttons & (~buttons + 1); }

// When the program is ending nobody answers: take the least harmful button.
unsigned answerWhenEnding(unsigned buttons, unsigned defaultButton) {
  if (buttons & ButtonCancel) return ButtonCancel;
  if (buttons & ButtonNo) return ButtonNo;
  return defaultButton;
}

// Registers a request; false when the program is ending.
bool beginRequest(int id) {
  MailboxLock lock;
  // Once the program is ending no request is registered, so no waiter appears that nobody would
  // answer.
  if (model::programEnding()) return false;
  pending()[id] = PendingDialog{};
  return true;
}

// Waits, with the runtime lock released, for the screen's answer.
std::optional<int> awaitAnswer(int id) {
  // The wait also ends when the entry is gone. A request with no answer, as when the program is
  // ending, gives nullopt, and the entry is erased either way.
  waitUntil([id] {
    if (model::programEnding()) return true;
    auto it = pending().find(id);
    return it == pending().end() || it->second.answered;
  });
  MailboxLock lock;
  auto it = pending().find(id);
  std::optional<int> answer;
  if (it != pending().end() && it->second.answered) answer = it->second.answer;
  pending().erase(id);
  return answer;
}

// Unknown or already answered requests are ignored, so a late or second answer cannot change a
// result.
void answer(int request, int value) {
  MailboxLock lock;
  auto it = pending().find(request);
  if (it == pending().end() || it->second.answered) return;
  it->second.answered = true;
  it->second.answer = value;
}

}  // namespace

unsigned message(std::string_view text, std::string_view title, std::string_view icon, unsigned buttons,
                 unsigned defaultButton) {
  // No buttons means OK alone. A default that is not exactly one offered button becomes the lowest
  // offered one: buttons Yes|No (6) with default 8 give 2.
  if (buttons == 0) buttons = ButtonOk;
  if ((defaultButton & buttons) == 0 || lowestButton(defaultButton) != defaultButton)
    defaultButton = lowestButton(buttons);
  ScreenBackend* screen = installedScreen();
  if (!screen) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    return defaultButton;
  }
  int id = nextRequest++;
  if (!beginRequest(id)) return answerWhenEnding(buttons, defaultButton);
  screen->show(screen::MessageRequest{id, currentThreadNumber(), std::string(text), std::string(title),
                                      std::string(icon), buttons, defaultButton});
  std::optional<int> pressed = awaitAnswer(id);
  if (!pressed) return answerWhenEnding(buttons, defaultButton);
  return static_cast<unsigned>(*pressed);
}

int popup(std::string_view menu, int x, int y) {
  ScreenBackend* screen = installedScreen();
  if (!screen) return 0;
  int id = nextRequest++;
  if (!beginRequest(id)) return 0;
  screen::PopupRequest request;
  request.request = id;
  request.thread = currentThreadNumber();
  request.menu = std::string(menu);
  request.entries = parseMenuText(menu);
  // Negative coordinates, INT_MIN included, become DefaultPosition.
  request.x = x < 0 ? DefaultPosition : x;
  request.y = y < 0 ? DefaultPosition : y;
  screen->show(request);
  return awaitAnswer(id).value_or(0);
}

void beep() { model::emit(screen::Beep{}); }
void beep(int frequency, int duration) { model::emit(screen::Beep{frequency, duration}); }

void setCursor(std::string_view cursor) { model::emit(screen::CursorChanged{std::string(cursor)}); }

// The handler is copied under haltMutex and called outside it, so a handler may call
// setHaltHandler itself. With no handler, all streams are flushed and _Exit ends the process
// without running atexit handlers or static destructors.
void halt(int level, std::string_view text) {
  HaltHandler handler;
  {
    std::lock_guard lock(haltMutex);
    handler = haltHandler();
  }
  if (handler) {
    handler(level, text);
    return;
  }
  if (!text.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  std::fflush(nullptr);
  std::_Exit(level);
}

HaltHandler setHaltHandler(HaltHandler handler) {
  std::lock_guard lock(haltMutex);
  HaltHandler previous = std::move(haltHandler());
  haltHandler() = std::move(handler);
  return previous;
}

void answerMessage(int request, unsigned button) { answer(request, static_cast<int>(button)); }
void answerPopup(int request, int selection) { answer(request, selection); }

}  // namespace rt
