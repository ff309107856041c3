/*
 * Keeps a window's model state, held in the State owned through state_, and its life on its
 * thread's stack of windows. open rebuilds that state from the definition and builds the controls
 * with their values. Under the MailboxLock it then pushes the window onto its thread's stack,
 * registers its id and queues its first events. After the lock it blocks the window below, sends
 * the screen messages and makes itself the active window. close undoes these steps in the same two
 * phases, then unblocks the new top and passes focus on. The other members change control state
 * and mostly reach the screen only while the window is open, and findWindow and topWindow read the
 * shared registry under the same lock.
 */
#include "runtime/ui/window.h"

#include <algorithm>
#include <utility>

#include "runtime/core/queue.h"
#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window_state.h"

namespace rt {

Window::Window(WindowDefinition definition) : state_(std::make_unique<State>()) {
  state_->definition = std::move(definition);
}

// Destroying an open Window closes it first, so it still leaves its thread's stack and the
// registry, and the window below it is unblocked.
Window::~Window() { close(); }

bool Window::isOpen() const { return state_->open; }
int Window::id() const { return state_->window.id; }
int Window::thread() const { return state_->window.thread; }
WindowKind Window::kind() const { return state_->definition.kind; }
const WindowDefinition& Window::definition() const { return state_->definition; }

void Window::open() {
  State& s = *state_;
  if (s.open) return;
  model::installThreadEndHook();
  const WindowDefinition& d = s.definition;
  // Each open starts over: the window state is reset and a new id is taken, so a reopened window
  // never keeps its old id, controls, alerts or handlers.
  s.window = WindowState{};
  s.window.id = model::newWindowId();
  s.window.thread = currentThreadNumber();
  s.window.kind = d.kind;
  s.window.label = d.label;
  s.window.title = d.title;
  s.window.position = d.position;
  // The definition's place is recorded as the window's normal place; normalPosition keeps
  // returning it after close.
  s.normal = d.position;
  s.window.font = d.font;
  s.window.flags = d.flags;
  s.window.icon = d.icon;
  // An MDI child takes whatever frame window id the model holds at the moment it opens.
  if (d.kind == WindowKind::MdiChild) s.window.frame = model::shared().frameWindow;
  s.controls.clear();
  s.alerts.clear();
  s.handlers.clear();
  s.focus = 0;
  s.acceptAll = 0;
  // Controls are kept in this order: body, then menu bar, then toolbar. controls() and the
  // NextField property both walk this order.
  for (const auto& c : d.controls) s.controls.push_back(detail::makeControl(c, ControlPlace::Body));
  for (const auto& c : d.menuBar) s.controls.push_back(detail::makeControl(c, ControlPlace::MenuBar));
  for (const auto& c : d.toolbar) s.controls.push_back(detail::makeControl(c, ControlPlace::Toolbar));
  // The window shows its variables' values and its lists' queues as it opens.
  for (auto& c : s.controls) {
    if (c->state.type == ControlType::List) {
      // rowsSent marks these rows as going out with the opening. setQueue and a Format change
      // clear it again.
      c->rows = detail::snapshotRows(*c);
      c->rowsSent = true;
    } else {
      detail::takeVariable(*c);
    }
  }

  Window* below = nullptr;
  {
    // Pushing, registering and resetting the queue happen under one lock, so another thread's
    // findWindow or post sees all of them or none. OpenWindow is queued ahead of Resized.
    MailboxLock lock;
    model::ThreadWindows& windows = model::threadWindows(s.window.thread);
    if (!windows.stack.empty()) below = windows.stack.back();
    windows.stack.push_back(this);
    model::registerWindow(s.window.id, this);
    s.queue.clear();
    s.open = true;
    s.queue.push_back(Event{event::OpenWindow, 0});
    s.queue.push_back(Event{event::Resized, 0});
  }
  // The frame id is recorded after the lock is released; close clears it only if it still names
  // this window.
  if (d.kind == WindowKind::Frame) model::shared().frameWindow = s.window.id;
  if (below) {
    // The previous top is marked blocked and resent, so it takes no input while this window is on
    // top.
    State& b = *below->state_;
    b.window.blocked = true;
    detail::sendWindow(b);
    // The keyboard is the new window's now; the model keeps where it was in
    // the window below, for when that takes input again.
    model::emit(screen::FocusChanged{b.window.id, 0});
  }
  screen::WindowOpened opened{s.window, {}};
  for (const auto& c : s.controls) {
    // decide runs on each control before its state is copied into WindowOpened, so the message
    // carries the decided state.
    detail::decide(s, *c);
    opened.controls.push_back(c->state);
  }
  model::emit(opened);
  // List rows are emitted only after WindowOpened, so the screen already has each list they fill;
  // empty lists send nothing.
  for (const auto& c : s.controls)
    if (c->state.type == ControlType::List && !c->rows.empty())
      model::emit(screen::ListContents{s.window.id, c->state.number, c->rows});

  // A new window becomes the active one.
  auto& activation = model::shared().activation;
  // The previous active window is read before this id is pushed. When it is 0, nobody is sent
  // LoseFocus.
  int previous = model::activeWindow();
  activation.push_back(s.window.id);
  if (previous != 0) postToWindow(previous, event::LoseFocus);
}

void Window::close() {
  State& s = *state_;
  if (!s.open) return;
  Window* newTop = nullptr;
  {
    MailboxLock lock;
    model::unregisterWindow(s.window.id);
    if (model::ThreadWindows* windows = model::findThreadWindows(s.window.thread)) {
      auto& stack = windows->stack;
      // The window is removed by pointer, wherever it sits in the stack, not only when it is the
      // top.
      stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
      if (!stack.empty()) {
        newTop = stack.back();
        // A thread asked to close down closes its next window too.
        if (windows->closingDown) newTop->state_->queue.push_back(Event{event::CloseDown, 0});
      } else {
        // With the thread's last window gone, its close-down ends, so windows it opens later are
        // not closed by it.
        windows->closingDown = false;
      }
    }
    // Events still queued for this window are dropped together with its open flag, under the same
    // lock.
    s.open = false;
    s.queue.clear();
  }
  auto& shared = model::shared();
  if (shared.frameWindow == s.window.id) shared.frameWindow = 0;
  // Whether this window was active is read before its id leaves the activation list.
  bool wasActive = model::activeWindow() == s.window.id;
  auto& activation = shared.activation;
  activation.erase(std::remove(activation.begin(), activation.end(), s.window.id), activation.end());
  // Only a new top that was blocked is unblocked and gets its focus back.
  const bool regained = newTop && newTop->state_->window.blocked;
  if (regained) {
    newTop->state_->window.blocked = false;
    detail::sendWindow(*newTop->state_);
  }
  model::emit(screen::WindowClosed{s.window.id});
  // The window that called this one takes the keyboard back where it was
  // (the list that asked for a form, on its selected row).
  if (regained && newTop->state_->focus != 0)
    model::emit(screen::FocusChanged{newTop->state_->window.id, newTop->state_->focus});
  // GainFocus goes to the most recently activated remaining window, and only when the closing
  // window was the active one.
  if (wasActive && !activation.empty()) postToWindow(activation.back(), event::GainFocus);
}

Rect Window::normalPosition() const { return state_->normal; }
bool Window::maximized() const { return state_->window.maximized; }

// has looks in this window alone; get and set can also resolve numbers owned by another window.
bool Window::has(int control) const { return state_->find(control) != nullptr; }

std::vector<int> Window::controls() const {
  std::vector<int> numbers;
  for (const auto& c : state_->controls) numbers.push_back(c->state.number);
  return numbers;
}

int Window::create(ControlDefinition definition, ControlPlace place) {
  State& s = *state_;
  if (!s.open) return 0;
  // Number 0, or a number already taken, becomes one above the highest in use. For example, with
  // controls 3 and 7, the new control gets 8. A closed window creates nothing and returns 0.
  if (definition.number == 0 || s.find(definition.number)) {
    int highest = 0;
    for (const auto& c : s.controls) highest = std::max(highest, c->state.number);
    definition.number = highest + 1;
  }
  auto control = detail::makeControl(definition, place);
  Control& c = *control;
  s.controls.push_back(std::move(control));
  // The bound variable is taken before the control is sent, so it appears holding its value.
  detail::takeVariable(c);
  detail::sendControl(s, c);
  return c.state.number;
}

// Destroy also works on a closed window; only the screen message waits for the window to be open.
// Focus on the destroyed control falls back to 0.
void Window::destroy(int control) {
  State& s = *state_;
  auto it = std::find_if(s.controls.begin(), s.controls.end(),
                         [&](const auto& c) { return c->state.number == control; });
  if (it == s.controls.end()) return;
  s.controls.erase(it);
  detail::forgetCellEditor(s, control);
  if (s.focus == control) s.focus = 0;
  if (s.open) model::emit(screen::ControlDestroyed{s.window.id, control});
}

namespace {
template <typename Change>
void forRange(Window& window, int first, int last, Change change) {
  // If last is 0 or below first, only first is affected. For example, hide(5, 2) hides 5 alone.
  if (last == 0 || last < first) last = first;
  std::vector<Window*> owners;
  for (int n = first; n <= last; ++n) {
    Window* owner = nullptr;
    // resolve may find a number in another window, so the send and the later redecide use the
    // owner's state. Each owner is redecided once, and only controls whose flag really changed are
    // sent.
    if (Control* c = detail::resolve(window, n, &owner)) {
      if (change(*c)) {
        detail::sendControl(detail::stateOf(*owner), *c);
        if (std::find(owners.begin(), owners.end(), owner) == owners.end()) owners.push_back(owner);
      }
    }
  }
  // Hiding a container hides what it holds.
  for (Window* owner : owners) detail::redecide(detail::stateOf(*owner));
}
}  // namespace

void Window::hide(int first, int last) {
  // std::exchange returns the old flag, so hide reports a change only when the control was not
  // already hidden. The other three helpers work the same way for their own flag.
  forRange(*this, first, last, [](Control& c) { return !std::exchange(c.state.hidden, true); });
}
void Window::unhide(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return std::exchange(c.state.hidden, false); });
}
void Window::enable(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return std::exchange(c.state.disabled, false); });
}
void Window::disable(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return !std::exchange(c.state.disabled, true); });
}

Rect Window::position(int control) const {
  // Control 0 answers with the window's rect even after close. An unknown control gives an
  // all-zero Rect.
  if (control == 0) return state_->window.position;
  const Control* c = detail::resolve(const_cast<Window&>(*this), control);
  return c ? c->state.position : Rect{};
}

void Window::setPosition(int control, const Rect& rect) {
  State& s = *state_;
  if (!s.open) return;
  if (control == 0) {
    const Rect before = s.window.position;
    // placeWindow may adjust the rect, and it is the adjusted rect that is sent. Resized is posted
    // only when the final width or height differs, so a plain move posts nothing.
    detail::placeWindow(s, rect);
    detail::sendWindow(s);
    if (before.width != s.window.position.width || before.height != s.window.position.height) post(event::Resized);
    return;
  }
  Window* owner = nullptr;
  Control* c = detail::resolve(*this, control, &owner);
  // An unchanged rect sends nothing. Otherwise the visible row count is recomputed from the new
  // size, and any cell editors are moved with the control.
  if (!c || c->state.position == rect) return;
  c->state.position = rect;
  c->state.rowsShown = detail::rowsShown(*c);
  detail::sendControl(*owner->state_, *c);
  detail::placeCellEditors(*owner->state_, *c);
}

void Window::select(int control) {
  State& s = *state_;
  if (!s.open) return;
  if (control != 0) {
    detail::focusControl(*this, control);
    return;
  }
  // AcceptAll reads 1 only while the check runs.
  s.acceptAll = 1;
  for (auto& c : s.controls) {
    // Only body entries that are enabled and bound are checked. The first failure stops the loop:
    // later entries stay unstored, and Completed is not posted.
    if (c->state.place != ControlPlace::Body || !detail::isEntryLike(c->state.type)) continue;
    if (c->state.disabled || !c->use.bound()) continue;
    if (!detail::storeText(*c, c->state.screenText, true)) {
      s.acceptAll = 0;
      detail::focusControl(*this, c->state.number);
      return;
    }
    detail::sendControl(s, *c);
  }
  s.acceptAll = 0;
  post(event::Completed);
}

void Window::display(int control) {
  State& s = *state_;
  if (!s.open) return;
  if (control != 0) {
    // An unknown control number is ignored.
    if (Control* c = s.find(control)) detail::displayControl(s, *c);
    return;
  }
  for (auto& c : s.controls) detail::displayControl(s, *c);
}

void Window::update(int control) {
  State& s = *state_;
  if (!s.open) return;
  for (auto& c : s.controls) {
    if (control != 0 && c->state.number != control) continue;
    // Unbound controls are skipped. Entries store their screen text, checks store 1 or 0, and
    // other types write nothing.
    if (!c->use.bound()) continue;
    if (detail::isEntryLike(c->state.type)) {
      detail::storeText(*c, c->state.screenText);
    } else if (c->state.type == ControlType::Check) {
      c->use.set(c->state.checked ? 1 : 0);
    }
  }
}

void Window::bind(int control, const AnyRef& use) {
  State& s = *state_;
  Control* c = s.find(control);
  if (!c) return;
  c->use = use;
  // Binding a closed window only records the variable, and open later takes its value.
  if (s.open) detail::displayControl(s, *c);
}

void Window::setQueue(int control, Queue* queue) {
  if (Control* c = state_->find(control)) {
    c->from = queue;
    // setQueue works whether or not the window is open. Clearing rowsSent marks the rows as not
    // yet sent.
    c->rowsSent = false;
  }
}

void Window::post(int event, int control) {
  MailboxLock lock;
  // Posting takes the mailbox lock, because other threads may post to this window.
  detail::queueLocked(*state_, Event{event, control});
}

int Window::registerHandler(int event, std::function<void()> handler, int control) {
  State& s = *state_;
  // nextHandler is never reset, not even by open, so a handler id is not reused within a window.
  int id = s.nextHandler++;
  s.handlers.push_back(EventHandler{id, event, control, std::move(handler)});
  return id;
}

void Window::unregisterHandler(int id) {
  auto& handlers = state_->handlers;
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [id](const EventHandler& h) { return h.id == id; }),
                 handlers.end());
}

// This finds windows registered by open and not yet unregistered by close.
Window* findWindow(int id) {
  MailboxLock lock;
  return model::lookupWindow(id);
}

Window* topWindow() {
  MailboxLock lock;
  model::ThreadWindows* windows = model::findThreadWindows(currentThreadNumber());
  return windows && !windows->stack.empty() ? windows->stack.back() : nullptr;
}

Value systemProperty(PropertyId property) {
  switch (property.number) {
    case prop::TargetWindow: {
      Window* top = topWindow();
      // Each of these properties reads 0 when there is no such window; unknown properties read as
      // an empty Value.
      return top ? top->id() : 0;
    }
    case prop::ActiveThread: {
      int active = model::activeWindow();
      Window* window = active ? findWindow(active) : nullptr;
      return window ? window->thread() : 0;
    }
    case prop::DeferMoves: return model::shared().deferMoves;
    default: return Value();
  }
}

void setSystemProperty(PropertyId property, const Value& value) {
  // Only DeferMoves can be written; writes to other properties are ignored.
  if (property.number == prop::DeferMoves) model::shared().deferMoves = static_cast<int>(value.toInteger());
}

}  // namespace rt
