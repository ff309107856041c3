#pragma once
// The test screen: keeps a copy of everything the window model shows (no
// pixels) and gives tests a driver: find a window by title, press, type,
// send keys, choose rows, tabs and menu items, resize, answer message boxes
// and popup menus, and inspect what the user would see. Every action waits
// until all 4GL threads are idle again, so tests are deterministic.
//
// A message box or popup that the test did not expect fails the test: one
// still open when the test acts again or ends, or one shown by the test's
// own thread without an answer queued for it with answerNextMessage.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/ui/dialogs.h"
#include "runtime/ui/screen.h"

namespace rt {

struct MessageBoxShown {
  std::string text;
  std::string title;
  std::string icon;
  unsigned buttons = 0;
  unsigned defaultButton = 0;
  int thread = 0;
  unsigned answer = 0;        // 0 while not answered
};

struct PopupShown {
  std::string menu;
  std::vector<MenuEntry> entries;
  int x = 0, y = 0;
  int thread = 0;
  int answer = -1;            // -1 while not answered
};

class HeadlessScreen : public ScreenBackend {
 public:
  // Installs itself as the screen and records halts instead of ending the
  // process; the destructor ends any 4GL thread still running and undoes both.
  HeadlessScreen();
  ~HeadlessScreen() override;
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  void show(const ScreenMessage& message) override;
  // For runProgram: waits until the program has ended; every dialog is
  // then unexpected.
  void exec() override;

  // Where failures go (an unexpected dialog, a missing window or control, a
  // program that does not become idle). By default they are printed and the
  // process aborts; gtest_failures.h routes them to the running test.
  void setFailureReporter(std::function<void(const std::string&)> reporter);

  // Waits until every 4GL thread is idle (a failure after a minute).
  bool waitIdle();

  // --- Windows
  // The newest open window with this title; a failure and 0 when none.
  int window(std::string_view title);
  std::optional<int> findWindow(std::string_view title) const;
  std::vector<int> openWindows() const;  // oldest first
  std::optional<WindowState> windowState(int window) const;
  std::string title(int window) const;
  bool blocked(int window) const;
  int focus(int window) const;

  // --- Controls
  std::optional<ControlState> control(int window, int control) const;
  // What the control shows: an entry's text, or its caption.
  std::string text(int window, int control) const;
  bool disabled(int window, int control) const;
  bool hidden(int window, int control) const;
  // Shown now, as the window model decided (not hidden, on the selected
  // tab, inside shown containers).
  bool shown(int window, int control) const;
  std::vector<std::vector<std::string>> listRows(int window, int control) const;

  // --- Acting; each waits until the program is idle again.
  void press(int window, int control);
  // A menu item of the window's menu bar (the same as pressing it).
  void chooseMenu(int window, int item) { press(window, item); }
  void type(int window, int control, std::string_view text);
  void key(int window, int control, int keyCode, int keyChar = 0);
  void chooseRow(int window, int list, int row);
  void chooseTab(int window, int sheet, int tab);  // tab: 1-based place on the sheet
  void doubleClick(int window, int list, int row, int column = 0);
  void rightClick(int window, int list, int row);
  void scroll(int window, int list, int scrollEvent);
  void dragThumb(int window, int list, int position);
  void resize(int window, int width, int height);
  void move(int window, int x, int y);
  // As a window manager does it: the state first, then the new size.
  void maximize(int window, int width, int height);
  void restore(int window, int width, int height);
  void clickHeader(int window, int list, int column);
  void dragColumn(int window, int list, int column, int width);
  void activate(int window);
  void focusOn(int window, int control);
  void closeWindow(int window);
  // Sends raw input without waiting.
  void send(int window, const UserInput& input);

  // --- Dialogs
  // Answers queued for the next message boxes / popups, in order.
  void answerNextMessage(unsigned button);
  void answerNextPopup(int selection);
  void answerNextPopup(std::string_view itemText);  // matched without "&"
  // The oldest dialog waiting for an answer.
  std::optional<MessageBoxShown> pendingMessage() const;
  std::optional<PopupShown> pendingPopup() const;
  void answerMessage(unsigned button);
  void answerPopup(int selection);
  void answerPopup(std::string_view itemText);
  std::vector<MessageBoxShown> messages() const;  // every box shown, in order
  std::vector<PopupShown> popups() const;

  // --- Other effects
  int beeps() const;
  std::string cursor() const;
  std::vector<std::pair<int, std::string>> halts() const;
  std::vector<StandardAction> standardActions() const;
  // The help the user asked for, in order: action, help file and topic.
  std::vector<screen::Standard> helpRequests() const;
  bool programEnded() const;
  int exitCode() const;

 private:
  struct WindowCopy {
    WindowState state;
    std::vector<int> order;
    std::map<int, ControlState> controls;
    std::map<int, std::vector<std::vector<std::string>>> lists;
    int focus = 0;
  };
  struct PendingMessage {
    int request = 0;
    std::size_t index = 0;  // into messages_
  };
  struct PendingPopup {
    int request = 0;
    std::size_t index = 0;
  };
  struct PopupAnswer {
    int selection = 0;
    std::string itemText;
  };

  void fail(const std::string& what) const;
  // Before every action: a dialog still open was not expected.
  void failOnPendingDialogs();
  void act(int window, const UserInput& input);
  bool hasWindow(int window) const;
  static int selectionFor(const std::vector<MenuEntry>& entries, const PopupAnswer& answer);

  void onMessage(const screen::MessageRequest& request);
  void onPopup(const screen::PopupRequest& request);

  mutable std::mutex mutex_;
  std::function<void(const std::string&)> reporter_;
  HaltHandler previousHalt_;
  std::map<int, WindowCopy> windows_;
  std::vector<MessageBoxShown> messages_;
  std::vector<PopupShown> popups_;
  std::deque<PendingMessage> pendingMessages_;
  std::deque<PendingPopup> pendingPopups_;
  std::deque<unsigned> messageAnswers_;
  std::deque<PopupAnswer> popupAnswers_;
  std::vector<std::pair<int, std::string>> halts_;
  std::vector<StandardAction> standardActions_;
  std::vector<screen::Standard> helpRequests_;
  int beeps_ = 0;
  std::string cursor_;
  bool unattended_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace rt
