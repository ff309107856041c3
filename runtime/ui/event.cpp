/*
 * Keeps each thread's view of events in a thread-local record: the current event, the key code and
 * the key character. The reader functions return fields of that record. focusedControl and
 * pressKey work on the calling thread's top window. pressKey puts a key into the thread's inbox
 * addressed to that window, while the post functions queue an event directly on a window under the
 * mailbox lock.
 */
#include "runtime/ui/event.h"

#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/thread_events.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {
thread_local ThreadEvents events;
}

ThreadEvents& threadEvents() { return events; }

const Event& currentEvent() { return events.current; }
int eventNumber() { return events.current.number; }
int eventControl() { return events.current.control; }
// For any other event these return 0, so a handler can test them without checking the event
// number.
int acceptedControl() { return events.current.number == event::Accepted ? events.current.control : 0; }
int selectedControl() { return events.current.number == event::Selected ? events.current.control : 0; }

int focusedControl() {
  Window* top = topWindow();
  return top ? top->internals().focus : 0;
}

int keyCode() { return events.keyCode; }
int keyChar() { return events.keyChar; }
// Clearing the code also clears the character; a nonzero code leaves the character as it was.
void setKeyCode(int code) {
  events.keyCode = code;
  if (code == 0) events.keyChar = 0;
}

void pressKey(int code, int character) {
  Window* top = topWindow();
  if (!top) return;
  MailboxLock lock;
  model::threadWindows(currentThreadNumber())
      .inbox.push_back(model::InputItem{top->id(), UserInput::key(0, code, character)});
}

void postToWindow(int windowId, int number, int control) {
  MailboxLock lock;
  if (Window* window = model::lookupWindow(windowId))
    detail::queueLocked(window->internals(), Event{number, control});
}

// An unknown thread, or one with no windows, gets nothing.
void postToThread(int thread, int number, int control) {
  if (thread == 0) thread = currentThreadNumber();
  MailboxLock lock;
  model::ThreadWindows* windows = model::findThreadWindows(thread);
  if (!windows || windows->stack.empty()) return;
  detail::queueLocked(windows->stack.back()->internals(), Event{number, control});
}

}  // namespace rt
