#pragma once
// An open window of the window model: its controls by number with their
// properties and bound variables, its event queue, its place in its thread's
// stack of windows. A procedure owns its Window; opening it makes it the top
// window of the calling thread (the lower ones take no input until it
// closes), closing it or destroying the object takes it off the screen.
// Everything here runs on 4GL threads under the runtime lock; a window of
// another thread may be read and changed too (the lock keeps that safe).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/value.h"
#include "runtime/ui/event.h"
#include "runtime/ui/screen.h"
#include "runtime/ui/window_definition.h"

namespace rt {

class Queue;

// A property number with an optional index (an alert slot, a list column).
struct PropertyId {
  PropertyId(int number) : number(number) {}  // NOLINT: plain numbers read naturally
  PropertyId(int number, int index) : number(number), index(index) {}
  int number = 0;
  int index = 0;
};

class Window {
 public:
  explicit Window(WindowDefinition definition);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // OPEN: on the calling thread; queues OpenWindow (515) and a first
  // Resized (561). Opening an open window does nothing.
  void open();
  // CLOSE: the window leaves its thread's stack; the one below takes input
  // again. Closing a closed window does nothing.
  void close();
  bool isOpen() const;
  int id() const;       // unique while the process runs; 0 before the first open
  int thread() const;
  WindowKind kind() const;
  const WindowDefinition& definition() const;

  // Properties by number; control 0 is the window itself. A control this
  // window lacks is looked up among the application frame's menu bar and
  // toolbar, which every window of the program shares. Unknown controls
  // read as the integer 0 and ignore writes.
  Value get(int control, PropertyId property) const;
  void set(int control, PropertyId property, const Value& value);

  bool has(int control) const;
  // The client-area controls in order, then the menu bar and toolbar.
  std::vector<int> controls() const;
  // Creates a control at run time (number 0: the next free number, which is
  // returned). Created controls show at once unless FlagHidden is given.
  int create(ControlDefinition definition, ControlPlace place = ControlPlace::Body);
  void destroy(int control);

  // Ranges: first to last inclusive (last 0: first alone).
  void hide(int first, int last = 0);
  void unhide(int first, int last = 0);
  void enable(int first, int last = 0);
  void disable(int first, int last = 0);

  Rect position(int control) const;            // control 0: the window
  // Control 0: the window's size is kept within its minimum and maximum and
  // its place on the screens; a new size queues Resized (561).
  void setPosition(int control, const Rect& rect);
  // Where and how large the window is when not maximised, and whether it is
  // maximised; both still answer after the window has closed, so that a
  // procedure can remember them as it ends.
  Rect normalPosition() const;
  bool maximized() const;

  // SELECT: gives the control the focus (switching to its tab). Control 0
  // runs the select-everything check: every enabled entry must hold a value
  // that fits its picture (and is not blank when required); each passing
  // entry is stored into its variable; when all pass, Completed (549) is
  // posted, otherwise the first failing entry is selected.
  void select(int control = 0);
  // DISPLAY: bound variables to controls; list boxes take a snapshot of
  // their queues. Control 0: every control.
  void display(int control = 0);
  // UPDATE: entries' texts into their bound variables. Control 0: all.
  void update(int control = 0);

  void bind(int control, const AnyRef& use);
  void setQueue(int control, Queue* queue);

  // POST to this window (from any 4GL thread).
  void post(int event, int control = 0);

  // REGISTER: the handler runs on this window's thread when the event (for
  // the control, or for any control when 0) is handed out, before the accept
  // loop sees it. Returns an id for unregisterHandler.
  int registerHandler(int event, std::function<void()> handler, int control = 0);
  void unregisterHandler(int id);

  // The model's inside, for the runtime's own sources.
  struct State;
  State& internals() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// The window with this id while it is open, else nullptr.
Window* findWindow(int id);
// The calling thread's top window, else nullptr.
Window* topWindow();

// System-wide properties (rt::prop::TargetWindow, ActiveThread, DeferMoves).
Value systemProperty(PropertyId property);
void setSystemProperty(PropertyId property, const Value& value);

}  // namespace rt
