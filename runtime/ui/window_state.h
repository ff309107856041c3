#pragma once
// The inside of an open window, for the runtime's own sources: its controls
// with their bindings and the last list snapshots, its focus, its event
// queue (mailbox lock) and its registered handlers.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/core/picture.h"
#include "runtime/ui/window.h"

namespace rt {

struct Control {
  ControlState state;
  AnyRef use;
  Queue* from = nullptr;
  std::optional<Picture> picture;                    // entries and strings
  std::vector<std::optional<Picture>> columnPictures;  // lists
  std::vector<std::vector<std::string>> rows;        // the last list snapshot sent
  bool rowsSent = false;
  int mouseRow = 0;
  int mouseColumn = 0;
};

struct EventHandler {
  int id = 0;
  int event = 0;
  int control = 0;
  std::function<void()> handler;
};

struct Window::State {
  WindowDefinition definition;
  WindowState window;
  bool open = false;
  std::vector<std::unique_ptr<Control>> controls;  // body, then menu bar, then toolbar
  std::map<int, int> alerts;                       // window-wide alert keys: slot -> key
  int focus = 0;
  int acceptAll = 0;
  std::deque<Event> queue;                         // mailbox lock
  std::vector<EventHandler> handlers;
  int nextHandler = 1;

  Control* find(int number);
  const Control* find(int number) const;
};

namespace detail {

Window::State& stateOf(Window& window);
const Window::State& stateOf(const Window& window);

// The control `number` as the window sees it: its own, or else one of the
// application frame's menu bar and toolbar. owner receives the window that
// holds it.
Control* resolve(Window& window, int number, Window** owner = nullptr);

void sendWindow(Window::State& state);
void sendControl(const Window::State& state, const Control& control);

// Whether the control is shown now: not hidden, on the selected tab, inside
// shown containers.
bool shown(const Window::State& state, const Control& control);
int rowsShown(const Control& control);

// Stores a typed text into an entry's variable through its picture. False
// when it does not fit (the caller then posts Rejected), or when a value is
// required and the text is blank.
bool storeText(Control& control, const std::string& text, bool requireValue = false);
void displayControl(Window::State& state, Control& control);

// Gives a control the focus: switches tabs as needed and queues Selected.
void focusControl(Window& window, int number);

// Queues an event with the mailbox lock already held.
void queueLocked(Window::State& state, const Event& event);

}  // namespace detail
}  // namespace rt
