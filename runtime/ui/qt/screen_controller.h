#pragma once
// The screen on the GUI thread: applies the model's messages in order to the
// windows it shows, keeps each thread's windows from taking input while the
// thread is blocked (a higher window of its own, a message box or a popup
// menu of its own), and sends what the user does back to the model.
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

#include "runtime/ui/screen.h"


namespace rt::qt {

class HelpWindow;
class WindowView;

// Where the screen's replies go; the window model by default. Tests of the
// screen alone put their own recorders here.
struct ScreenReplies {
  std::function<void(int window, const UserInput& input)> input = &rt::sendInput;
  std::function<void(int request, unsigned button)> message = &rt::answerMessage;
  std::function<void(int request, int selection)> popup = &rt::answerPopup;
};

class ScreenController : public QObject {
  Q_OBJECT
 public:
  explicit ScreenController(ScreenReplies replies = {});
  ~ScreenController() override;

  void handle(const ScreenMessage& message);

  // Sends input to a window after any entry text still unreported, so that
  // a press sees what was typed.
  void send(int window, const UserInput& input);
  void sendDirect(int window, const UserInput& input);

  void refreshInputAllowed(int thread);
  void showStatus(const QString& text);

  WindowView* view(int window) const;
  WindowView* frame() const;
  // The open window with this title, or nullptr.
  WindowView* viewByTitle(const std::string& title) const;
  QMessageBox* openMessageBox(int request) const;
  QMenu* openPopup(int request) const;
  // The help window once help was asked for, else nullptr.
  HelpWindow* helpWindow() const;

  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }

 signals:
  void programEnded();

 private:
  void opened(const screen::WindowOpened& message);
  void closed(int window);
  void standard(const screen::Standard& message);
  void showHelp(const screen::Standard& request);
  void cursor(const std::string& code);
  void showMessage(const screen::MessageRequest& request);
  void showPopup(const screen::PopupRequest& request);
  void end(int exitCode);
  void onFocusChanged(QWidget* old, QWidget* now);
  WindowView* viewOf(const QWidget* widget) const;
  WindowView* topViewOf(int thread) const;
  void dialogOpened(int thread);
  void dialogClosed(int thread);

  ScreenReplies replies_;
  std::map<int, std::unique_ptr<WindowView>> views_;
  std::map<int, int> dialogsOpen_;  // thread -> message boxes and popups showing
  std::map<int, QPointer<QMessageBox>> messageBoxes_;
  std::map<int, QPointer<QMenu>> popups_;
  QPointer<HelpWindow> help_;
  int frameId_ = 0;
  bool overrideCursor_ = false;
  bool applyingFocus_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace rt::qt
