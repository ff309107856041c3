/*
 * Keeps the window layer's process-wide bookkeeping in one heap Registry reached through
 * registry(): per-thread window stacks and inboxes, the id-to-window map, the ending flag, the
 * shared activation data and the id counter. None of these accessors locks; the caller holds the
 * lock model.h names for each. The installed screen is kept apart in an atomic pointer, so emit
 * can read it from any thread. installThreadEndHook registers, once per process, a hook that
 * closes an ended thread's windows and then drops its entry.
 */
#include "runtime/ui/model.h"

#include <atomic>
#include <mutex>

#include "runtime/core/threads.h"
#include "runtime/core/busy.h"
#include "runtime/ui/dialogs.h"
#include "runtime/ui/window.h"

namespace rt::model {
namespace {

// Process-wide and never destroyed: threads still blocked at exit must not
// find them gone.
struct Registry {
  std::map<int, ThreadWindows> threads;
  std::map<int, Window*> windows;
  bool ending = false;
  Shared shared;
  // Ids start at 1, so the 0 that activeWindow returns when nothing is open is never a real id.
  std::atomic<int> nextId{1};
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::atomic<ScreenBackend*> screenPointer{nullptr};

}  // namespace

// operator[] creates an empty entry for a thread not seen before; findThreadWindows only looks.
ThreadWindows& threadWindows(int thread) { return registry().threads[thread]; }

ThreadWindows* findThreadWindows(int thread) {
  auto& threads = registry().threads;
  auto it = threads.find(thread);
  return it == threads.end() ? nullptr : &it->second;
}

void forgetThread(int thread) { registry().threads.erase(thread); }

std::map<int, ThreadWindows>& allThreadWindows() { return registry().threads; }

Window* lookupWindow(int id) {
  auto& windows = registry().windows;
  auto it = windows.find(id);
  return it == windows.end() ? nullptr : it->second;
}

void registerWindow(int id, Window* window) { registry().windows[id] = window; }
void unregisterWindow(int id) { registry().windows.erase(id); }
bool& programEnding() { return registry().ending; }

Shared& shared() { return registry().shared; }
int newWindowId() { return registry().nextId++; }
int activeWindow() {
  const auto& activation = registry().shared.activation;
  return activation.empty() ? 0 : activation.back();
}

void emit(const ScreenMessage& message) {
  // With no screen installed the message is dropped.
  if (ScreenBackend* screen = screenPointer.load()) screen->show(message);
}

void installThreadEndHook() {
  static std::once_flag once;
  std::call_once(once, [] {
    addThreadEndHook([](int thread) {
      // Windows a procedure left open close with the thread, top first.
      for (;;) {
        Window* top = nullptr;
        {
          MailboxLock lock;
          ThreadWindows* windows = findThreadWindows(thread);
          if (windows && !windows->stack.empty()) top = windows->stack.back();
        }
        if (!top) break;
        top->close();
      }
      MailboxLock lock;
      forgetThread(thread);
    });
  });
}

}  // namespace rt::model

namespace rt {

void installScreen(ScreenBackend* screen) {
  model::screenPointer.store(screen);
  // An installed screen shows busy work as the busy cursor; removing the screen installs an empty
  // indicator.
  setBusyIndicator(screen ? [](bool busy) { setCursor(busy ? CursorBusy : std::string_view()); } : BusyIndicator{});
}
ScreenBackend* installedScreen() { return model::screenPointer.load(); }

}  // namespace rt
