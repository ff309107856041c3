/*
 * Shows one window of the model as Qt widgets and turns what the user does in it into input for
 * the model. The outer widget depends on the window kind: a QMainWindow with an MDI area for the
 * frame, a QMdiSubWindow around the client for an MDI child, or the client itself as a top-level
 * window. Controls are kept in controls_ by number and built on the client, the frame's menu bar
 * or its toolbar; setControl rebuilds a control whose type or place changed and otherwise
 * reapplies its state. An event filter on the outer widgets and body controls reports close,
 * resize, move, maximise, activation and reserved keys, while applying_ keeps changes made from
 * the model from being reported back.
 */
#include "runtime/ui/qt/window_view.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "runtime/ui/menu_text.h"
#include "runtime/ui/qt/key_codes.h"
#include "runtime/ui/qt/list_box.h"
#include "runtime/ui/qt/picture_validator.h"
#include "runtime/ui/qt/screen_controller.h"
#include "runtime/ui/qt/text.h"
#include "runtime/ui/qt/toolbar_icons.h"

namespace rt::qt {
namespace {

// Each body widget and toolbar action carries its control number under this property, which
// controlOf and the toolbar ordering read back.
const char* const kControlProperty = "tarskControl";
// A button at x 40 after one ending at x 36 starts a new group with a separator; one at x 39 does
// not.
constexpr int kToolbarGroupGap = 4;  // dialog units beyond a button's width that start a new group

bool isEntryLike(ControlType type) {
  return type == ControlType::Entry || type == ControlType::Spin || type == ControlType::Combo ||
         type == ControlType::Text;
}

// The client area of a window: controls sit on it at absolute positions,
// as window definitions place them.
class ClientArea : public QWidget {
 public:
  using QWidget::QWidget;
  // The client's size hint is the window's preferred size from the model, 200 by 100 until
  // applyWindow sets it.
  QSize sizeHint() const override { return preferred_; }
  void setPreferredSize(QSize size) { preferred_ = size; }

 private:
  QSize preferred_{200, 100};
};

// Keys the window model must see even while an entry edits its text:
// Enter and Esc act for the window; with Ctrl or Alt, and the function
// keys, they may be alerted.
bool functionKey(int code) {
  // Only the low byte names the key, so higher bits are ignored here; the 24 consecutive codes
  // from key::F1 count as function keys.
  int plain = code & 255;
  return plain >= key::F1 && plain < key::F1 + 24;
}

bool reservedKey(int code) {
  int plain = code & 255;
  // Any key held with Ctrl or Alt is reserved, whatever the key.
  if (code & (key::Ctrl | key::Alt)) return true;
  if (plain == key::Enter || plain == key::Esc) return true;
  return functionKey(code);
}

// Compares the full code, modifier bits included, against the control's alert list.
bool alerted(const ControlState& state, int code) {
  return std::find(state.alertKeys.begin(), state.alertKeys.end(), code) != state.alertKeys.end();
}

}  // namespace

// Dialog units come from the same font the client is drawn with, so positions given in units match
// the text.
WindowView::WindowView(ScreenController& screen, const WindowState& state, QMdiArea* mdiArea, QWidget* owner)
    : screen_(screen), state_(state), units_(dialogFont(state.font)), font_(dialogFont(state.font)) {
  buildOuter(mdiArea, owner);
  applyWindow();
}

WindowView::~WindowView() {
  // closing_ is set first so that eventFilter ignores the events the deletions below raise.
  closing_ = true;
  for (QWidget* watched : {main_.data(), subWindow_.data(), client_.data()})
    if (watched) watched->removeEventFilter(this);
  for (auto& c : controls_)
    if (c->widget) c->widget->removeEventFilter(this);
  // Only the outermost widget is deleted, and Qt deletes its children with it, so the client goes
  // with its sub-window or main window.
  if (main_) delete main_.data();
  else if (subWindow_) delete subWindow_.data();
  else if (client_) delete client_.data();
}

void WindowView::buildOuter(QMdiArea* mdiArea, QWidget* owner) {
  // Every kind gets a ClientArea; the frame's stays hidden inside the main window.
  auto* client = new ClientArea;
  client->setFont(font_);
  client->setProperty("tarskWindow", state_.id);
  client_ = client;
  if (state_.kind == WindowKind::Frame) {
    auto* main = new QMainWindow;
    main->setObjectName(QStringLiteral("window:%1").arg(state_.id));
    main->setFont(font_);
    auto* area = new QMdiArea(main);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    main->setCentralWidget(area);
    main->statusBar()->show();
    // A frame has no client controls of its own to speak of; they would
    // sit behind the child windows, so they stay off the screen.
    client->setParent(main);
    client->hide();
    main_ = main;
    mdiArea_ = area;
    // The frame watches only its main window; its hidden client gets no filter.
    main->installEventFilter(this);
    return;
  }
  client->setObjectName(QStringLiteral("window:%1").arg(state_.id));
  client->installEventFilter(this);
  if (state_.kind == WindowKind::MdiChild && mdiArea) {
    auto* sub = new QMdiSubWindow;
    sub->setWidget(client);
    // Close is ignored in eventFilter and sent to the model, and turning delete-on-close off keeps
    // Qt from deleting the sub-window under the view.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    // Title and system menu are always on; minimise and maximise follow the window's flags, and
    // WindowSystemMenu adds the close button.
    Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (state_.flags & WindowMinimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (state_.flags & WindowMaximizable) flags |= Qt::WindowMaximizeButtonHint;
    if (state_.flags & WindowSystemMenu) flags |= Qt::WindowCloseButtonHint;
    sub->setWindowFlags(flags);
    mdiArea->addSubWindow(sub);
    sub->installEventFilter(this);
    subWindow_ = sub;
    return;
  }
  // A top-level window stays above the frame but is not modal to it, so
  // that a form blocks only the windows of its own thread.
  Qt::WindowFlags flags = owner ? Qt::Dialog : Qt::Window;
  // CustomizeWindowHint turns off the platform's default buttons, so only the hints added here
  // appear.
  flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
  if (state_.flags & WindowSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (state_.flags & WindowMinimizable) flags |= Qt::WindowMinimizeButtonHint;
  if (state_.flags & WindowMaximizable) flags |= Qt::WindowMaximizeButtonHint;
  client->setParent(owner, flags);
  client->setWindowModality(Qt::NonModal);
}

QWidget* WindowView::outerWidget() const {
  if (main_) return main_;
  if (subWindow_) return subWindow_;
  // With neither a main window nor a sub-window, the client is the outer widget.
  if (state_.kind == WindowKind::MdiChild && !client_) return nullptr;
  return client_;
}

QMainWindow* WindowView::mainWindow() const { return main(); }

void WindowView::show() {
  QWidget* outer = outerWidget();
  if (!outer) return;
  // applying_ keeps the show's own resize, move and state-change events from being reported as the
  // user's.
  applying_ = true;
  if (state_.maximized)
    outer->showMaximized();
  else
    outer->show();
  applying_ = false;
  // The frame and top-level windows are raised and activated; a sub-window is left to the MDI
  // area.
  if (!subWindow_) {
    outer->raise();
    outer->activateWindow();
  }
}

void WindowView::update(const WindowState& state) {
  state_ = state;
  applyWindow();
  // A changed blocked flag takes effect only through refreshInputAllowed, which also counts the
  // thread's open boxes and menus.
  screen_.refreshInputAllowed(state_.thread);
}

void WindowView::applyWindow() {
  QWidget* outer = outerWidget();
  if (!outer || !client_) return;
  applying_ = true;
  outer->setWindowTitle(toQt(state_.title));
  if (!state_.icon.empty()) {
    QIcon icon = toolbarIcon(state_.icon);
    if (!icon.isNull()) outer->setWindowIcon(icon);
  }
  const Rect& r = state_.position;
  QSize size(units_.toPixelsX(r.width), units_.toPixelsY(r.height));
  // A window is placed only when both x and y are given; otherwise it is not moved, except that a
  // hidden top-level window is centred below.
  bool placed = r.x != DefaultPosition && r.y != DefaultPosition;
  QPoint where(placed ? units_.toPixelsX(r.x) : 0, placed ? units_.toPixelsY(r.y) : 0);
  if (main_) {
    // An empty size, 0 in either direction, falls back to 900 by 640 pixels for the frame and 200
    // by 100 for other windows.
    if (size.isEmpty()) size = QSize(900, 640);
    main()->resize(size);
    if (placed) main()->move(where);
  } else {
    auto* client = static_cast<ClientArea*>(client_.data());
    if (size.isEmpty()) size = QSize(200, 100);
    client->setPreferredSize(size);
    QSize minimum(units_.toPixelsX(state_.minWidth), units_.toPixelsY(state_.minHeight));
    client->setMinimumSize(minimum);
    // A maximum of 0 or less means no limit in that direction.
    QSize maximum(state_.maxWidth > 0 ? units_.toPixelsX(state_.maxWidth) : QWIDGETSIZE_MAX,
                  state_.maxHeight > 0 ? units_.toPixelsY(state_.maxHeight) : QWIDGETSIZE_MAX);
    client->setMaximumSize(maximum);
    // A window without WindowResizable is fixed at its size, overriding the minimum and maximum
    // just set.
    if (!(state_.flags & WindowResizable)) client->setFixedSize(size);
    if (QMdiSubWindow* sub = subWindow()) {
      // The sub-window's title bar and borders are the difference between its size and the
      // client's, taken from size hints before it has been shown, with negative parts set to 0; a
      // 300 by 200 client in a 308 by 230 sub-window adds 8 by 30 to each new size.
      QSize frameExtra = sub->size() - client->size();
      if (!sub->isVisible()) frameExtra = sub->sizeHint() - client->sizeHint();
      // A maximised sub-window is not resized here.
      if (!sub->isMaximized()) sub->resize(size + frameExtra.expandedTo(QSize(0, 0)));
      if (placed) sub->move(where);
    } else {
      client->resize(size);
      if (placed) {
        client->move(where);
      } else if (!client->isVisible()) {
        // Centred over the frame when there is one, else on the screen.
        QWidget* over = client->parentWidget();
        // A hidden top-level window with no position is centred over its parent, the frame, or
        // else on its screen's available area.
        QRect area = over ? over->frameGeometry() : client->screen()->availableGeometry();
        client->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
      }
    }
  }
  // Only a visible window is switched between maximised and normal here; a hidden one takes
  // state_.maximized when show() runs.
  if (outer->isVisible() && outer->isMaximized() != state_.maximized) {
    if (state_.maximized)
      outer->showMaximized();
    else
      outer->showNormal();
  }
  if (QMainWindow* main = this->main()) {
    // The frame's lasting status text: what the program works on.
    auto it = state_.other.find({prop::StatusBar, 0});
    const QString text = it == state_.other.end() ? QString() : toQt(it->second);
    // The label is made only once there is non-empty text, then kept and set to empty text when
    // the property goes away.
    if (!statusLabel_ && !text.isEmpty()) {
      statusLabel_ = new QLabel(main);
      main->statusBar()->addPermanentWidget(statusLabel_);
    }
    if (statusLabel_) statusLabel_->setText(text);
  }
  applying_ = false;
}

void WindowView::setInputAllowed(bool allowed) {
  inputAllowed_ = allowed;
  if (QMainWindow* main = this->main()) {
    // The frame stays usable for its own thread's menu; only its client
    // controls would be blocked, and it has none on the screen.
    main->menuBar()->setEnabled(allowed);
    if (toolbar_) toolbar_->setEnabled(allowed);
    return;
  }
  // Disabling the client disables every body control on it, as they are its children; eventFilter
  // also drops key presses while inputAllowed_ is false.
  if (client_) client_->setEnabled(allowed);
}

void WindowView::showStatus(const QString& text) {
  if (QMainWindow* main = this->main()) main->statusBar()->showMessage(text);
}

// ------------------------------------------------------------- controls

WindowView::ControlView* WindowView::find(int number) {
  // Linear search by control number; setControl destroys an old control before making its
  // replacement, so one number has at most one view.
  for (auto& c : controls_)
    if (c->state.number == number) return c.get();
  return nullptr;
}

const WindowView::ControlView* WindowView::find(int number) const {
  for (const auto& c : controls_)
    if (c->state.number == number) return c.get();
  return nullptr;
}

const ControlState* WindowView::control(int number) const {
  const ControlView* c = find(number);
  return c ? &c->state : nullptr;
}

QWidget* WindowView::controlWidget(int number) const {
  const ControlView* c = find(number);
  return c ? c->widget.data() : nullptr;
}

QAction* WindowView::controlAction(int number) const {
  const ControlView* c = find(number);
  return c ? c->action.data() : nullptr;
}

int WindowView::controlOf(const QWidget* widget) const {
  // Walks from the widget upward; reaching the window's own client, main window or sub-window
  // first means the widget is in no control, giving 0, and a number whose control is gone also
  // gives 0.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == client_ || w == main_ || w == subWindow_) return 0;
    QVariant number = w->property(kControlProperty);
    if (number.isValid()) return find(number.toInt()) ? number.toInt() : 0;
  }
  return 0;
}

void WindowView::setControl(const ControlState& state) {
  ControlView* view = find(state.number);
  bool created = false;
  // A control is rebuilt when it is new or its type or place changed, since the widget kind and
  // its container depend on both; otherwise the widget is kept and only its state reapplied.
  if (!view || view->state.type != state.type || view->state.place != state.place) {
    if (view) destroyControl(state.number);
    controls_.push_back(std::make_unique<ControlView>());
    view = controls_.back().get();
    view->state = state;
    created = true;
    switch (state.place) {
      case ControlPlace::Body: createBodyControl(*view); break;
      case ControlPlace::MenuBar: createMenuControl(*view); break;
      case ControlPlace::Toolbar: createToolbarControl(*view); break;
    }
  }
  // The state is stored here too because a reused view still holds the old one.
  view->state = state;
  applying_ = true;
  if (state.place == ControlPlace::Body) {
    applyControl(*view);
  } else {
    applyMenuOrToolbar(*view);
  }
  applying_ = false;
  // Restacking follows only a new body control, so containers made before or after their contents
  // still end up below them.
  if (created && state.place == ControlPlace::Body) restack();
}

void WindowView::destroyControl(int number) {
  auto it = std::find_if(controls_.begin(), controls_.end(),
                         [number](const auto& c) { return c->state.number == number; });
  if (it == controls_.end()) return;
  ControlView& view = **it;
  // An unreported edit of this control is dropped, as no widget is left to read the text from.
  if (pendingEntry_ == number) pendingEntry_ = 0;
  // A tab's page is taken out of its sheet's QTabWidget before the page widget is deleted.
  if (view.state.type == ControlType::Tab && view.widget) {
    if (ControlView* sheet = find(view.state.parent)) {
      if (auto* tabs = qobject_cast<QTabWidget*>(sheet->widget.data())) {
        int index = tabs->indexOf(view.widget);
        if (index >= 0) tabs->removeTab(index);
      }
    }
  }
  // After the menu is deleted its menu action's QPointer reads null, so deleting the action next
  // does nothing rather than freeing it twice.
  delete view.widget.data();
  delete view.menu.data();
  delete view.action.data();
  controls_.erase(it);
}

void WindowView::createBodyControl(ControlView& view) {
  const ControlState& s = view.state;
  QWidget* parent = client_;
  QWidget* widget = nullptr;
  switch (s.type) {
    case ControlType::Button: {
      auto* button = new QPushButton(parent);
      // Without auto-default, a focused button does not become the default; only isDefault from
      // the model sets it.
      button->setAutoDefault(false);
      widget = button;
      break;
    }
    case ControlType::Check:
      widget = new QCheckBox(parent);
      break;
    case ControlType::Radio:
      widget = new QRadioButton(parent);
      // Radio buttons are not auto-exclusive, so which one is checked comes only from the model's
      // checked state.
      static_cast<QRadioButton*>(widget)->setAutoExclusive(false);
      break;
    case ControlType::Entry:
    case ControlType::Spin:
    case ControlType::Combo:
    case ControlType::Text:
      widget = new QLineEdit(parent);
      break;
    case ControlType::List:
      widget = new ListBox(units_, parent);
      break;
    case ControlType::Sheet:
      widget = new QTabWidget(parent);
      break;
    case ControlType::Tab: {
      // A tab is a page of its sheet; its controls stay on the client area
      // and are shown while the tab is the selected one.
      widget = new QWidget;
      if (ControlView* sheet = find(s.parent))
        if (auto* tabs = qobject_cast<QTabWidget*>(sheet->widget.data())) {
          // QSignalBlocker stops addTab's currentChanged, which would otherwise be sent as the
          // user choosing a tab, since applying_ is not yet set here.
          QSignalBlocker block(tabs);
          tabs->addTab(widget, QString());
        }
      break;
    }
    case ControlType::Group:
    case ControlType::Option:
      widget = new QGroupBox(parent);
      break;
    case ControlType::Box:
    case ControlType::Region:
    case ControlType::Panel: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(s.type == ControlType::Box ? QFrame::Box : QFrame::NoFrame);
      widget = frame;
      break;
    }
    case ControlType::Line: {
      auto* frame = new QFrame(parent);
      frame->setFrameShape(QFrame::HLine);
      widget = frame;
      break;
    }
    case ControlType::Image:
    case ControlType::Prompt:
    case ControlType::String:
    default:
      // Image, prompt, string and any type not listed become labels.
      widget = new QLabel(parent);
      break;
  }
  widget->setProperty(kControlProperty, s.number);
  widget->setObjectName(QStringLiteral("control:%1").arg(s.number));
  view.widget = widget;
  connectControl(view);
}

void WindowView::connectControl(ControlView& view) {
  int number = view.state.number;
  QWidget* widget = view.widget;
  // A ListBox reports through its own signals and gets no event filter, so its keys reach the
  // model only through keyPressed.
  if (auto* list = qobject_cast<ListBox*>(widget)) {
    connectList(list, number);
    return;
  }
  widget->installEventFilter(this);
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    // Any QAbstractButton, check and radio boxes included, sends a press with its control number
    // when clicked.
    connect(button, &QAbstractButton::clicked, this, [this, number] { send(UserInput::press(number)); });
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    // Typing only marks the entry as pending; flushPendingText sends the text when focus leaves or
    // before the next input.
    connect(edit, &QLineEdit::textEdited, this, [this, number] { pendingEntry_ = number; });
  } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
    // currentChanged gives a 0-based index and the model gets it 1-based, so the third tab sends
    // 3, matching applySheet's selected - 1.
    connect(tabs, &QTabWidget::currentChanged, this, [this, number](int index) {
      if (applying_ || index < 0) return;
      // The model decides what the new tab shows and sends it.
      send(UserInput::choose(number, index + 1));
    });
  }
}

void WindowView::connectList(ListBox* list, int number) {
  connect(list, &ListBox::rowChosen, this, [this, number](int row, int column) {
    UserInput input = UserInput::choose(number, row);
    input.column = column;
    send(input);
  });
  connect(list, &ListBox::keyPressed, this, [this, number](int code, int character, int row, int column) {
    send(UserInput::key(number, code, character, row, column));
  });
  connect(list, &ListBox::scrollAction, this,
          [this, number](int event) { send(UserInput::scroll(number, event)); });
  connect(list, &ListBox::thumbDragged, this,
          [this, number](int position) { send(UserInput::thumbTo(number, position)); });
  connect(list, &ListBox::headerClicked, this, [this, number](int column) { send(UserInput::header(number, column)); });
  connect(list, &ListBox::columnResized, this,
          [this, number](int column, int width) { send(UserInput::columnWidth(number, column, width)); });
}

void WindowView::restack() {
  // Containers are drawn first so that the controls on them stay clickable.
  for (auto& c : controls_)
    if (c->widget && (c->state.type == ControlType::Group || c->state.type == ControlType::Option ||
                      c->state.type == ControlType::Box || c->state.type == ControlType::Region ||
                      c->state.type == ControlType::Panel))
      c->widget->lower();
  // Sheets are lowered after the other containers, so they end up below any group or box drawn
  // over them.
  for (auto& c : controls_)
    if (c->widget && c->state.type == ControlType::Sheet) c->widget->lower();
}

void WindowView::applyControl(ControlView& view) {
  const ControlState& s = view.state;
  QWidget* widget = view.widget;
  if (!widget) return;
  if (s.type == ControlType::Tab) {
    applyTab(view);
    return;
  }
  // Tabs are handled through their sheet above, and every other control has its enabled state and
  // tip set here.
  widget->setEnabled(!s.disabled);
  widget->setToolTip(toQt(s.tip));
  QString caption = toQt(s.text);
  switch (s.type) {
    case ControlType::Button: {
      auto* button = static_cast<QPushButton*>(widget);
      button->setText(caption);
      button->setDefault(s.isDefault);
      if (!s.icon.empty()) button->setIcon(toolbarIcon(s.icon));
      break;
    }
    case ControlType::Check:
    case ControlType::Radio: {
      auto* button = static_cast<QAbstractButton*>(widget);
      button->setText(caption);
      button->setCheckable(true);
      button->setChecked(s.checked);
      break;
    }
    case ControlType::Entry:
    case ControlType::Spin:
    case ControlType::Combo:
    case ControlType::Text:
      applyEntry(view);
      break;
    case ControlType::List: {
      auto* list = static_cast<ListBox*>(widget);
      list->setColumns(s.columns);
      list->setSelectedRow(s.selected);
      list->setThumb(s.thumb);
      list->setScrollBarShown(s.vscroll);
      break;
    }
    case ControlType::Sheet:
      applySheet(view);
      break;
    case ControlType::Group:
    case ControlType::Option:
      static_cast<QGroupBox*>(widget)->setTitle(caption);
      break;
    case ControlType::Image: {
      auto* label = static_cast<QLabel*>(widget);
      QIcon icon = toolbarIcon(s.text.empty() ? s.icon : s.text);
      if (!icon.isNull()) label->setPixmap(icon.pixmap(32, 32));
      break;
    }
    case ControlType::Prompt:
    case ControlType::String: {
      auto* label = static_cast<QLabel*>(widget);
      // A string bound to a variable shows the value; a prompt its caption,
      // whose mnemonic is shown as the plain letter.
      QString text = s.type == ControlType::String && !s.screenText.empty() ? toQt(s.screenText)
                                                                            : toQt(withoutMnemonic(s.text));
      label->setText(text);
      break;
    }
    default:
      break;
  }
  // A width or height of 0 or less takes that part from the widget's size hint, so a button given
  // a width but no height gets its natural height.
  QRect geometry = units_.toPixels(s.position);
  if (geometry.width() <= 0 || geometry.height() <= 0) {
    QSize hint = widget->sizeHint();
    if (geometry.width() <= 0) geometry.setWidth(hint.width());
    if (geometry.height() <= 0) geometry.setHeight(hint.height());
  }
  widget->setGeometry(geometry);
  widget->setVisible(view.state.shown);
  // After a list or entry changes, the controls laid over list cells are raised again so the list
  // does not hide them.
  if (s.type == ControlType::List || isEntryLike(s.type)) raiseCellEditors();
}

void WindowView::raiseCellEditors() {
  // A control the model lays over a list's cell is drawn above the list.
  for (auto& c : controls_) {
    if (c->state.type != ControlType::List) continue;
    // Each of a list's prop::Edit entries holds a control number as text, parsed with std::atoi;
    // the list's own widget is skipped.
    for (const auto& [key, value] : c->state.other)
      if (key.first == prop::Edit)
        if (QWidget* editor = controlWidget(std::atoi(value.c_str())); editor && editor != c->widget)
          editor->raise();
  }
}

void WindowView::applyEntry(ControlView& view) {
  const ControlState& s = view.state;
  auto* edit = static_cast<QLineEdit*>(view.widget.data());
  const QString picture = toQt(s.text);
  // The validator is replaced only when the picture text changed or was never set, so reapplying
  // the same state keeps the existing validator.
  if (edit->property("tarskPicture").toString() != picture || !edit->property("tarskPicture").isValid()) {
    edit->setProperty("tarskPicture", picture);
    delete edit->validator();
    PictureValidator* validator = makePictureValidator(s.text, edit);
    edit->setValidator(validator);
    // A character past 16 bits takes two of the entry's units; the
    // validator holds the count of characters.
    edit->setMaxLength(validator && validator->maxLength() > 0 ? 2 * validator->maxLength() : 32767);
    // A validator whose maxLength is 0 right-aligns the entry; no validator, or a positive length,
    // left-aligns it.
    if (validator && validator->maxLength() == 0) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    else edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }
  edit->setReadOnly(s.readOnly);
  QString value = toQt(s.screenText);
  // What the model shows wins over what was typed and not yet reported:
  // it has either taken that text already or replaced it on purpose.
  if (edit->text() != value) {
    edit->setText(value);
    // The pending mark goes with the replaced text; when the text already matches, the mark is
    // kept only while the entry has focus, since the user may still be typing.
    if (pendingEntry_ == s.number) pendingEntry_ = 0;
  } else if (pendingEntry_ == s.number && !edit->hasFocus()) {
    pendingEntry_ = 0;
  }
}

void WindowView::applySheet(ControlView& view) {
  auto* tabs = static_cast<QTabWidget*>(view.widget.data());
  // selected is 1-based; 0 or an out-of-range number leaves the current tab, and the change is
  // made with signals blocked so it is not sent back.
  int index = view.state.selected - 1;
  if (index >= 0 && index < tabs->count() && tabs->currentIndex() != index) {
    QSignalBlocker block(tabs);
    tabs->setCurrentIndex(index);
  }
}

void WindowView::applyTab(ControlView& view) {
  ControlView* sheet = find(view.state.parent);
  if (!sheet) return;
  auto* tabs = qobject_cast<QTabWidget*>(sheet->widget.data());
  if (!tabs) return;
  int index = tabs->indexOf(view.widget);
  if (index < 0) return;
  QSignalBlocker block(tabs);
  tabs->setTabText(index, toQt(view.state.text));
  tabs->setTabEnabled(index, !view.state.disabled);
  tabs->setTabVisible(index, !view.state.hidden);
  tabs->setTabToolTip(index, toQt(view.state.tip));
  // The sheet is applied again after its tabs change, so the model's selected tab is current once
  // that tab exists.
  applySheet(*sheet);
}

// ------------------------------------------------------ menu bar, toolbar

void WindowView::createMenuControl(ControlView& view) {
  const ControlState& s = view.state;
  QMainWindow* main = this->main();
  if (!main) return;  // only the frame shows a menu bar
  ControlView* parent = s.parent != 0 ? find(s.parent) : nullptr;
  QMenu* parentMenu = parent ? parent->menu.data() : nullptr;
  int number = s.number;
  if (s.type == ControlType::Menu) {
    // A menu with no parent, or whose parent has no menu, goes on the menu bar; its title is set
    // later by applyMenuOrToolbar.
    QMenu* menu = parentMenu ? parentMenu->addMenu(QString()) : main->menuBar()->addMenu(QString());
    menu->setObjectName(QStringLiteral("control:%1").arg(number));
    view.menu = menu;
    view.action = menu->menuAction();
    return;
  }
  QAction* action = parentMenu ? parentMenu->addAction(QString()) : main->menuBar()->addAction(QString());
  action->setObjectName(QStringLiteral("control:%1").arg(number));
  // Only items send a press; a menu's own action just opens it.
  connect(action, &QAction::triggered, this, [this, number] { send(UserInput::press(number)); });
  view.action = action;
}

void WindowView::createToolbarControl(ControlView& view) {
  QMainWindow* main = this->main();
  if (!main) return;  // only the frame shows a toolbar
  // The toolbar is made with the first toolbar control and kept, with 16-pixel icons, the smallest
  // size toolbarIcon renders.
  if (!toolbar_) {
    QToolBar* bar = main->addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    toolbar_ = bar;
  }
  QToolBar* bar = toolbar();
  int number = view.state.number;
  // Buttons keep the order of their x positions, with a separator where the
  // definition leaves a gap between groups.
  QAction* before = nullptr;
  ControlView* previous = nullptr;
  // Among the other toolbar controls, before becomes the action of the one with the smallest x
  // right of this one and previous the one with the largest x at or left of it, so buttons keep x
  // order whatever order they arrive in.
  for (auto& c : controls_) {
    if (c.get() == &view || c->state.place != ControlPlace::Toolbar || !c->action) continue;
    if (c->state.position.x > view.state.position.x) {
      if (!before || c->state.position.x < find(before->property(kControlProperty).toInt())->state.position.x)
        before = c->action;
    } else if (!previous || c->state.position.x > previous->state.position.x) {
      previous = c.get();
    }
  }
  if (previous) {
    int end = previous->state.position.x + previous->state.position.width;
    // A separator goes in when the gap from the previous button's right edge is at least
    // kToolbarGroupGap: a previous button at x 10 with width 12 ends at 22, so a new one at x 26
    // gets a separator; with no later button, before is null and both are appended.
    if (view.state.position.x - end >= kToolbarGroupGap) bar->insertSeparator(before);
  }
  auto* action = new QAction(bar);
  action->setObjectName(QStringLiteral("control:%1").arg(number));
  action->setProperty(kControlProperty, number);
  bar->insertAction(before, action);
  // The button takes no focus, so clicking it does not move focus away from the control being
  // edited.
  if (QWidget* button = bar->widgetForAction(action)) {
    button->setObjectName(QStringLiteral("control:%1").arg(number));
    button->setFocusPolicy(Qt::NoFocus);
  }
  connect(action, &QAction::triggered, this, [this, number] { send(UserInput::press(number)); });
  view.action = action;
}

void WindowView::applyMenuOrToolbar(ControlView& view) {
  QAction* action = view.action;
  if (!action) return;
  const ControlState& s = view.state;
  // A menu's title is set on its QMenu and an item's text on its action; a toolbar button shows
  // the tip, or the caption when there is no tip, as its text, and the caption as icon text only
  // when no icon is drawn.
  if (view.menu) view.menu->setTitle(toQt(s.text));
  else if (s.place == ControlPlace::MenuBar) action->setText(toQt(s.text));
  if (s.place == ControlPlace::Toolbar) {
    QIcon icon = toolbarIcon(s.icon);
    if (!icon.isNull()) action->setIcon(icon);
    action->setText(toQt(withoutMnemonic(s.tip.empty() ? s.text : s.tip)));
    if (icon.isNull() && !s.text.empty()) action->setIconText(toQt(withoutMnemonic(s.text)));
  }
  action->setToolTip(toQt(s.tip));
  action->setStatusTip(toQt(s.status));
  action->setEnabled(!s.disabled);
  action->setVisible(!s.hidden);
  if (s.type == ControlType::Item) {
    // An item is checkable only while checked, so an unchecked item shows no check mark.
    action->setCheckable(s.checked);
    action->setChecked(s.checked);
  }
}

// ---------------------------------------------------------------- input

void WindowView::send(const UserInput& input) { screen_.send(state_.id, input); }

// The mark is cleared before sending, and sendDirect is used because send would flush every view
// again.
void WindowView::flushPendingText() {
  int number = pendingEntry_;
  if (number == 0) return;
  pendingEntry_ = 0;
  ControlView* view = find(number);
  auto* edit = view ? qobject_cast<QLineEdit*>(view->widget.data()) : nullptr;
  if (!edit) return;
  screen_.sendDirect(state_.id, UserInput::typed(number, fromQt(edit->text())));
}

void WindowView::setListRows(int control, const std::vector<std::vector<std::string>>& rows) {
  ControlView* view = find(control);
  if (!view || !view->widget) return;
  if (auto* list = qobject_cast<ListBox*>(view->widget.data())) list->setRows(rows);
}

void WindowView::focusControl(int number) {
  QWidget* widget = controlWidget(number);
  // Nothing happens when the control or a widget inside it already has focus, so repeated focus
  // messages neither move focus within a compound control nor show the status again.
  if (!widget || widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget())) return;
  widget->setFocus(Qt::OtherFocusReason);
  if (const ControlState* s = control(number); s && !s->status.empty()) screen_.showStatus(toQt(s->status));
}

bool WindowView::handleKey(int number, QKeyEvent* event) {
  int code = runtimeKeyCode(*event);
  // A key that runtimeKeyCode maps to 0 is left to Qt.
  if (code == 0) return false;
  const ControlView* view = find(number);
  bool entry = view && isEntryLike(view->state.type);
  bool forControl = view && alerted(view->state, code);
  if (!forControl && !reservedKey(code)) {
    // Typing and moving within a control is the control's own business.
    if (entry || number != 0) return false;
    int plain = code & 255;
    // On the client itself Tab still moves focus between controls; other unreserved keys there are
    // sent as control 0.
    if (plain == key::Tab) return false;
  }
  send(UserInput::key(number, code, runtimeKeyChar(*event)));
  // Enter, Esc, the function keys and alerted keys belong to the window (a
  // key left to travel up to the window's client would be sent again from
  // there); other reserved keys (Ctrl+C in an entry) still do their usual job.
  int plain = code & 255;
  return forControl || plain == key::Enter || plain == key::Esc || functionKey(code);
}

void WindowView::sendResize() {
  // The flag is cleared first so that the next resize can schedule a new report.
  resizeScheduled_ = false;
  if (!client_ || closing_) return;
  int width = units_.toUnitsX(client_->width());
  int height = units_.toUnitsY(client_->height());
  // Sizes go in dialog units, and only when they differ from what the model holds, so pixel steps
  // within one unit send nothing.
  if (width == state_.position.width && height == state_.position.height) return;
  screen_.sendDirect(state_.id, UserInput::resize(width, height));
}

void WindowView::closeForReal() { closing_ = true; }

bool WindowView::eventFilter(QObject* watched, QEvent* event) {
  if (closing_) return false;
  switch (event->type()) {
    case QEvent::Close:
      // Only the outer widget's Close is caught; Close on any other watched widget passes through.
      if (watched == outerWidget()) {
        // The program decides whether the window closes.
        event->ignore();
        send(UserInput::close());
        return true;
      }
      return false;
    case QEvent::Resize:
      // A maximised child window's client may be laid out without an event
      // of its own: its sub-window's size is watched as well.
      if ((watched == client_ || (watched == subWindow_ && subWindow_)) && !applying_ && !resizeScheduled_ &&
          outerWidget() && outerWidget()->isVisible()) {
        // One report for a burst of resize steps.
        resizeScheduled_ = true;
        // Deferred by zero, so a run of resize events within one loop turn gives a single report
        // of the final size.
        QTimer::singleShot(0, this, [this] { sendResize(); });
      }
      return false;
    case QEvent::Move:
      // Moves of a maximised window are not reported, nor moves made while the model's own
      // position is applied.
      if (watched == outerWidget() && !applying_ && outerWidget()->isVisible() && !outerWidget()->isMaximized()) {
        const QPoint at = outerWidget()->pos();
        screen_.sendDirect(state_.id, UserInput::move(units_.toUnitsX(at.x()), units_.toUnitsY(at.y())));
      }
      return false;
    case QEvent::WindowStateChange:
      if (watched == outerWidget() && !applying_) {
        const bool maximized = outerWidget()->isMaximized();
        if (maximized != state_.maximized) {
          state_.maximized = maximized;
          // Before the new size, which is reported on the next turn of the loop.
          screen_.sendDirect(state_.id, UserInput::maximize(maximized));
        }
      }
      return false;
    case QEvent::WindowActivate:
      // Sub-window activation is sent by the controller's subWindowActivated handler, so here only
      // the frame and top-level windows report it.
      if (watched == outerWidget() && !subWindow_) send(UserInput::activate());
      return false;
    case QEvent::KeyPress: {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || !inputAllowed_) return false;
      // Keys on the client itself go as control 0; keys on a body widget, or a child of one, go
      // with its control number.
      int number = watched == client_ ? 0 : controlOf(widget);
      return handleKey(number, static_cast<QKeyEvent*>(event));
    }
    default:
      return false;
  }
}

}  // namespace rt::qt
