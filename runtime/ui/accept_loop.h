#pragma once
// ACCEPT: the event loop of one window. next() hands out the next event of
// that window only (events for the thread's other windows stay queued).
// Before it waits for the next event it performs the default action of the
// one before - CloseWindow closes the window, a standard menu item does its
// job - unless the program consumed that event or ended the loop.
//
// The thread's current event (rt::currentEvent) is the one the innermost
// running loop handed out last: a loop nested in a handler (a form called
// from a browse) has its own, and once that loop object is gone the outer
// loop's event is current again.
//
//   rt::AcceptLoop loop(window);
//   while (loop.next()) {
//     switch (handle(loop.event())) { case 3: loop.end(); break; case 5: loop.consume(); break; }
//   }
#include "runtime/ui/event.h"

namespace rt {

class Window;

class AcceptLoop {
 public:
  explicit AcceptLoop(Window& window);
  ~AcceptLoop();
  AcceptLoop(const AcceptLoop&) = delete;
  AcceptLoop& operator=(const AcceptLoop&) = delete;

  // False once the loop has ended: end() was called, the window closed, or
  // the program is ending.
  bool next();
  const Event& event() const { return event_; }
  // CYCLE: no default action for the current event.
  void consume() { consumed_ = true; }
  // BREAK: the loop ends; the window stays open.
  void end() { ended_ = true; }

 private:
  Window& window_;
  Event event_;
  Event outerEvent_;  // the thread's current event when this loop began
  bool started_ = false;
  bool consumed_ = false;
  bool ended_ = false;
};

}  // namespace rt
