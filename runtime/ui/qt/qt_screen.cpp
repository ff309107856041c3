#include "runtime/ui/qt/qt_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "runtime/ui/qt/screen_controller.h"

namespace rt {

QtScreen::QtScreen(int& argc, char** argv) {
  if (!QApplication::instance()) ownApplication_ = std::make_unique<QApplication>(argc, argv);
  init(qt::ScreenReplies{});
}

QtScreen::QtScreen() { init(qt::ScreenReplies{}); }

QtScreen::QtScreen(const qt::ScreenReplies& replies) { init(replies); }

void QtScreen::init(const qt::ScreenReplies& replies) {
  // Between the start-up window closing and the frame opening no window is
  // shown; that must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  controller_ = std::make_unique<qt::ScreenController>(replies);
}

QtScreen::~QtScreen() {
  controller_.reset();
  ownApplication_.reset();
}

void QtScreen::show(const ScreenMessage& message) {
  if (std::holds_alternative<screen::ProgramEnded>(message)) ended_ = true;
  std::lock_guard lock(mutex_);
  pending_.push_back(message);
  if (scheduled_) return;
  scheduled_ = true;
  // One queued call drains everything that arrived before it runs, so the
  // order of messages is kept and a burst costs one wake-up.
  QMetaObject::invokeMethod(controller_.get(), [this] { applyPending(); }, Qt::QueuedConnection);
}

void QtScreen::applyPending() {
  for (;;) {
    std::deque<ScreenMessage> batch;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        scheduled_ = false;
        return;
      }
      batch.swap(pending_);
    }
    for (const ScreenMessage& message : batch) controller_->handle(message);
  }
}

void QtScreen::exec() {
  applyPending();
  if (controller_->ended()) return;
  QEventLoop loop;
  QObject::connect(controller_.get(), &qt::ScreenController::programEnded, &loop, &QEventLoop::quit,
                   Qt::QueuedConnection);
  if (controller_->ended()) return;
  loop.exec();
  applyPending();
}

int QtScreen::exitCode() const { return controller_->exitCode(); }

}  // namespace rt
