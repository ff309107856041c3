#pragma once
// One window of the window model as the screen shows it: the application
// frame (main window with its MDI area, menu bar, toolbar and status bar),
// an MDI child, or a top-level window. It keeps its own copy of the states
// the model sent, builds a widget for each control, places it in pixels
// converted from dialog units, and reports what the user does to the
// screen controller as input for this window.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <map>
#include <memory>
#include <vector>

#include "runtime/ui/qt/dialog_units.h"
#include "runtime/ui/screen.h"


namespace rt::qt {

class ListBox;
class ScreenController;

class WindowView : public QObject {
  Q_OBJECT
 public:
  // An MDI child goes into `mdiArea` when there is one; a top-level window
  // stays above `owner` (the frame) without being modal to it.
  WindowView(ScreenController& screen, const WindowState& state, QMdiArea* mdiArea, QWidget* owner);
  ~WindowView() override;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  int id() const { return state_.id; }
  int thread() const { return state_.thread; }
  WindowKind kind() const { return state_.kind; }
  const WindowState& state() const { return state_; }

  void show();
  void update(const WindowState& state);
  void setControl(const ControlState& control);
  void destroyControl(int number);
  void setListRows(int control, const std::vector<std::vector<std::string>>& rows);
  void focusControl(int number);
  void setInputAllowed(bool allowed);
  void showStatus(const QString& text);

  // Sends the text typed into an entry and not yet reported.
  void flushPendingText();

  // What the user sees: the main window, the MDI sub-window or the
  // top-level widget. Null once the frame that held it has gone.
  QWidget* outerWidget() const;
  QWidget* client() const { return client_; }
  QMdiArea* mdiArea() const { return qobject_cast<QMdiArea*>(mdiArea_.data()); }
  QMainWindow* mainWindow() const;
  QWidget* controlWidget(int number) const;
  QAction* controlAction(int number) const;
  const ControlState* control(int number) const;
  // The control a widget of this window belongs to, 0 if none.
  int controlOf(const QWidget* widget) const;

  // Lets the window's close go through: the model has closed it.
  void closeForReal();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ControlView {
    ControlState state;
    QPointer<QWidget> widget;
    QPointer<QAction> action;
    QPointer<QMenu> menu;
  };

  void buildOuter(QMdiArea* mdiArea, QWidget* owner);
  void applyWindow();
  void createBodyControl(ControlView& view);
  void createMenuControl(ControlView& view);
  void createToolbarControl(ControlView& view);
  void applyControl(ControlView& view);
  void applyEntry(ControlView& view);
  void applySheet(ControlView& view);
  void applyTab(ControlView& view);
  void applyMenuOrToolbar(ControlView& view);
  void restack();
  void raiseCellEditors();
  ControlView* find(int number);
  const ControlView* find(int number) const;
  void connectControl(ControlView& view);
  void connectList(ListBox* list, int number);
  bool handleKey(int number, QKeyEvent* key);
  void sendResize();
  void send(const UserInput& input);

  ScreenController& screen_;
  WindowState state_;
  DialogUnits units_;
  QFont font_;
  // Held as plain widgets: their events reach this view's filter while Qt
  // takes them apart, when they are no longer of their own class.
  QMainWindow* main() const { return qobject_cast<QMainWindow*>(main_.data()); }
  QMdiSubWindow* subWindow() const { return qobject_cast<QMdiSubWindow*>(subWindow_.data()); }
  QToolBar* toolbar() const { return qobject_cast<QToolBar*>(toolbar_.data()); }
  QPointer<QWidget> main_;
  QPointer<QWidget> subWindow_;
  QPointer<QWidget> client_;
  QPointer<QWidget> mdiArea_;
  QPointer<QWidget> toolbar_;
  QPointer<QLabel> statusLabel_;
  std::vector<std::unique_ptr<ControlView>> controls_;  // in the order the model sent them
  int pendingEntry_ = 0;
  bool applying_ = false;
  bool closing_ = false;
  bool resizeScheduled_ = false;
  bool inputAllowed_ = true;
};

}  // namespace rt::qt
