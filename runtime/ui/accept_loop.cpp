/*
 * Runs one window's event loop on its thread. AcceptLoop::next waits for the next queued event,
 * makes it the thread's current event and runs the matching handlers. On the following call it
 * applies the default action if the caller left the event unconsumed. Default actions close
 * windows and forward standard control actions. For the application frame, a default close first
 * asks every other thread to close down and waits until each has closed or refused. The shared
 * per-thread window records are read and changed under MailboxLock.
 */
#include "runtime/ui/accept_loop.h"

#include <vector>

#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/help.h"
#include "runtime/ui/input.h"
#include "runtime/ui/model.h"
#include "runtime/ui/thread_events.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {

// The application frame closes last: first every other thread is asked to
// close its windows (CloseDown, top window first). If one of them keeps a
// window open - the user chose to go on editing - the frame stays open too.
void closeFrame(Window& frame) {
  int me = currentThreadNumber();
  std::vector<int> others;
  {
    // The flags are set and the CloseDown events queued under one lock, so each thread sees
    // closingDown set when its event arrives.
    MailboxLock lock;
    for (auto& [thread, windows] : model::allThreadWindows()) {
      if (thread == me || windows.stack.empty()) continue;
      windows.closingDown = true;
      windows.refused = false;
      detail::queueLocked(windows.stack.back()->internals(), Event{event::CloseDown, 0});
      others.push_back(thread);
    }
  }
  if (!others.empty()) {
    // Stops waiting when the program ends or when each asked thread has an empty window stack, has
    // refused, or no longer has a record.
    waitUntil([&others] {
      if (model::programEnding()) return true;
      for (int thread : others) {
        model::ThreadWindows* windows = model::findThreadWindows(thread);
        if (windows && !windows->stack.empty() && !windows->refused) return false;
      }
      return true;
    });
    bool refused = false;
    {
      MailboxLock lock;
      for (int thread : others) {
        model::ThreadWindows* windows = model::findThreadWindows(thread);
        if (!windows) continue;
        refused = refused || windows->refused;
        // Both flags are reset on every asked thread, so a later close down starts fresh.
        windows->refused = false;
        windows->closingDown = false;
      }
    }
    // A single refusal keeps the frame open.
    if (refused) return;
  }
  frame.close();
}

void closeByDefault(Window& window) {
  if (window.kind() == WindowKind::Frame)
    closeFrame(window);
  else
    window.close();
}

void defaultAction(Window& window, const Event& e) {
  switch (e.number) {
    case event::CloseWindow:
    case event::CloseDown:
      closeByDefault(window);
      break;
    case event::Accepted: {
      Window* owner = nullptr;
      Control* c = detail::resolve(window, e.control, &owner);
      // Only a control with a standard action has a default. Close posts CloseWindow rather than
      // closing the window directly.
      if (!c || c->state.standard == StandardAction::None) break;
      if (c->state.standard == StandardAction::Close)
        window.post(event::CloseWindow);
      else if (isHelpAction(c->state.standard))
        model::emit(detail::helpRequest(window, c->state.standard));
      else
        model::emit(screen::Standard{window.id(), c->state.standard, {}, {}});
      break;
    }
    default:
      break;
  }
}

// Reached when the caller consumed a CloseDown and the window is still open. Setting refused lets
// the waiting closeFrame on another thread keep the frame open.
void noteRefusedCloseDown() {
  MailboxLock lock;
  model::ThreadWindows* windows = model::findThreadWindows(currentThreadNumber());
  if (windows && windows->closingDown) {
    windows->refused = true;
    windows->closingDown = false;
  }
}

}  // namespace

// Saves the thread's current event, so a nested loop restores its outer loop's event when it is
// destroyed.
AcceptLoop::AcceptLoop(Window& window) : window_(window), outerEvent_(threadEvents().current) {}

AcceptLoop::~AcceptLoop() { threadEvents().current = outerEvent_; }

bool AcceptLoop::next() {
  // The previous event's default action runs only now, which lets the caller mark the event
  // consumed between calls.
  if (started_ && !ended_) {
    if (!consumed_)
      defaultAction(window_, event_);
    else if (event_.number == event::CloseDown && window_.isOpen())
      noteRefusedCloseDown();
  }
  started_ = true;
  consumed_ = false;
  if (ended_) return false;
  Window::State& s = window_.internals();
  int me = currentThreadNumber();
  for (;;) {
    // The open state is checked both before and after processInbox, and the loop ends as soon as
    // the window is closed.
    if (!s.open) return false;
    {
      MailboxLock lock;
      if (model::programEnding()) return false;
    }
    processInbox();
    if (!s.open) return false;
    bool got = false;
    {
      MailboxLock lock;
      if (!s.queue.empty()) {
        event_ = s.queue.front();
        s.queue.pop_front();
        got = true;
      }
    }
    if (got) break;
    // Another thread may close this window while its loop waits.
    waitUntil([&s, me] {
      if (model::programEnding() || !s.open || !s.queue.empty()) return true;
      model::ThreadWindows* windows = model::findThreadWindows(me);
      return windows && !windows->inbox.empty();
    });
  }
  ThreadEvents& state = threadEvents();
  state.current = event_;
  // Key code and character change only for user events, so a posted event leaves the last
  // keystroke in place.
  if (event_.fromUser) {
    state.keyCode = event_.keyCode;
    state.keyChar = event_.keyChar;
  }
  // Handlers may unregister themselves: run over a copy.
  std::vector<EventHandler> handlers = s.handlers;
  for (const auto& h : handlers) {
    // A handler registered for control 0 matches the event whatever control it came from.
    if (h.event == event_.number && (h.control == 0 || h.control == event_.control)) h.handler();
  }
  return true;
}

}  // namespace rt
