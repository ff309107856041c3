#include "runtime/ui/qt/qt_screen.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QMetaObject>
#include <QScreen>
#include <vector>

#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/text.h"

#include "runtime/ui/qt/screen_controller.h"

namespace rt {

QtScreen::QtScreen(int& argc, char** argv) {
  if (!QApplication::instance()) ownApplication_ = std::make_unique<QApplication>(argc, argv);
  init(qt::ScreenReplies{});
}

QtScreen::QtScreen() { init(qt::ScreenReplies{}); }

QtScreen::QtScreen(const qt::ScreenReplies& replies) { init(replies); }

void QtScreen::setProgramIcon(const std::vector<std::string>& images, const std::string& desktopEntry) {
  QIcon icon;
  for (const std::string& image : images) icon.addFile(qt::toQt(image));
  QApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(qt::toQt(desktopEntry));
}

void QtScreen::init(const qt::ScreenReplies& replies) {
  // Between the start-up window closing and the frame opening no window is
  // shown; that must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  controller_ = std::make_unique<qt::ScreenController>(replies);
  // Where windows may go, in the dialog units of the windows' default font.
  const qt::DialogUnits units(qt::dialogFont(FontDefinition{}));
  std::vector<Rect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back({units.toUnitsX(r.x()), units.toUnitsY(r.y()), units.toUnitsX(r.width()), units.toUnitsY(r.height())});
  }
  setScreenAreas(std::move(areas));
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
