#pragma once
// Events and the calling thread's view of them: the event an accept loop
// handed out last, the runtime key code and character, and posting events
// to windows of this or another thread.
namespace rt {

struct Event {
  int number = 0;      // rt::event::...
  int control = 0;     // 0 for window events
  int keyCode = 0;     // the key or mouse action behind a user event
  int keyChar = 0;
  bool fromUser = false;
};

// The event the calling thread's innermost accept loop handed out last.
const Event& currentEvent();
int eventNumber();
int eventControl();      // FIELD: the control the event concerns, 0 for window events
int acceptedControl();   // the control when the event is Accepted, else 0
int selectedControl();   // the control when the event is Selected, else 0
int focusedControl();    // the focused control of the calling thread's top window

// The runtime key code: set by each user event (a key, a click); kept by
// posted events; cleared by the program with setKeyCode(0).
int keyCode();
int keyChar();
void setKeyCode(int code);

// As if the user pressed the key in the focused control of the calling
// thread's top window; handled when that window next waits for an event.
void pressKey(int keyCode, int keyChar = 0);

// POST. To a window by its id, or to the top window of a thread (the calling
// thread when thread is 0). Events for a window that has closed are dropped.
void postToWindow(int windowId, int event, int control = 0);
void postToThread(int thread, int event, int control = 0);

}  // namespace rt
