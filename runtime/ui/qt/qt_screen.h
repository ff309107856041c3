#pragma once
// The desktop screen: shows the window model with Qt 6 Widgets. 4GL threads
// hand it messages through show(), which only queues them; the GUI thread
// applies them in order. It needs a QApplication on the process's main
// thread, and makes one if the program has not.
//
//   rt::QtScreen screen(argc, argv);
//   return rt::runProgram(screen, [] { return tarskMain(); });
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/ui/screen.h"

class QApplication;

namespace rt {

namespace qt {
class ScreenController;
struct ScreenReplies;
}  // namespace qt

class QtScreen : public ScreenBackend {
 public:
  QtScreen(int& argc, char** argv);
  // For programs and tests that made their QApplication themselves.
  QtScreen();
  explicit QtScreen(const qt::ScreenReplies& replies);
  ~QtScreen() override;
  QtScreen(const QtScreen&) = delete;
  QtScreen& operator=(const QtScreen&) = delete;

  // Any thread.
  void show(const ScreenMessage& message) override;
  // Main thread: runs Qt's event loop until ProgramEnded has been shown.
  void exec() override;

  // Main thread: the program's icon, shown by every window (one drawing in
  // several sizes, as image files or resources), and the name of the desktop
  // entry that starts the program, so that the desktop matches the two.
  void setProgramIcon(const std::vector<std::string>& images, const std::string& desktopEntry);

  // Main thread: applies the messages queued so far.
  void applyPending();
  int exitCode() const;
  bool ended() const { return ended_; }
  qt::ScreenController& controller() { return *controller_; }

 private:
  void init(const qt::ScreenReplies& replies);

  std::unique_ptr<QApplication> ownApplication_;
  std::unique_ptr<qt::ScreenController> controller_;
  std::mutex mutex_;
  std::deque<ScreenMessage> pending_;
  bool scheduled_ = false;
  std::atomic<bool> ended_{false};
};

}  // namespace rt
