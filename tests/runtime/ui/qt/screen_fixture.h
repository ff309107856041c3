#pragma once
// Runs small window procedures on 4GL threads against the real Qt screen
// on the offscreen platform, and notes what reaches each thread, so that a
// test can act on real widgets and wait until the effect arrives.
#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/core/thread_number.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"
#include "runtime/ui/window.h"

namespace rt::qt::testing {

struct Seen {
  std::string window;
  int thread = 0;
  int event = 0;
  int control = 0;
  int keyCode = 0;
  std::string value;  // what the test procedure chose to note with it
};

class Journal {
 public:
  void add(Seen seen) {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
  }
  std::vector<Seen> all() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::vector<Seen> of(int event, int control = -1) const {
    std::vector<Seen> out;
    for (const Seen& s : all())
      if (s.event == event && (control < 0 || s.control == control)) out.push_back(s);
    return out;
  }
  std::size_t count(int event, int control = -1) const { return of(event, control).size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// What a procedure notes with an event; empty by default.
using Noter = std::function<std::string(Window&, const Event&)>;

// Opens the window on the calling 4GL thread and notes every event until
// the loop ends.
inline void runNoted(const WindowDefinition& definition, Journal& journal, const Noter& noter = {},
                     const std::function<void(Window&)>& afterOpen = {}) {
  Window window(definition);
  window.open();
  if (afterOpen) afterOpen(window);
  AcceptLoop loop(window);
  while (loop.next()) {
    const Event& e = loop.event();
    journal.add(Seen{definition.title, currentThreadNumber(), e.number, e.control, e.keyCode,
                     noter ? noter(window, e) : std::string()});
  }
}

inline ControlDefinition control(int number, ControlType type, std::string text, Rect position) {
  ControlDefinition c;
  c.number = number;
  c.type = type;
  c.text = std::move(text);
  c.position = position;
  return c;
}

inline WindowDefinition window(std::string title, int width = 160, int height = 100) {
  WindowDefinition d;
  d.title = std::move(title);
  d.position = Rect{DefaultPosition, DefaultPosition, width, height};
  d.flags = WindowSystemMenu | WindowResizable;
  return d;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = std::make_unique<QtScreen>();
    installScreen(screen_.get());
  }
  void TearDown() override {
    if (program_) program_->end();
    installScreen(nullptr);
    screen_.reset();
  }

  void start(std::function<int()> entry) {
    program_ = std::make_unique<Program>(std::move(entry));
    program_->start();
  }

  ScreenController& controller() { return screen_->controller(); }

  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

  WindowView* waitForWindow(const std::string& title) {
    WindowView* found = nullptr;
    waitFor([&] {
      found = controller().viewByTitle(title);
      return found != nullptr;
    });
    return found;
  }

  // Shows the window, makes it the active one and waits until it is.
  WindowView* activeWindow(const std::string& title) {
    WindowView* view = waitForWindow(title);
    if (!view) return nullptr;
    QWidget* outer = view->outerWidget();
    outer->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(outer)) << title;
    return view;
  }

  template <typename W>
  W* widget(WindowView* view, int control) {
    W* w = nullptr;
    waitFor([&] {
      w = qobject_cast<W*>(view->controlWidget(control));
      return w != nullptr;
    });
    return w;
  }

  // Kept by the fixture: the procedures write to it until TearDown has
  // ended them.
  Journal journal_;
  std::unique_ptr<QtScreen> screen_;
  std::unique_ptr<Program> program_;
};

}  // namespace rt::qt::testing
