#pragma once
// Small window procedures for tests: open a window, run its accept loop,
// note every event in a log, and let the test decide what each event does.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/threads.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/window.h"

namespace rt::testing {

// Events seen by test procedures, as "title event control". Written by 4GL
// threads, read by the test after waitIdle.
class EventLog {
 public:
  void add(const std::string& title, const Event& e) {
    std::lock_guard lock(mutex_);
    entries_.push_back(title + " " + std::to_string(e.number) + " " + std::to_string(e.control));
  }
  void note(const std::string& text) {
    std::lock_guard lock(mutex_);
    entries_.push_back(text);
  }
  // The entries for one event number (or all with 0).
  std::vector<std::string> of(int eventNumber = 0) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    std::string suffix = " " + std::to_string(eventNumber) + " ";
    for (const auto& e : entries_)
      if (eventNumber == 0 || e.find(suffix) != std::string::npos) out.push_back(e);
    return out;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// What a handler answers, as the framework's levels: 0 carry on (default
// action), 3 end the loop, 5 consume the event.
using EventHandlerFn = std::function<int(Window&, const Event&)>;

inline void runWindow(const WindowDefinition& definition, EventLog& log, const EventHandlerFn& handler = {}) {
  Window window(definition);
  window.open();
  AcceptLoop loop(window);
  while (loop.next()) {
    log.add(definition.title, loop.event());
    int result = handler ? handler(window, loop.event()) : 0;
    if (result == 3) loop.end();
    if (result == 5) loop.consume();
  }
}

inline int startWindow(const WindowDefinition& definition, EventLog& log, EventHandlerFn handler = {}) {
  return startThread([definition, &log, handler](std::string_view) { runWindow(definition, log, handler); });
}

inline ControlDefinition button(int number, std::string text) {
  ControlDefinition c;
  c.number = number;
  c.type = ControlType::Button;
  c.text = std::move(text);
  c.position = {4, 4 + 16 * number, 45, 14};
  return c;
}

inline ControlDefinition entry(int number, std::string picture, AnyRef use, unsigned flags = 0) {
  ControlDefinition c;
  c.number = number;
  c.type = ControlType::Entry;
  c.picture = std::move(picture);
  c.use = use;
  c.flags = flags;
  c.position = {60, 4 + 14 * number, 60, 10};
  return c;
}

inline WindowDefinition windowWith(std::string title, std::vector<ControlDefinition> controls = {}) {
  WindowDefinition d;
  d.title = std::move(title);
  d.position = {DefaultPosition, DefaultPosition, 200, 150};
  d.controls = std::move(controls);
  return d;
}

}  // namespace rt::testing
