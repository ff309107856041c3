/*
 * Applies each queued screen message on the GUI thread: handle() dispatches on the message's
 * variant type to the window, control, focus, cursor, standard-action, message-box, popup and end
 * handlers. Window views live in views_ keyed by window id, and the frame's id is kept in frameId_
 * so that MDI children and message boxes can be placed in or over it. Message boxes and popup
 * menus are counted per thread in dialogsOpen_, and each open or close recomputes which of that
 * thread's windows may take input through refreshInputAllowed. User actions go back through send
 * and sendDirect to the ScreenReplies callbacks, which stay silent once end() has set ended_.
 */
#include "runtime/ui/qt/screen_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <memory>

#include "runtime/ui/qt/dialog_builders.h"
#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/qt/help_window.h"
#include "runtime/ui/qt/text.h"
#include "runtime/ui/qt/window_view.h"

namespace rt::qt {
namespace {

Qt::CursorShape cursorShape(const std::string& code) {
  if (code.size() < 4 || static_cast<unsigned char>(code[0]) != 0xFF) return Qt::ArrowCursor;
  int number = static_cast<unsigned char>(code[2]) | (static_cast<unsigned char>(code[3]) << 8);
  switch (number) {
    case 32513: return Qt::IBeamCursor;
    case 32514:
    case 32515: return Qt::WaitCursor;  // the busy cursor shown around long operations
    case 32516: return Qt::UpArrowCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

// Minimised child windows in a row along the bottom of the MDI area.
void arrangeIcons(QMdiArea& area) {
  // Each minimised sub-window is set with its bottom edge on the viewport's bottom, and x advances
  // by its width, so two 160-wide icons land at x 0 and x 160; windows that are not minimised keep
  // their places.
  int x = 0;
  for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isMinimized()) continue;
    QSize size = sub->size();
    sub->move(x, area.viewport()->height() - size.height());
    x += size.width();
  }
}

}  // namespace

ScreenController::ScreenController(ScreenReplies replies) : replies_(std::move(replies)) {
  // Focus moves between any widgets of the application reach onFocusChanged, which reports focus
  // on a body control to the model.
  connect(qApp, &QApplication::focusChanged, this, &ScreenController::onFocusChanged);
}

ScreenController::~ScreenController() {
  // focusChanged is cut off first so that the deletions below cannot call back into a controller
  // being destroyed.
  disconnect(qApp, nullptr, this, nullptr);
  // The maps hold QPointers, which read null once Qt has deleted a box or menu, so delete through
  // data() does nothing for those.
  for (auto& [request, box] : messageBoxes_) delete box.data();
  for (auto& [request, menu] : popups_) delete menu.data();
  delete help_.data();
  // Children before the frame that holds them.
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->first == frameId_) {
      ++it;
      continue;
    }
    it = views_.erase(it);
  }
  // Only the frame's view is left at this point, and clearing destroys it last.
  views_.clear();
  // Pops the one override pushed by cursor(), so the application does not keep that shape once the
  // screen is gone.
  if (overrideCursor_) QApplication::restoreOverrideCursor();
}

// std::visit with if constexpr picks one branch per alternative at compile time, and an
// alternative with no branch is ignored. A message naming a window with no view is dropped, so a
// late message for a closed window does nothing.
void ScreenController::handle(const ScreenMessage& message) {
  std::visit(
      [this](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, screen::WindowOpened>) {
          opened(m);
        } else if constexpr (std::is_same_v<M, screen::WindowChanged>) {
          if (WindowView* v = view(m.window.id)) v->update(m.window);
        } else if constexpr (std::is_same_v<M, screen::WindowClosed>) {
          closed(m.window);
        } else if constexpr (std::is_same_v<M, screen::ControlChanged>) {
          if (WindowView* v = view(m.window)) v->setControl(m.control);
        } else if constexpr (std::is_same_v<M, screen::ControlDestroyed>) {
          if (WindowView* v = view(m.window)) v->destroyControl(m.control);
        } else if constexpr (std::is_same_v<M, screen::ListContents>) {
          if (WindowView* v = view(m.window)) v->setListRows(m.control, m.rows);
        } else if constexpr (std::is_same_v<M, screen::FocusChanged>) {
          if (WindowView* v = view(m.window)) {
            // applyingFocus_ tells onFocusChanged and the sub-window activation handler that this
            // focus move comes from the model, so it is not sent back as user input.
            applyingFocus_ = true;
            v->focusControl(m.control);
            applyingFocus_ = false;
          }
        } else if constexpr (std::is_same_v<M, screen::CursorChanged>) {
          cursor(m.cursor);
        } else if constexpr (std::is_same_v<M, screen::Beep>) {
          QApplication::beep();
        } else if constexpr (std::is_same_v<M, screen::Standard>) {
          standard(m);
        } else if constexpr (std::is_same_v<M, screen::MessageRequest>) {
          showMessage(m);
        } else if constexpr (std::is_same_v<M, screen::PopupRequest>) {
          showPopup(m);
        } else if constexpr (std::is_same_v<M, screen::ProgramEnded>) {
          end(m.exitCode);
        }
      },
      message);
}

void ScreenController::opened(const screen::WindowOpened& message) {
  const WindowState& state = message.window;
  // A repeated open of an id already shown closes the old view first, so the map never holds two
  // views for one window and the old widgets are deleted.
  if (views_.count(state.id)) closed(state.id);
  // The frame must be open before its children: an MDI child opened while frameId_ is 0 gets a
  // null area, and WindowView then builds it as a top-level window.
  WindowView* frameView = frame();
  QMdiArea* area = frameView ? frameView->mdiArea() : nullptr;
  QWidget* owner = frameView ? frameView->mainWindow() : nullptr;
  auto view = std::make_unique<WindowView>(*this, state, area, owner);
  WindowView* v = view.get();
  views_[state.id] = std::move(view);
  if (state.kind == WindowKind::Frame) {
    frameId_ = state.id;
    // A sub-window activated by the user is reported as activate for the view that owns it; a null
    // sub, when no child is active, and activations caused by the model's own focus changes send
    // nothing.
    connect(v->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      if (!sub || applyingFocus_) return;
      for (auto& [id, other] : views_)
        if (other->outerWidget() == sub) sendDirect(id, UserInput::activate());
    });
  }
  // Controls are applied before show() so the window appears complete, and refreshInputAllowed
  // then disables it if it is blocked or its thread already has a box or menu up.
  for (const ControlState& control : message.controls) v->setControl(control);
  v->show();
  refreshInputAllowed(state.thread);
}

void ScreenController::closed(int window) {
  auto it = views_.find(window);
  if (it == views_.end()) return;
  // The thread is read before erase destroys the view, since that thread's remaining windows need
  // their input state rechecked.
  int thread = it->second->thread();
  // closeForReal sets the view's closing_ flag, so its event filter no longer turns Close and
  // other events into input while the widgets are torn down.
  it->second->closeForReal();
  views_.erase(it);
  if (frameId_ == window) frameId_ = 0;
  refreshInputAllowed(thread);
}

WindowView* ScreenController::view(int window) const {
  auto it = views_.find(window);
  return it == views_.end() ? nullptr : it->second.get();
}

WindowView* ScreenController::frame() const { return frameId_ ? view(frameId_) : nullptr; }

// Linear search in id order, so with duplicate titles the view with the lowest window id wins.
WindowView* ScreenController::viewByTitle(const std::string& title) const {
  for (const auto& [id, v] : views_)
    if (v->state().title == title) return v.get();
  return nullptr;
}

QMessageBox* ScreenController::openMessageBox(int request) const {
  auto it = messageBoxes_.find(request);
  return it == messageBoxes_.end() ? nullptr : it->second.data();
}

QMenu* ScreenController::openPopup(int request) const {
  auto it = popups_.find(request);
  return it == popups_.end() ? nullptr : it->second.data();
}

WindowView* ScreenController::topViewOf(int thread) const {
  // The newest open window of the thread is its top one.
  WindowView* top = nullptr;
  // views_ is ordered by window id, so the last match is the one with the highest id; views
  // without an outer widget are skipped.
  for (const auto& [id, v] : views_)
    if (v->thread() == thread && v->outerWidget()) top = v.get();
  return top;
}

WindowView* ScreenController::viewOf(const QWidget* widget) const {
  // Walks from the widget up through its parents and returns the first view whose client or outer
  // widget it meets, so focus inside a nested control still finds its window; a null widget gives
  // nullptr.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    for (const auto& [id, v] : views_)
      if (w == v->client() || w == v->outerWidget()) return v.get();
  return nullptr;
}

void ScreenController::send(int window, const UserInput& input) {
  // Every view's unreported entry text is sent first, so the model has the typed value before it
  // sees the press; sendDirect skips that step.
  for (auto& [id, v] : views_) v->flushPendingText();
  sendDirect(window, input);
}

void ScreenController::sendDirect(int window, const UserInput& input) {
  // After ProgramEnded nothing more reaches the model, whichever path the input took.
  if (ended_) return;
  replies_.input(window, input);
}

void ScreenController::refreshInputAllowed(int thread) {
  // operator[] inserts a zero count for a thread never seen, which reads as no dialog. A window
  // takes input only when it is not blocked and its thread has no message box or popup showing.
  bool dialogOpen = dialogsOpen_[thread] > 0;
  for (auto& [id, v] : views_)
    if (v->thread() == thread) v->setInputAllowed(!v->state().blocked && !dialogOpen);
}

void ScreenController::showStatus(const QString& text) {
  if (WindowView* f = frame()) f->showStatus(text);
}

void ScreenController::onFocusChanged(QWidget* old, QWidget* now) {
  // Text typed into the control being left is reported before the new focus, so the model sees the
  // old value first.
  if (WindowView* left = viewOf(old)) left->flushPendingText();
  WindowView* entered = viewOf(now);
  // Only user focus moves onto a body control are reported; focus set by the model, focus on a
  // window's client itself (control 0) and menu or toolbar controls send nothing.
  if (!entered || applyingFocus_) return;
  int control = entered->controlOf(now);
  if (control == 0) return;
  if (const ControlState* state = entered->control(control); state && state->place == ControlPlace::Body) {
    if (!state->status.empty()) showStatus(toQt(state->status));
    sendDirect(entered->id(), UserInput::focus(control));
  }
}

void ScreenController::standard(const screen::Standard& message) {
  WindowView* f = frame();
  QMdiArea* area = f ? f->mdiArea() : nullptr;
  // Cut, copy and paste act only on a focused line edit; with any other widget focused they do
  // nothing.
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  switch (message.action) {
    case StandardAction::Tile: if (area) area->tileSubWindows(); break;
    case StandardAction::Cascade: if (area) area->cascadeSubWindows(); break;
    case StandardAction::ArrangeIcons: if (area) arrangeIcons(*area); break;
    case StandardAction::Cut: if (edit) edit->cut(); break;
    case StandardAction::Copy: if (edit) edit->copy(); break;
    case StandardAction::Paste: if (edit) edit->paste(); break;
    case StandardAction::PrintSetup: {
      // The printer is captured by a no-op lambda tied to the dialog's destroyed signal, so it
      // outlives this scope and is freed only after the non-modal dialog is closed and deleted.
      auto printer = std::make_shared<QPrinter>();
      auto* dialog = new QPrintDialog(printer.get(), f ? f->mainWindow() : nullptr);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->setWindowModality(Qt::NonModal);
      connect(dialog, &QObject::destroyed, [printer] {});
      dialog->show();
      break;
    }
    case StandardAction::Help:
    case StandardAction::HelpContents:
    case StandardAction::HelpSearch:
    case StandardAction::HelpOnHelp:
      showHelp(message);
      break;
    case StandardAction::Close:
    case StandardAction::None:
      break;
  }
}

HelpWindow* ScreenController::helpWindow() const { return help_.data(); }

void ScreenController::showHelp(const screen::Standard& request) {
  // The help window is made on first use and reused after; help_ is a QPointer, so it is made
  // again if Qt has deleted it.
  if (!help_) {
    WindowView* f = frame();
    help_ = new HelpWindow(f ? f->mainWindow() : nullptr);
  }
  // HelpOnHelp ignores the request's topic and opens screen::UsingHelpTopic in the given help
  // file.
  QString topic = toQt(request.action == StandardAction::HelpOnHelp ? std::string(screen::UsingHelpTopic)
                                                                      : request.topic);
  help_->showFile(toQt(request.helpFile), topic);
  if (request.action == StandardAction::HelpSearch) help_->startSearch();
}

void ScreenController::cursor(const std::string& code) {
  // An empty code drops the override, returning each widget to its own cursor.
  if (code.empty()) {
    if (overrideCursor_) QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
    return;
  }
  QCursor shape(cursorShape(code));
  // At most one override is pushed: later shapes replace it through changeOverrideCursor, so a
  // single restore undoes it.
  if (overrideCursor_) {
    QApplication::changeOverrideCursor(shape);
  } else {
    QApplication::setOverrideCursor(shape);
    overrideCursor_ = true;
  }
}

void ScreenController::dialogOpened(int thread) {
  ++dialogsOpen_[thread];
  refreshInputAllowed(thread);
}

void ScreenController::dialogClosed(int thread) {
  // The entry is removed once the count reaches zero or below, so the map holds only threads with
  // something open; a close for a thread with no entry inserts it at -1 and removes it at once.
  if (--dialogsOpen_[thread] <= 0) dialogsOpen_.erase(thread);
  refreshInputAllowed(thread);
}

void ScreenController::showMessage(const screen::MessageRequest& request) {
  // Not a child of the asking thread's window: that window is disabled
  // while the box is up, and a child would be disabled with it.
  WindowView* top = topViewOf(request.thread);
  WindowView* frameView = frame();
  QMessageBox* box = makeMessageBox(request, frameView ? frameView->mainWindow() : nullptr);
  box->setObjectName(QStringLiteral("message:%1").arg(request.request));
  // answered is shared by both handlers so that one reply goes out: the clicked button's value, or
  // closedAnswer when the box finishes with no button clicked.
  auto answered = std::make_shared<bool>(false);
  int id = request.request;
  int thread = request.thread;
  unsigned closedAnswer = closedMessageAnswer(request);
  connect(box, &QMessageBox::buttonClicked, this, [this, id, answered, closedAnswer](QAbstractButton* button) {
    if (*answered) return;
    *answered = true;
    replies_.message(id, messageButtonValue(button, closedAnswer));
  });
  // finished removes the box from messageBoxes_ and lowers the thread's dialog count, which can
  // re-enable its windows; no reply is sent once the program has ended.
  connect(box, &QMessageBox::finished, this, [this, id, thread, answered, closedAnswer] {
    if (!*answered && !ended_) replies_.message(id, closedAnswer);
    *answered = true;
    messageBoxes_.erase(id);
    dialogClosed(thread);
  });
  messageBoxes_[id] = box;
  dialogOpened(thread);
  box->show();
  // The box is centred over the thread's highest-id window after show(), when its size is known;
  // with no such window it stays where Qt put it.
  if (QWidget* over = top ? top->outerWidget() : nullptr) {
    QPoint centre = over->mapToGlobal(over->rect().center());
    box->move(centre - QPoint(box->width() / 2, box->height() / 2));
  }
  box->raise();
  box->activateWindow();
}

void ScreenController::showPopup(const screen::PopupRequest& request) {
  WindowView* top = topViewOf(request.thread);
  QWidget* client = top ? top->client() : nullptr;
  QMenu* menu = makePopupMenu(request.entries, nullptr);
  menu->setObjectName(QStringLiteral("popup:%1").arg(request.request));
  QPoint where = QCursor::pos();
  // A position given in dialog units is taken relative to the top window's client and converted
  // with that client's font; otherwise, or when the thread has no window, the menu opens at the
  // mouse.
  if (client && request.x != DefaultPosition && request.y != DefaultPosition) {
    DialogUnits units(client->font());
    where = client->mapToGlobal(QPoint(units.toPixelsX(request.x), units.toPixelsY(request.y)));
  }
  auto answered = std::make_shared<bool>(false);
  int id = request.request;
  int thread = request.thread;
  // Each action carries its selection number in data(); an action with 0 or less, or a second
  // trigger, sends nothing.
  connect(menu, &QMenu::triggered, this, [this, id, answered](QAction* action) {
    int selection = action->data().toInt();
    if (*answered || selection <= 0) return;
    *answered = true;
    replies_.popup(id, selection);
  });
  QPointer<QMenu> guard(menu);
  connect(menu, &QMenu::aboutToHide, this, [this, id, thread, answered, guard] {
    // The chosen item's signal comes right after the menu hides.
    QTimer::singleShot(0, this, [this, id, thread, answered, guard] {
      if (!*answered && !ended_) replies_.popup(id, 0);
      *answered = true;
      if (popups_.count(id)) {
        popups_.erase(id);
        dialogClosed(thread);
      }
      // guard is null when end() or the destructor has already deleted the menu.
      if (guard) guard->deleteLater();
    });
  });
  popups_[id] = menu;
  dialogOpened(thread);
  menu->popup(where);
}

void ScreenController::end(int exitCode) {
  // ended_ is set first, so the reply handlers of the boxes and menus deleted below send nothing.
  ended_ = true;
  exitCode_ = exitCode;
  for (auto& [request, box] : messageBoxes_) delete box.data();
  messageBoxes_.clear();
  for (auto& [request, menu] : popups_) delete menu.data();
  popups_.clear();
  dialogsOpen_.clear();
  // Child views are closed and erased before the frame, and the frame's view is destroyed last by
  // clear().
  for (auto it = views_.begin(); it != views_.end();) {
    if (it->first == frameId_) {
      ++it;
      continue;
    }
    it->second->closeForReal();
    it = views_.erase(it);
  }
  views_.clear();
  frameId_ = 0;
  if (overrideCursor_) QApplication::restoreOverrideCursor();
  overrideCursor_ = false;
  // Receivers of programEnded run with every window, box and menu already gone.
  emit programEnded();
}

}  // namespace rt::qt
