/*
 * Acts as the screen for tests without drawing anything. Messages from the runtime update copies
 * of windows, controls, list rows, focus, cursor, beeps and standard actions, and the inspecting
 * methods read them back under one mutex. Driving methods send user input to a window and wait
 * until the program is idle. A message box or popup is answered from a queued answer, or left
 * pending for the test to answer, or answered with its default and reported as a failure when
 * nobody can answer it. Construction installs the screen and a halt handler that records halts;
 * destruction undoes both, after failing any open dialogs and ending leftover threads.
 */
#include "runtime/ui/headless/headless_screen.h"

#include <cstdio>
#include <cstdlib>

#include "runtime/core/threads.h"
#include "runtime/ui/program.h"

namespace rt {
namespace {

// Lets std::visit take one lambda for each message type.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string describe(const MessageBoxShown& box) {
  return "message box \"" + box.title + "\": " + box.text;
}

// Describes a popup by its menu string only.
std::string describe(const PopupShown& popup) { return "popup menu \"" + popup.menu + "\""; }

}  // namespace

HeadlessScreen::HeadlessScreen() {
  installScreen(this);
  // The previous handler is kept so the destructor can put it back.
  previousHalt_ = setHaltHandler([this](int level, std::string_view text) {
    std::lock_guard lock(mutex_);
    halts_.emplace_back(level, std::string(text));
  });
}

HeadlessScreen::~HeadlessScreen() {
  // Open dialogs are answered first, because threads waiting on them could not end otherwise.
  failOnPendingDialogs();
  // Threads a test left running give up and unwind, so the next test starts
  // from nothing.
  if (liveThreadCount() > 0) {
    setProgramEnding(true);
    bool ended = waitUntilNoThreads();
    // The ending flag is cleared again so the next test can start threads.
    setProgramEnding(false);
    if (!ended) fail("4GL threads still running after the test");
  }
  // Undone in the reverse order of the constructor.
  setHaltHandler(std::move(previousHalt_));
  installScreen(nullptr);
}

void HeadlessScreen::setFailureReporter(std::function<void(const std::string&)> reporter) {
  std::lock_guard lock(mutex_);
  reporter_ = std::move(reporter);
}

// The reporter is copied under the mutex and called outside it, so it may call back into the
// screen. With no reporter the text is printed and the process aborts.
void HeadlessScreen::fail(const std::string& what) const {
  std::function<void(const std::string&)> reporter;
  {
    std::lock_guard lock(mutex_);
    reporter = reporter_;
  }
  if (reporter) {
    reporter(what);
    return;
  }
  std::fprintf(stderr, "headless screen: %s\n", what.c_str());
  std::abort();
}

// ------------------------------------------------------------ messages in

void HeadlessScreen::show(const ScreenMessage& message) {
  // Each handler takes the mutex. A message for a window with no copy is ignored, except
  // WindowOpened.
  std::visit(
      Overloaded{
          [this](const screen::WindowOpened& m) {
            std::lock_guard lock(mutex_);
            WindowCopy& copy = windows_[m.window.id];
            // A reopened id replaces any earlier copy entirely; order follows the order the
            // controls arrived in.
            copy = WindowCopy{};
            copy.state = m.window;
            for (const auto& c : m.controls) {
              copy.order.push_back(c.number);
              copy.controls[c.number] = c;
            }
          },
          [this](const screen::WindowChanged& m) {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(m.window.id);
            if (it != windows_.end()) it->second.state = m.window;
          },
          [this](const screen::WindowClosed& m) {
            std::lock_guard lock(mutex_);
            windows_.erase(m.window);
          },
          [this](const screen::ControlChanged& m) {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(m.window);
            if (it == windows_.end()) return;
            // A control not seen before is appended to the order.
            if (!it->second.controls.count(m.control.number)) it->second.order.push_back(m.control.number);
            it->second.controls[m.control.number] = m.control;
          },
          [this](const screen::ControlDestroyed& m) {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(m.window);
            if (it == windows_.end()) return;
            it->second.controls.erase(m.control);
            it->second.lists.erase(m.control);
            // std::erase removes every occurrence of the number from the order.
            std::erase(it->second.order, m.control);
          },
          [this](const screen::ListContents& m) {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(m.window);
            if (it != windows_.end()) it->second.lists[m.control] = m.rows;
          },
          [this](const screen::FocusChanged& m) {
            std::lock_guard lock(mutex_);
            auto it = windows_.find(m.window);
            if (it != windows_.end()) it->second.focus = m.control;
          },
          [this](const screen::CursorChanged& m) {
            std::lock_guard lock(mutex_);
            cursor_ = m.cursor;
          },
          [this](const screen::Beep&) {
            std::lock_guard lock(mutex_);
            ++beeps_;
          },
          [this](const screen::Standard& m) {
            std::lock_guard lock(mutex_);
            standardActions_.push_back(m.action);
            // Help actions are kept with their whole message as well.
            if (isHelpAction(m.action)) helpRequests_.push_back(m);
          },
          [this](const screen::MessageRequest& m) { onMessage(m); },
          [this](const screen::PopupRequest& m) { onPopup(m); },
          [this](const screen::ProgramEnded& m) {
            std::lock_guard lock(mutex_);
            ended_ = true;
            exitCode_ = m.exitCode;
          },
      },
      message);
}

// An answer is settled at once when possible. A queued test answer comes first: Yes|No (6) with a
// queued OK (1) gives 1&6 == 0, so it is reported and replaced by the default. With no queued
// answer, a request from thread 0 or during exec gets the default and a failure. Otherwise the box
// is recorded as pending with its index in messages_. The failure and the runtime answer happen
// after the mutex is released.
void HeadlessScreen::onMessage(const screen::MessageRequest& m) {
  MessageBoxShown box{m.text, m.title, m.icon, m.buttons, m.defaultButton, m.thread, 0};
  std::optional<unsigned> answer;
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (!messageAnswers_.empty()) {
      answer = messageAnswers_.front();
      messageAnswers_.pop_front();
      if ((*answer & m.buttons) == 0) {
        failure = "answer " + std::to_string(*answer) + " is not a button of the " + describe(box);
        answer = m.defaultButton;
      }
    } else if (m.thread == 0 || unattended_) {
      // Nobody can answer it: the caller is the test itself, or no test drives.
      failure = "unexpected " + describe(box);
      answer = m.defaultButton;
    }
    if (answer) box.answer = *answer;
    messages_.push_back(box);
    if (!answer) pendingMessages_.push_back(PendingMessage{m.request, messages_.size() - 1});
  }
  if (!failure.empty()) fail(failure);
  if (answer) rt::answerMessage(m.request, *answer);
}

// A selection number is used as it is. Item text matches an entry exactly, or after mnemonics are
// stripped from both sides. Entries with selection 0 are never matched. Returns -1 when nothing
// matches.
int HeadlessScreen::selectionFor(const std::vector<MenuEntry>& entries, const PopupAnswer& answer) {
  if (answer.itemText.empty()) return answer.selection;
  for (const auto& entry : entries) {
    if (entry.selection == 0) continue;
    if (entry.text == answer.itemText || withoutMnemonic(entry.text) == withoutMnemonic(answer.itemText))
      return entry.selection;
  }
  return -1;
}

// Follows onMessage, with 0 meaning nothing chosen. Item text that matches no entry is reported
// and answered with 0.
void HeadlessScreen::onPopup(const screen::PopupRequest& m) {
  PopupShown popup{m.menu, m.entries, m.x, m.y, m.thread, -1};
  std::optional<int> answer;
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (!popupAnswers_.empty()) {
      PopupAnswer queued = popupAnswers_.front();
      popupAnswers_.pop_front();
      int selection = selectionFor(m.entries, queued);
      if (selection < 0) {
        failure = "no item \"" + queued.itemText + "\" in the " + describe(popup);
        selection = 0;
      }
      answer = selection;
    } else if (m.thread == 0 || unattended_) {
      failure = "unexpected " + describe(popup);
      answer = 0;
    }
    if (answer) popup.answer = *answer;
    popups_.push_back(popup);
    if (!answer) pendingPopups_.push_back(PendingPopup{m.request, popups_.size() - 1});
  }
  if (!failure.empty()) fail(failure);
  if (answer) rt::answerPopup(m.request, *answer);
}

// Runs the program with no test driving it, so every dialog without a queued answer fails. Each
// round answers pending dialogs and waits for idle, and stops when the program ended or no threads
// live. The first idle round with threads still alive reports a failure and sets the program
// ending so their waits give up. Later rounds only wait for those threads to unwind.
void HeadlessScreen::exec() {
  {
    std::lock_guard lock(mutex_);
    unattended_ = true;
  }
  bool forced = false;
  for (;;) {
    failOnPendingDialogs();
    waitUntilIdle();
    {
      std::lock_guard lock(mutex_);
      if (ended_) break;
    }
    if (liveThreadCount() == 0) break;
    if (!forced) {
      // Idle but not ended: it waits for input that nobody here will give.
      fail("the program waits for input while no test drives it");
      setProgramEnding(true);
      forced = true;
    }
  }
  std::lock_guard lock(mutex_);
  unattended_ = false;
}

// ------------------------------------------------------------ driving

bool HeadlessScreen::waitIdle() {
  // Reports when the program never became idle, and returns whether it did.
  if (waitUntilIdle()) return true;
  fail("the program did not become idle");
  return false;
}

// Messages are swept before popups. Each one gets its default button, or 0 for a popup, recorded
// before the answer is sent, and is reported. The screen waits for idle after each answer, because
// the program may show another dialog, and loops until none is left.
void HeadlessScreen::failOnPendingDialogs() {
  for (;;) {
    std::optional<PendingMessage> message;
    std::optional<PendingPopup> popup;
    MessageBoxShown box;
    PopupShown shown;
    {
      std::lock_guard lock(mutex_);
      if (!pendingMessages_.empty()) {
        message = pendingMessages_.front();
        pendingMessages_.pop_front();
        box = messages_[message->index];
        messages_[message->index].answer = box.defaultButton;
      } else if (!pendingPopups_.empty()) {
        popup = pendingPopups_.front();
        pendingPopups_.pop_front();
        shown = popups_[popup->index];
        popups_[popup->index].answer = 0;
      }
    }
    if (message) {
      fail("unexpected " + describe(box));
      rt::answerMessage(message->request, box.defaultButton);
    } else if (popup) {
      fail("unexpected " + describe(shown));
      rt::answerPopup(popup->request, 0);
    } else {
      return;
    }
    waitUntilIdle();
  }
}

bool HeadlessScreen::hasWindow(int window) const {
  std::lock_guard lock(mutex_);
  return windows_.count(window) != 0;
}

// Any pending dialog is first answered as a failure. A window with no copy is reported and gets
// nothing. After sending, the screen waits for idle, so inspecting right after sees the result.
void HeadlessScreen::act(int window, const UserInput& input) {
  failOnPendingDialogs();
  if (!hasWindow(window)) {
    fail("no open window " + std::to_string(window));
    return;
  }
  sendInput(window, input);
  waitIdle();
}

// Unlike act, it neither checks dialogs nor waits.
void HeadlessScreen::send(int window, const UserInput& input) { sendInput(window, input); }

void HeadlessScreen::press(int window, int control) { act(window, UserInput::press(control)); }

void HeadlessScreen::type(int window, int control, std::string_view text) {
  act(window, UserInput::typed(control, std::string(text)));
}

void HeadlessScreen::key(int window, int control, int keyCode, int keyChar) {
  act(window, UserInput::key(control, keyCode, keyChar));
}

void HeadlessScreen::chooseRow(int window, int list, int row) { act(window, UserInput::choose(list, row)); }
void HeadlessScreen::chooseTab(int window, int sheet, int tab) { act(window, UserInput::choose(sheet, tab)); }

// Choosing the row, with its column, comes first, then a left double click with row and column;
// each step waits for idle.
void HeadlessScreen::doubleClick(int window, int list, int row, int column) {
  UserInput choose = UserInput::choose(list, row);
  choose.column = column;
  act(window, choose);
  act(window, UserInput::key(list, key::MouseLeft2, 0, row, column));
}

void HeadlessScreen::rightClick(int window, int list, int row) {
  act(window, UserInput::key(list, key::MouseRightUp, 0, row));
}

void HeadlessScreen::scroll(int window, int list, int scrollEvent) {
  act(window, UserInput::scroll(list, scrollEvent));
}

void HeadlessScreen::dragThumb(int window, int list, int position) {
  act(window, UserInput::thumbTo(list, position));
}

void HeadlessScreen::resize(int window, int width, int height) {
  act(window, UserInput::resize(width, height));
}

void HeadlessScreen::move(int window, int x, int y) { act(window, UserInput::move(x, y)); }

// The window is maximized, then given the size the screen would report.
void HeadlessScreen::maximize(int window, int width, int height) {
  act(window, UserInput::maximize(true));
  act(window, UserInput::resize(width, height));
}

void HeadlessScreen::restore(int window, int width, int height) {
  act(window, UserInput::maximize(false));
  act(window, UserInput::resize(width, height));
}

void HeadlessScreen::clickHeader(int window, int list, int column) {
  act(window, UserInput::header(list, column));
}

void HeadlessScreen::dragColumn(int window, int list, int column, int width) {
  act(window, UserInput::columnWidth(list, column, width));
}

// activate, focusOn and closeWindow go through act like every other action.
void HeadlessScreen::activate(int window) { act(window, UserInput::activate()); }
void HeadlessScreen::focusOn(int window, int control) { act(window, UserInput::focus(control)); }
void HeadlessScreen::closeWindow(int window) { act(window, UserInput::close()); }

// ------------------------------------------------------------ dialogs

void HeadlessScreen::answerNextMessage(unsigned button) {
  std::lock_guard lock(mutex_);
  messageAnswers_.push_back(button);
}

void HeadlessScreen::answerNextPopup(int selection) {
  std::lock_guard lock(mutex_);
  popupAnswers_.push_back(PopupAnswer{selection, {}});
}

// The text is matched when the popup appears, not now.
void HeadlessScreen::answerNextPopup(std::string_view itemText) {
  std::lock_guard lock(mutex_);
  popupAnswers_.push_back(PopupAnswer{0, std::string(itemText)});
}

// The oldest pending box, if any.
std::optional<MessageBoxShown> HeadlessScreen::pendingMessage() const {
  std::lock_guard lock(mutex_);
  if (pendingMessages_.empty()) return std::nullopt;
  return messages_[pendingMessages_.front().index];
}

std::optional<PopupShown> HeadlessScreen::pendingPopup() const {
  std::lock_guard lock(mutex_);
  if (pendingPopups_.empty()) return std::nullopt;
  return popups_[pendingPopups_.front().index];
}

// Answers the oldest pending box. A button that is not on the box is reported and replaced by the
// default. Then it waits for idle.
void HeadlessScreen::answerMessage(unsigned button) {
  std::optional<PendingMessage> pending;
  std::string failure;
  {
    std::lock_guard lock(mutex_);
    if (!pendingMessages_.empty()) {
      pending = pendingMessages_.front();
      MessageBoxShown& box = messages_[pending->index];
      if ((button & box.buttons) == 0) {
        failure = "answer " + std::to_string(button) + " is not a button of the " + describe(box);
        button = box.defaultButton;
      }
      pendingMessages_.pop_front();
      box.answer = button;
    }
  }
  if (!pending) {
    fail("no message box to answer");
    return;
  }
  if (!failure.empty()) fail(failure);
  rt::answerMessage(pending->request, button);
  waitIdle();
}

// The selection is passed on unchecked against the popup's entries.
void HeadlessScreen::answerPopup(int selection) {
  std::optional<PendingPopup> pending;
  {
    std::lock_guard lock(mutex_);
    if (!pendingPopups_.empty()) {
      pending = pendingPopups_.front();
      pendingPopups_.pop_front();
      popups_[pending->index].answer = selection;
    }
  }
  if (!pending) {
    fail("no popup menu to answer");
    return;
  }
  rt::answerPopup(pending->request, selection);
  waitIdle();
}

// The text is matched against the oldest pending popup. With no match it is reported and 0 is
// answered. With no popup pending the text cannot match, so answerPopup(0) follows and also
// reports that there is nothing to answer.
void HeadlessScreen::answerPopup(std::string_view itemText) {
  int selection = -1;
  {
    std::lock_guard lock(mutex_);
    if (!pendingPopups_.empty())
      selection = selectionFor(popups_[pendingPopups_.front().index].entries,
                               PopupAnswer{0, std::string(itemText)});
  }
  if (selection < 0) {
    fail("no popup item \"" + std::string(itemText) + "\" to choose");
    selection = 0;
  }
  answerPopup(selection);
}

std::vector<MessageBoxShown> HeadlessScreen::messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<PopupShown> HeadlessScreen::popups() const {
  std::lock_guard lock(mutex_);
  return popups_;
}

// ------------------------------------------------------------ inspecting

int HeadlessScreen::window(std::string_view title) {
  // Reports and returns 0 when no open window has the title.
  if (auto id = findWindow(title)) return *id;
  fail("no open window titled \"" + std::string(title) + "\"");
  return 0;
}

std::optional<int> HeadlessScreen::findWindow(std::string_view title) const {
  std::lock_guard lock(mutex_);
  // Searched from the back of windows_, so with two windows of the same title the one last in it
  // wins.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (it->second.state.title == title) return it->first;
  return std::nullopt;
}

std::vector<int> HeadlessScreen::openWindows() const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  for (const auto& [id, copy] : windows_) ids.push_back(id);
  return ids;
}

std::optional<WindowState> HeadlessScreen::windowState(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.state;
}

// Empty when the window has no copy; blocked is false then.
std::string HeadlessScreen::title(int window) const {
  auto state = windowState(window);
  return state ? state->title : std::string();
}

bool HeadlessScreen::blocked(int window) const {
  auto state = windowState(window);
  return state && state->blocked;
}

int HeadlessScreen::focus(int window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.focus;
}

std::optional<ControlState> HeadlessScreen::control(int window, int control) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  auto c = it->second.controls.find(control);
  if (c == it->second.controls.end()) return std::nullopt;
  return c->second;
}

// Entry-like controls report only their screen text, even when it is empty. Other controls fall
// back to their defined text when nothing was put on screen, so a prompt reads its label.
std::string HeadlessScreen::text(int window, int number) const {
  auto c = control(window, number);
  if (!c) return {};
  switch (c->type) {
    case ControlType::Entry:
    case ControlType::Spin:
    case ControlType::Combo:
    case ControlType::Text: return c->screenText;
    default: return c->screenText.empty() ? c->text : c->screenText;
  }
}

bool HeadlessScreen::disabled(int window, int number) const {
  auto c = control(window, number);
  return c && c->disabled;
}

bool HeadlessScreen::hidden(int window, int number) const {
  auto c = control(window, number);
  return c && c->hidden;
}

// shown is the runtime's decision, which takes hidden ancestors and unselected tabs into account;
// hidden is the control's own flag only.
bool HeadlessScreen::shown(int window, int number) const {
  auto c = control(window, number);
  return c && c->shown;
}

// Empty until rows have been sent for the list.
std::vector<std::vector<std::string>> HeadlessScreen::listRows(int window, int number) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return {};
  auto list = it->second.lists.find(number);
  return list == it->second.lists.end() ? std::vector<std::vector<std::string>>{} : list->second;
}

int HeadlessScreen::beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

std::string HeadlessScreen::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

// Each halt the recording handler saw, as level and text, in order.
std::vector<std::pair<int, std::string>> HeadlessScreen::halts() const {
  std::lock_guard lock(mutex_);
  return halts_;
}

std::vector<StandardAction> HeadlessScreen::standardActions() const {
  std::lock_guard lock(mutex_);
  return standardActions_;
}

std::vector<screen::Standard> HeadlessScreen::helpRequests() const {
  std::lock_guard lock(mutex_);
  return helpRequests_;
}

// Set only by a ProgramEnded message, which also carries the exit code.
bool HeadlessScreen::programEnded() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

int HeadlessScreen::exitCode() const {
  std::lock_guard lock(mutex_);
  return exitCode_;
}

}  // namespace rt
