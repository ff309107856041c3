// Photographs the real program for the README: starts it on the Qt screen,
// waits for the parent browse to show its first page, selects its third row,
// presses Change, turns the parent form to its "child" tab and saves the
// frame with the form over it as one picture, then leaves the program.
//
//   tarsk_snapshot <picture.png>     (QT_QPA_PLATFORM=offscreen needs no display)
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "app/program_icon.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/qt_screen.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/window_view.h"

namespace {

// Runs the steps one after the other, each when its condition holds.
class Script : public QObject {
 public:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  explicit Script(std::vector<Step> steps) : steps_(std::move(steps)) {
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_.start(100);
  }

 private:
  void tick() {
    if (next_ >= steps_.size()) return timer_.stop();
    if (!steps_[next_].ready()) return;
    if (std::getenv("TARSK_SNAPSHOT_TRACE")) std::fprintf(stderr, "step %zu\n", next_);
    steps_[next_++].act();
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarsk_snapshot <picture.png>\n");
    return 2;
  }
  const QString picture = QString::fromLocal8Bit(argv[1]);
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::QtScreen screen(argc, argv);
  screen.setProgramIcon(ProgramIconFiles(":/tarsk"), DesktopEntryName);
  rt::installScreen(&screen);
  rt::Program program([] { return ProgramEntry(BuiltProgramParts()); });
  program.start();
  auto& controller = screen.controller();
  auto browse = [&] { return controller.viewByTitle("Browse the FILE_Parent File"); };
  auto form = [&] { return controller.viewByTitle("Changing a FILE_Parent Record"); };
  bool saved = false;
  int waited = 0;
  Script script({
      {[&] {
         auto* view = browse();
         auto* list = view ? qobject_cast<rt::qt::ListBox*>(view->controlWidget(parent_browse::List)) : nullptr;
         return list && list->rowCount() >= 3;
       },
       [&] {
         rt::sendInput(browse()->id(), rt::UserInput::choose(parent_browse::List, 3));
         rt::sendInput(browse()->id(), rt::UserInput::press(parent_browse::Change));
       }},
      {[&] { return form() != nullptr; },
       [&] { rt::sendInput(form()->id(), rt::UserInput::choose(parent_form::Sheet, 2)); }},
      // Lets both windows draw what they were sent.
      {[&] { return ++waited > 5; },
       [&] {
         QWidget* frame = controller.frame()->mainWindow();
         QWidget* dialog = form()->outerWidget();
         QPixmap shot = frame->grab();
         QPainter painter(&shot);
         const QPoint at = dialog->mapToGlobal(QPoint(0, 0)) - frame->mapToGlobal(QPoint(0, 0));
         painter.drawPixmap(at, dialog->grab());
         painter.end();
         saved = shot.save(picture);
         rt::sendInput(form()->id(), rt::UserInput::press(parent_form::Cancel));
       }},
      // Leaves the way a user does: the form first, then the application.
      {[&] { return form() == nullptr; },
       [&] { rt::sendInput(controller.frame()->id(), rt::UserInput::press(ItemExit)); }},
  });
  screen.exec();
  program.wait();
  rt::installScreen(nullptr);
  if (!saved) std::fprintf(stderr, "tarsk_snapshot: the picture was not saved\n");
  return saved ? 0 : 1;
}
