/*
 * Carries user input from the screen to the window model. The screen calls sendInput, which queues
 * the input in the inbox of the window's own thread under the mailbox lock; that thread's
 * processInbox takes the items one at a time and hands each to applyInput. Activation, moving,
 * maximizing and resizing change the window model even while the window is blocked; every other
 * kind needs an unblocked window and a usable control. Handled input updates the control's state,
 * sends it to the screen and queues an event marked as the user's for the program. Keys go through
 * pressKeyIn, which chooses between alert keys, F1 help, list navigation, type-ahead, Enter and
 * Esc.
 */
#include "runtime/ui/input.h"

#include <algorithm>
#include <optional>

#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/help.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {

// Holds the mailbox lock while queueing, and the final true marks the event as coming from the
// user.
void userEvent(Window::State& s, int number, int control, int code = 0, int character = 0) {
  MailboxLock lock;
  detail::queueLocked(s, Event{number, control, code, character, true});
}

// Only the values of the alert maps are compared with the key code, never their keys. The control
// may be null, and then only the window's own alerts count.
bool alerted(const Window::State& s, const Control* c, int code) {
  auto has = [code](const std::map<int, int>& alerts) {
    return std::any_of(alerts.begin(), alerts.end(), [code](const auto& slot) { return slot.second == code; });
  };
  return has(s.alerts) || (c && has(c->state.alerts));
}

// A control the user can act on: shown and enabled.
Control* usable(Window::State& s, int number) {
  // Null for an unknown number, a disabled control or a hidden one, so callers drop input aimed at
  // such controls.
  Control* c = s.find(number);
  if (!c || c->state.disabled || !detail::shown(s, *c)) return nullptr;
  return c;
}

// The first match in the order of s.controls wins. Null when there is none, and then Enter can
// only accept a focused list.
Control* defaultButton(Window::State& s) {
  for (auto& c : s.controls)
    if (c->state.type == ControlType::Button && c->state.isDefault && !c->state.disabled &&
        detail::shown(s, *c))
      return c.get();
  return nullptr;
}

// Home and Ctrl+Home both give ScrollTop, and End and Ctrl+End both give ScrollBottom. Any other
// code gives nullopt, so the caller goes on to type-ahead and Enter.
std::optional<int> listMoveFor(int code) {
  switch (code) {
    case key::Up: return event::ScrollUp;
    case key::Down: return event::ScrollDown;
    case key::PgUp: return event::PageUp;
    case key::PgDn: return event::PageDown;
    case key::Home:
    case key::Ctrl + key::Home: return event::ScrollTop;
    case key::End:
    case key::Ctrl + key::End: return event::ScrollBottom;
    default: return std::nullopt;
  }
}

// Nothing happens when the window is already active. Otherwise the window goes to the end of the
// activation list, the previous window gets LoseFocus and this one gets GainFocus.
void activate(Window& window) {
  auto& shared = model::shared();
  int id = window.id();
  int previous = model::activeWindow();
  if (previous == id) return;
  // The frame stays behind its child windows: its toolbar and menu act for
  // whichever of them is active.
  if (window.kind() == WindowKind::Frame && shared.activation.size() > 1) return;
  auto& activation = shared.activation;
  // Removes any earlier place first, so an id appears only once in the list.
  activation.erase(std::remove(activation.begin(), activation.end(), id), activation.end());
  activation.push_back(id);
  // 0 means no window was active, so there is nobody to send LoseFocus to.
  if (previous != 0) postToWindow(previous, event::LoseFocus);
  postToWindow(id, event::GainFocus);
}

void pressKeyIn(Window& window, Window::State& s, const UserInput& in) {
  // A key without a control goes to the focused control. When both are 0, the key is handled at
  // window level with c null.
  int number = in.control != 0 ? in.control : s.focus;
  Control* c = number != 0 ? usable(s, number) : nullptr;
  // A named control that is disabled or hidden swallows the key completely.
  if (number != 0 && !c) return;
  if (c && c->state.place == ControlPlace::Body && s.focus != number) detail::focusControl(window, number);
  // A row above 0 records the cell the key happened in, so the program can ask where it was.
  if (c && c->state.type == ControlType::List && in.row > 0) {
    c->mouseRow = in.row;
    c->mouseColumn = in.column;
  }
  int code = in.keyCode;
  // Checked first, so a key the program has made an alert key beats help, list moves, Enter and
  // Esc.
  if (alerted(s, c, code)) {
    userEvent(s, event::AlertKey, number, code, in.keyChar);
    return;
  }
  // The help key, unless the program has taken it for itself.
  if (code == key::F1) {
    model::emit(detail::helpRequest(window, StandardAction::Help));
    return;
  }
  if (c && c->state.type == ControlType::List) {
    if (auto move = listMoveFor(code)) {
      userEvent(s, *move, number, code);
      return;
    }
    // Type-ahead: a list has no text of its own, so characters go to the
    // program as alert keys (the browse hands them to its locator).
    bool plain = (code & (key::Ctrl | key::Alt)) == 0;
    // Codes without Ctrl or Alt and with a character of 32 or more count as typed. Lower
    // characters, such as the one for Enter, fall through to the Enter and Esc handling.
    if (plain && in.keyChar >= 32) {
      userEvent(s, event::AlertKey, number, code, in.keyChar);
      return;
    }
  }
  // A default button wins even when a list has focus. With no default button only a focused list
  // is accepted, and otherwise Enter does nothing.
  if (code == key::Enter) {
    if (Control* button = defaultButton(s)) {
      userEvent(s, event::Accepted, button->state.number, code);
    } else if (c && c->state.type == ControlType::List) {
      userEvent(s, event::Accepted, number, code);
    }
  } else if (code == key::Esc) {
    // Control 0 makes this the same close request as Kind::Close.
    userEvent(s, event::CloseWindow, 0, code);
  }
}

}  // namespace

void applyInput(Window& window, const UserInput& in) {
  Window::State& s = window.internals();
  // Input for a window that is no longer open is dropped.
  if (!s.open) return;
  using Kind = UserInput::Kind;
  switch (in.kind) {
    case Kind::Activate:
      activate(window);
      return;
    case Kind::Move:
      // Where the user put it; the screen shows it there already.
      s.window.position.x = in.x;
      s.window.position.y = in.y;
      // normal is the place a restore returns to, so it only follows moves made while the window
      // is not maximized.
      if (!s.window.maximized) {
        s.normal.x = in.x;
        s.normal.y = in.y;
      }
      return;
    case Kind::Maximize:
      // A repeated report of the same state does nothing and queues no event.
      if (s.window.maximized == in.maximized) return;
      s.window.maximized = in.maximized;
      // Example: normal is (10,10,400,300) and the maximized position is (0,0,1024,768). On
      // restore the position differs, so it is reset to normal, sent, and both Restored and
      // Resized are queued.
      if (!in.maximized && !(s.window.position == s.normal)) {
        // Restored: back to its normal place and size, whatever the screen
        // reports on the way.
        s.window.position = s.normal;
        detail::sendWindow(s);
        userEvent(s, event::Restored, 0);
        userEvent(s, event::Resized, 0);
        return;
      }
      detail::sendWindow(s);
      userEvent(s, in.maximized ? event::Maximized : event::Restored, 0);
      return;
    case Kind::Resize: {
      const Rect before = s.window.position;
      // placeWindow may change the size to keep it in bounds. The position it chose is then
      // overwritten with the old one.
      detail::placeWindow(s, Rect{before.x, before.y, in.width, in.height});
      // The user's place stands: only the size is the model's to keep in bounds.
      s.window.position.x = before.x;
      s.window.position.y = before.y;
      if (!s.window.maximized) {
        s.normal.x = before.x;
        s.normal.y = before.y;
      }
      const Rect& r = s.window.position;
      // When the bounded size equals the old size (for example a request clamped back to it),
      // nothing is sent and no event is queued.
      if (r.width == before.width && r.height == before.height) return;
      detail::sendWindow(s);
      userEvent(s, event::Resized, 0);
      return;
    }
    default:
      break;
  }
  // Everything else needs the window to take input.
  if (s.window.blocked) return;
  switch (in.kind) {
    case Kind::Close:
      userEvent(s, event::CloseWindow, 0);
      break;
    case Kind::Focus:
      // A focus request for an unusable control is ignored without an event.
      if (usable(s, in.control)) detail::focusControl(window, in.control);
      break;
    case Kind::Press: {
      Control* c = usable(s, in.control);
      if (!c) break;
      // The toggle happens before the event, so the program reads the new value, and a bound
      // variable gets 1 or 0.
      if (c->state.type == ControlType::Check) {
        c->state.checked = !c->state.checked;
        if (c->use.bound()) c->use.set(c->state.checked ? 1 : 0);
        detail::sendControl(s, *c);
      }
      // Tabs never take focus; other body controls do before the event.
      if (c->state.place == ControlPlace::Body && c->state.type != ControlType::Tab)
        detail::focusControl(window, in.control);
      // Each press reports Accepted with the left mouse code, whatever the control type.
      userEvent(s, event::Accepted, in.control, key::MouseLeft);
      break;
    }
    case Kind::Text: {
      Control* c = usable(s, in.control);
      if (!c || c->state.readOnly) break;
      ControlType type = c->state.type;
      // Only these four types take typed text; input for any other type is ignored.
      if (type != ControlType::Entry && type != ControlType::Spin && type != ControlType::Combo &&
          type != ControlType::Text)
        break;
      if (s.focus != in.control) detail::focusControl(window, in.control);
      // When storeText refuses the text, it is still kept as screenText so the screen goes on
      // showing what was typed, and Rejected tells the program.
      if (detail::storeText(*c, in.text)) {
        detail::sendControl(s, *c);
        userEvent(s, event::Accepted, in.control);
      } else {
        c->state.screenText = in.text;
        detail::sendControl(s, *c);
        userEvent(s, event::Rejected, in.control);
      }
      break;
    }
    case Kind::Choose: {
      Control* c = usable(s, in.control);
      // Rows are 1-based. Only lists and sheets accept a choice, and for a sheet the row is the
      // tab's place.
      if (!c || in.row < 1) break;
      if (c->state.type == ControlType::List) {
        if (s.focus != in.control) detail::focusControl(window, in.control);
        c->mouseRow = in.row;
        c->mouseColumn = in.column;
      } else if (c->state.type != ControlType::Sheet) {
        break;
      }
      c->state.selected = in.row;
      detail::sendControl(s, *c);
      detail::placeCellEditors(s, *c);
      // Whether a control is shown depends on the selected tab, so a new tab makes the model
      // decide visibility again.
      if (c->state.type == ControlType::Sheet) detail::redecide(s);
      userEvent(s, event::NewSelection, in.control, key::MouseLeft);
      break;
    }
    case Kind::Scroll: {
      Control* c = usable(s, in.control);
      if (!c || c->state.type != ControlType::List) break;
      // Only the event numbers from ScrollUp through Locate are passed on; any other number is
      // ignored.
      if (in.scrollEvent < event::ScrollUp || in.scrollEvent > event::Locate) break;
      userEvent(s, in.scrollEvent, in.control);
      break;
    }
    case Kind::Thumb: {
      Control* c = usable(s, in.control);
      if (!c || c->state.type != ControlType::List) break;
      // The thumb is kept within 0..100, so 150 becomes 100 and -5 becomes 0.
      c->state.thumb = std::clamp(in.thumb, 0, 100);
      detail::sendControl(s, *c);
      userEvent(s, event::ScrollDrag, in.control);
      break;
    }
    case Kind::Key:
      pressKeyIn(window, s, in);
      break;
    case Kind::Header: {
      Control* c = usable(s, in.control);
      if (!c || c->state.type != ControlType::List) break;
      // Columns are 1-based, so a list with 3 columns accepts 1 to 3.
      if (in.column < 1 || in.column > static_cast<int>(c->state.columns.size())) break;
      // A mouseRow of 0 marks the header rather than a data row.
      c->mouseRow = 0;
      c->mouseColumn = in.column;
      userEvent(s, event::HeaderPressed, in.control, key::MouseLeft);
      break;
    }
    case Kind::ColumnWidth: {
      Control* c = usable(s, in.control);
      if (!c || c->state.type != ControlType::List) break;
      // A width below 1 is ignored. No event is queued for a width change; the width is only
      // stored.
      if (in.column < 1 || in.column > static_cast<int>(c->state.columns.size()) || in.width < 1) break;
      // The screen shows the new width already; the model keeps it for the program.
      c->state.columns[in.column - 1].width = in.width;
      break;
    }
    default:
      break;
  }
}

// The lock is held only while one item is taken, so applyInput runs unlocked and the screen can
// queue more input meanwhile. Returns when the thread has no box or the box is empty.
void processInbox() {
  int me = currentThreadNumber();
  for (;;) {
    model::InputItem item;
    {
      MailboxLock lock;
      model::ThreadWindows* windows = model::findThreadWindows(me);
      if (!windows || windows->inbox.empty()) return;
      item = std::move(windows->inbox.front());
      windows->inbox.pop_front();
    }
    Window* window = findWindow(item.window);
    // Skips input whose window has closed or does not belong to this thread.
    if (window && window->thread() == me) applyInput(*window, item.input);
  }
}

// Called by the screen: the input waits in the box of the window's thread.
void sendInput(int windowId, const UserInput& input) {
  // Unknown window ids are dropped. Nothing is applied here; the owning thread applies the input
  // later in processInbox.
  MailboxLock lock;
  Window* window = model::lookupWindow(windowId);
  if (!window) return;
  model::threadWindows(window->thread()).inbox.push_back(model::InputItem{windowId, input});
}

// Each factory sets the kind and only the fields that kind reads, and every other field keeps its
// default.
UserInput UserInput::press(int control) {
  UserInput in;
  in.kind = Kind::Press;
  in.control = control;
  return in;
}
UserInput UserInput::key(int control, int keyCode, int keyChar, int row, int column) {
  UserInput in;
  in.kind = Kind::Key;
  in.control = control;
  in.keyCode = keyCode;
  in.keyChar = keyChar;
  in.row = row;
  in.column = column;
  return in;
}
UserInput UserInput::typed(int control, std::string text) {
  UserInput in;
  in.kind = Kind::Text;
  in.control = control;
  in.text = std::move(text);
  return in;
}
UserInput UserInput::choose(int control, int row) {
  UserInput in;
  in.kind = Kind::Choose;
  in.control = control;
  in.row = row;
  return in;
}
UserInput UserInput::scroll(int control, int scrollEvent) {
  UserInput in;
  in.kind = Kind::Scroll;
  in.control = control;
  in.scrollEvent = scrollEvent;
  return in;
}
UserInput UserInput::thumbTo(int control, int position) {
  UserInput in;
  in.kind = Kind::Thumb;
  in.control = control;
  in.thumb = position;
  return in;
}
// Resize, move, maximize, activate and close name no control; the window comes from sendInput.
UserInput UserInput::resize(int width, int height) {
  UserInput in;
  in.kind = Kind::Resize;
  in.width = width;
  in.height = height;
  return in;
}
UserInput UserInput::move(int x, int y) {
  UserInput in;
  in.kind = Kind::Move;
  in.x = x;
  in.y = y;
  return in;
}
UserInput UserInput::maximize(bool maximized) {
  UserInput in;
  in.kind = Kind::Maximize;
  in.maximized = maximized;
  return in;
}
UserInput UserInput::header(int control, int column) {
  UserInput in;
  in.kind = Kind::Header;
  in.control = control;
  in.column = column;
  return in;
}
UserInput UserInput::columnWidth(int control, int column, int width) {
  UserInput in;
  in.kind = Kind::ColumnWidth;
  in.control = control;
  in.column = column;
  in.width = width;
  return in;
}
UserInput UserInput::activate() {
  UserInput in;
  in.kind = Kind::Activate;
  return in;
}
UserInput UserInput::focus(int control) {
  UserInput in;
  in.kind = Kind::Focus;
  in.control = control;
  return in;
}
UserInput UserInput::close() {
  UserInput in;
  in.kind = Kind::Close;
  return in;
}

}  // namespace rt
