#pragma once
// The inside of an open window, for the runtime's own sources: its controls
// with their bindings and the last list snapshots, its focus, its event
// queue (mailbox lock) and its registered handlers.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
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
  // Where and how large the window is when not maximised; kept after it
  // closes, so that its place can be remembered.
  Rect normal;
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

// A list's measures in dialog units: rows, the header, the frame (both sides).
inline constexpr int kListRowHeight = 9;
inline constexpr int kListHeaderHeight = 10;
inline constexpr int kListBorder = 2;

Window::State& stateOf(Window& window);
const Window::State& stateOf(const Window& window);

// The control `number` as the window sees it: its own, or else one of the
// application frame's menu bar and toolbar. owner receives the window that
// holds it.
Control* resolve(Window& window, int number, Window** owner = nullptr);

void sendWindow(Window::State& state);
// The window's place and size as the user or program leaves it: the size
// within its minimum and maximum, the place on the screens (a child window
// inside its frame), remembered as its normal place unless maximised.
void placeWindow(Window::State& state, Rect rect);
// Sends the control with what the model decides for it now.
void sendControl(const Window::State& state, Control& control);
// Takes what the model decides for the control (shown, alerted keys) into
// its state; true when that changed.
bool decide(const Window::State& state, Control& control);
// Decides again for every control of the window and sends those that
// changed: after a change that reaches beyond one control (a tab chosen, a
// container hidden, a window-wide alert key).
void redecide(Window::State& state);

// Whether the control is shown now: not hidden, on the selected tab, inside
// shown containers.
bool shown(const Window::State& state, const Control& control);
// A list's rows that fit its height.
int rowsShown(const Control& control);

// A control as its definition describes it, before the window shows it.
std::unique_ptr<Control> makeControl(const ControlDefinition& definition, ControlPlace place);
void preparePictures(Control& control, const std::string& picture);
// A value as a control shows it: through the picture, without padding.
std::string shownText(const std::optional<Picture>& picture, const Value& value);
// One queue entry as a list row: one text per column.
std::vector<std::string> listRow(const Control& list, std::span<const std::byte> entry);
// The list's queue as rows, as it is now.
std::vector<std::vector<std::string>> snapshotRows(const Control& list);
// Takes the bound variable's value into what the control shows; true when
// that changed.
bool takeVariable(Control& control);
// The tabs of a sheet in order; a sheet's Selected is the place of one of them.
std::vector<int> tabsOf(const Window::State& state, int sheet);
bool isEntryLike(ControlType type);

// Stores a typed text into an entry's variable through its picture. False
// when it does not fit (the caller then posts Rejected), or when a value is
// required and the text is blank.
bool storeText(Control& control, const std::string& text, bool requireValue = false);
void displayControl(Window::State& state, Control& control);

// Controls laid over a list's cells (the list's Edit property by column):
// the cell of a column in a row, in dialog units; the editors placed over
// the selected row's cells (hidden while that row is not shown); one
// column's editor set (0 removes it, hiding the control); a destroyed
// control forgotten by every list.
Rect cellRect(const Control& list, int column, int row);
void placeCellEditors(Window::State& state, Control& list);
void setCellEditor(Window::State& state, Control& list, int column, int editor);
void forgetCellEditor(Window::State& state, int editor);

// Gives a control the focus: switches tabs as needed and queues Selected.
void focusControl(Window& window, int number);

// Queues an event with the mailbox lock already held.
void queueLocked(Window::State& state, const Event& event);

}  // namespace detail
}  // namespace rt
