#pragma once
// The window model's shared bookkeeping, for the runtime's own sources:
// which windows are open (by id), each thread's stack of windows and its box
// of user input, the active window and the application frame. The parts a
// waiting thread's condition reads are guarded by the mailbox lock (marked
// below); the rest only by the runtime lock.
#include <deque>
#include <map>
#include <vector>

#include "runtime/ui/screen.h"

namespace rt {
class Window;
}

namespace rt::model {

struct InputItem {
  int window = 0;
  UserInput input;
};

// The window side of one 4GL thread. Mailbox lock.
struct ThreadWindows {
  std::vector<Window*> stack;     // bottom to top
  std::deque<InputItem> inbox;
  bool closingDown = false;       // the application frame asked it to close its windows
  bool refused = false;           // ... and one of them stayed open
};

// Mailbox lock held by the caller.
ThreadWindows& threadWindows(int thread);
ThreadWindows* findThreadWindows(int thread);
void forgetThread(int thread);
std::map<int, ThreadWindows>& allThreadWindows();
Window* lookupWindow(int id);
void registerWindow(int id, Window* window);
void unregisterWindow(int id);
bool& programEnding();          // every loop ends and every dialog returns at once

// Runtime lock held by the caller.
struct Shared {
  int frameWindow = 0;            // the open application frame's id
  std::vector<int> activation;    // open windows, the active one last
  int deferMoves = 0;
};
Shared& shared();
int newWindowId();
int activeWindow();

// Sends a message to the installed screen, if any.
void emit(const ScreenMessage& message);

// Makes sure the window layer cleans up after each 4GL thread.
void installThreadEndHook();

}  // namespace rt::model
