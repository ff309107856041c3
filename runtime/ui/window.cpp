#include "runtime/ui/window.h"

#include <algorithm>
#include <utility>

#include "runtime/core/queue.h"
#include "runtime/core/thread_number.h"
#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {

constexpr int kListRowHeight = 9;     // dialog units per list row
constexpr int kListHeaderHeight = 10;
constexpr int kListBorder = 2;

std::string trimmed(std::string_view text, bool left) {
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  std::size_t begin = left ? text.find_first_not_of(' ') : 0;
  return std::string(text.substr(begin, end + 1 - begin));
}

std::string shownText(const std::optional<Picture>& picture, const Value& value) {
  if (!picture) return trimmed(value.toText(), false);
  return trimmed(picture->format(value), picture->kind() != Picture::Kind::String);
}

int rowsShownFor(const Control& c) {
  if (c.state.type != ControlType::List) return 0;
  bool header = std::any_of(c.state.columns.begin(), c.state.columns.end(),
                            [](const ListColumn& column) { return !column.header.empty(); });
  int usable = c.state.position.height - kListBorder - (header ? kListHeaderHeight : 0);
  return usable > 0 ? usable / kListRowHeight : 0;
}

ControlState stateFromDefinition(const ControlDefinition& d, ControlPlace place) {
  ControlState s;
  s.number = d.number;
  s.type = d.type;
  s.place = place;
  s.parent = d.parent;
  s.text = d.type == ControlType::Entry && !d.picture.empty() ? d.picture : d.text;
  s.position = d.position;
  s.hidden = d.flags & FlagHidden;
  s.disabled = d.flags & FlagDisabled;
  s.readOnly = d.flags & FlagReadOnly;
  s.isDefault = d.flags & FlagDefault;
  s.required = d.flags & FlagRequired;
  s.vscroll = d.flags & FlagVScroll;
  s.transparent = d.flags & FlagTransparent;
  s.icon = d.icon;
  s.tip = d.tip;
  s.status = d.status;
  s.standard = d.standard;
  if (d.type == ControlType::List) {
    s.columns = parseListFormat(d.format);
    if (!d.format.empty()) s.other[{prop::Format, 0}] = d.format;
  }
  if (d.type == ControlType::Sheet) s.selected = 1;
  return s;
}

void preparePictures(Control& c, const std::string& picture) {
  c.picture.reset();
  if (!picture.empty()) c.picture = Picture::parse(picture);
  c.columnPictures.clear();
  for (const auto& column : c.state.columns) c.columnPictures.push_back(Picture::parse(column.picture));
}

// Texts and buttons defined without a size take the size their text needs
// (about four dialog units a character in the dialog font).
void giveNaturalSize(ControlState& s) {
  bool button = s.type == ControlType::Button;
  bool sized = s.type == ControlType::String || s.type == ControlType::Prompt || button ||
               s.type == ControlType::Check || s.type == ControlType::Radio;
  if (!sized) return;
  if (s.position.width == 0) {
    int characters = 0;
    for (char ch : s.text)
      if (ch != '&') ++characters;
    int width = 4 * characters + (button ? 12 : 0);
    if (button && !s.icon.empty() && s.text.empty()) width = 16;
    if (s.type == ControlType::Check || s.type == ControlType::Radio) width += 12;
    s.position.width = width;
  }
  if (s.position.height == 0) s.position.height = button ? 14 : 10;
}

std::unique_ptr<Control> makeControl(const ControlDefinition& d, ControlPlace place) {
  auto c = std::make_unique<Control>();
  c->state = stateFromDefinition(d, place);
  if (place == ControlPlace::Body) giveNaturalSize(c->state);
  c->use = d.use;
  c->from = d.from;
  preparePictures(*c, d.picture);
  c->state.rowsShown = rowsShownFor(*c);
  return c;
}

// Tabs of a sheet in order; a sheet's Selected is the 1-based place of its tab.
std::vector<int> tabsOf(const Window::State& s, int sheet) {
  std::vector<int> tabs;
  for (const auto& c : s.controls)
    if (c->state.type == ControlType::Tab && c->state.parent == sheet) tabs.push_back(c->state.number);
  return tabs;
}

std::vector<std::string> listRow(const Control& c, std::span<const std::byte> entry) {
  std::vector<std::string> row;
  const auto& fields = c.from->description().fields;
  for (std::size_t i = 0; i < c.state.columns.size(); ++i) {
    if (i >= fields.size()) {
      row.emplace_back();
      continue;
    }
    Value value = readField(entry, fields[i]);
    row.push_back(shownText(i < c.columnPictures.size() ? c.columnPictures[i] : std::nullopt, value));
  }
  return row;
}

bool isEntryLike(ControlType type) {
  return type == ControlType::Entry || type == ControlType::Spin || type == ControlType::Combo ||
         type == ControlType::Text;
}

}  // namespace

// ---------------------------------------------------------------- State

Control* Window::State::find(int number) {
  for (auto& c : controls)
    if (c->state.number == number) return c.get();
  return nullptr;
}

const Control* Window::State::find(int number) const {
  for (const auto& c : controls)
    if (c->state.number == number) return c.get();
  return nullptr;
}

namespace detail {

Window::State& stateOf(Window& window) { return window.internals(); }
const Window::State& stateOf(const Window& window) { return const_cast<Window&>(window).internals(); }

Control* resolve(Window& window, int number, Window** owner) {
  Window::State& s = stateOf(window);
  if (Control* c = s.find(number)) {
    if (owner) *owner = &window;
    return c;
  }
  int frame = model::shared().frameWindow;
  if (frame == 0 || frame == s.window.id) return nullptr;
  Window* frameWindow = findWindow(frame);
  if (!frameWindow) return nullptr;
  Control* c = stateOf(*frameWindow).find(number);
  if (!c || c->state.place == ControlPlace::Body) return nullptr;
  if (owner) *owner = frameWindow;
  return c;
}

void sendWindow(Window::State& s) {
  if (s.open) model::emit(screen::WindowChanged{s.window});
}

void sendControl(const Window::State& s, const Control& c) {
  if (s.open) model::emit(screen::ControlChanged{s.window.id, c.state});
}

bool shown(const Window::State& s, const Control& c) {
  const Control* current = &c;
  for (int depth = 0; current && depth < 64; ++depth) {
    if (current->state.hidden) return false;
    if (current->state.parent == 0) return true;
    const Control* parent = s.find(current->state.parent);
    if (!parent) return true;
    if (parent->state.type == ControlType::Tab && current->state.type != ControlType::Tab) {
      const Control* sheet = s.find(parent->state.parent);
      if (sheet) {
        auto tabs = tabsOf(s, sheet->state.number);
        int place = sheet->state.selected;
        if (place < 1 || place > static_cast<int>(tabs.size()) || tabs[place - 1] != parent->state.number)
          return false;
      }
    }
    current = parent;
  }
  return true;
}

int rowsShown(const Control& c) { return rowsShownFor(c); }

bool storeText(Control& c, const std::string& text, bool requireValue) {
  std::optional<Value> value;
  if (c.picture) {
    value = c.picture->deformat(text);
  } else {
    value = Value(text);
  }
  if (!value) return false;
  if (requireValue && c.state.required && value->isBlank()) return false;
  if (c.use.bound()) {
    if (!c.use.fits(*value)) return false;
    c.use.set(*value);
    c.state.screenText = shownText(c.picture, c.use.get());
  } else {
    c.state.screenText = text;
  }
  return true;
}

void displayControl(Window::State& s, Control& c) {
  ControlType type = c.state.type;
  if (type == ControlType::List) {
    std::vector<std::vector<std::string>> rows;
    if (c.from) {
      for (std::size_t i = 1; i <= c.from->count(); ++i) rows.push_back(listRow(c, c.from->entry(i)));
    }
    if (!c.rowsSent || rows != c.rows) {
      c.rows = std::move(rows);
      c.rowsSent = true;
      if (s.open) model::emit(screen::ListContents{s.window.id, c.state.number, c.rows});
    }
    return;
  }
  if (!c.use.bound()) return;
  ControlState before = c.state;
  if (type == ControlType::Check) {
    c.state.checked = !c.use.isBlank();
  } else {
    c.state.screenText = shownText(c.picture, c.use.get());
  }
  if (c.state.checked != before.checked || c.state.screenText != before.screenText) sendControl(s, c);
}

void queueLocked(Window::State& s, const Event& event) {
  if (s.open) s.queue.push_back(event);
}

void focusControl(Window& window, int number) {
  Window::State& s = stateOf(window);
  Control* c = s.find(number);
  if (!c || c->state.place != ControlPlace::Body) return;
  // Bring the control's tab to the front first.
  for (const Control* p = c; p && p->state.parent != 0;) {
    const Control* parent = s.find(p->state.parent);
    if (parent && parent->state.type == ControlType::Tab && p->state.type != ControlType::Tab) {
      if (Control* sheet = s.find(parent->state.parent)) {
        auto tabs = tabsOf(s, sheet->state.number);
        auto it = std::find(tabs.begin(), tabs.end(), parent->state.number);
        int place = static_cast<int>(it - tabs.begin()) + 1;
        if (it != tabs.end() && sheet->state.selected != place) {
          sheet->state.selected = place;
          sendControl(s, *sheet);
          MailboxLock lock;
          queueLocked(s, Event{event::NewSelection, sheet->state.number});
        }
      }
    }
    p = parent;
  }
  if (s.focus == number) return;
  s.focus = number;
  if (s.open) model::emit(screen::FocusChanged{s.window.id, number});
  MailboxLock lock;
  queueLocked(s, Event{event::Selected, number});
}

}  // namespace detail

// ---------------------------------------------------------------- Window

Window::Window(WindowDefinition definition) : state_(std::make_unique<State>()) {
  state_->definition = std::move(definition);
}

Window::~Window() { close(); }

bool Window::isOpen() const { return state_->open; }
int Window::id() const { return state_->window.id; }
int Window::thread() const { return state_->window.thread; }
WindowKind Window::kind() const { return state_->definition.kind; }
const WindowDefinition& Window::definition() const { return state_->definition; }

void Window::open() {
  State& s = *state_;
  if (s.open) return;
  model::installThreadEndHook();
  const WindowDefinition& d = s.definition;
  s.window = WindowState{};
  s.window.id = model::newWindowId();
  s.window.thread = currentThreadNumber();
  s.window.kind = d.kind;
  s.window.label = d.label;
  s.window.title = d.title;
  s.window.position = d.position;
  s.window.font = d.font;
  s.window.flags = d.flags;
  s.window.icon = d.icon;
  if (d.kind == WindowKind::MdiChild) s.window.frame = model::shared().frameWindow;
  s.controls.clear();
  s.alerts.clear();
  s.handlers.clear();
  s.focus = 0;
  s.acceptAll = 0;
  for (const auto& c : d.controls) s.controls.push_back(makeControl(c, ControlPlace::Body));
  for (const auto& c : d.menuBar) s.controls.push_back(makeControl(c, ControlPlace::MenuBar));
  for (const auto& c : d.toolbar) s.controls.push_back(makeControl(c, ControlPlace::Toolbar));
  // The window shows its variables' values as it opens.
  for (auto& c : s.controls) {
    if (c->state.type == ControlType::List) {
      std::vector<std::vector<std::string>> rows;
      if (c->from)
        for (std::size_t i = 1; i <= c->from->count(); ++i) rows.push_back(listRow(*c, c->from->entry(i)));
      c->rows = std::move(rows);
      c->rowsSent = true;
    } else if (c->use.bound()) {
      if (c->state.type == ControlType::Check)
        c->state.checked = !c->use.isBlank();
      else
        c->state.screenText = shownText(c->picture, c->use.get());
    }
  }

  Window* below = nullptr;
  {
    MailboxLock lock;
    model::ThreadWindows& windows = model::threadWindows(s.window.thread);
    if (!windows.stack.empty()) below = windows.stack.back();
    windows.stack.push_back(this);
    model::registerWindow(s.window.id, this);
    s.queue.clear();
    s.open = true;
    s.queue.push_back(Event{event::OpenWindow, 0});
    s.queue.push_back(Event{event::Resized, 0});
  }
  if (d.kind == WindowKind::Frame) model::shared().frameWindow = s.window.id;
  if (below) {
    State& b = *below->state_;
    b.window.blocked = true;
    detail::sendWindow(b);
  }
  screen::WindowOpened opened{s.window, {}};
  for (const auto& c : s.controls) opened.controls.push_back(c->state);
  model::emit(opened);
  for (const auto& c : s.controls)
    if (c->state.type == ControlType::List && !c->rows.empty())
      model::emit(screen::ListContents{s.window.id, c->state.number, c->rows});

  // A new window becomes the active one.
  auto& activation = model::shared().activation;
  int previous = model::activeWindow();
  activation.push_back(s.window.id);
  if (previous != 0) postToWindow(previous, event::LoseFocus);
}

void Window::close() {
  State& s = *state_;
  if (!s.open) return;
  Window* newTop = nullptr;
  {
    MailboxLock lock;
    model::unregisterWindow(s.window.id);
    if (model::ThreadWindows* windows = model::findThreadWindows(s.window.thread)) {
      auto& stack = windows->stack;
      stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
      if (!stack.empty()) {
        newTop = stack.back();
        // A thread asked to close down closes its next window too.
        if (windows->closingDown) newTop->state_->queue.push_back(Event{event::CloseDown, 0});
      } else {
        windows->closingDown = false;
      }
    }
    s.open = false;
    s.queue.clear();
  }
  auto& shared = model::shared();
  if (shared.frameWindow == s.window.id) shared.frameWindow = 0;
  bool wasActive = model::activeWindow() == s.window.id;
  auto& activation = shared.activation;
  activation.erase(std::remove(activation.begin(), activation.end(), s.window.id), activation.end());
  if (newTop && newTop->state_->window.blocked) {
    newTop->state_->window.blocked = false;
    detail::sendWindow(*newTop->state_);
  }
  model::emit(screen::WindowClosed{s.window.id});
  if (wasActive && !activation.empty()) postToWindow(activation.back(), event::GainFocus);
}

Value Window::get(int control, PropertyId property) const {
  const State& s = *state_;
  if (!s.open) return Value();
  if (control == 0) {
    switch (property.number) {
      case prop::Text: return Value(s.window.title);
      case prop::XPos: return s.window.position.x;
      case prop::YPos: return s.window.position.y;
      case prop::Width:
      case prop::ClientWidth: return s.window.position.width;
      case prop::Height:
      case prop::ClientHeight: return s.window.position.height;
      case prop::MinWidth: return s.window.minWidth;
      case prop::MinHeight: return s.window.minHeight;
      case prop::MaxWidth: return s.window.maxWidth;
      case prop::MaxHeight: return s.window.maxHeight;
      case prop::AcceptAll: return s.acceptAll;
      case prop::Thread: return s.window.thread;
      case prop::Blocked: return s.window.blocked ? 1 : 0;
      case prop::Icon: return Value(s.window.icon);
      case prop::Alert: {
        auto it = s.alerts.find(property.index);
        return it == s.alerts.end() ? 0 : it->second;
      }
      case prop::NextField: {
        // The client-area control after the one given as index (0: the first).
        bool take = property.index == 0;
        for (const auto& c : s.controls) {
          if (c->state.place != ControlPlace::Body) continue;
          if (take) return c->state.number;
          if (c->state.number == property.index) take = true;
        }
        return 0;
      }
      default: {
        auto it = s.window.other.find({property.number, property.index});
        return it == s.window.other.end() ? Value() : Value(it->second);
      }
    }
  }
  Window* self = const_cast<Window*>(this);
  Window* owner = nullptr;
  const Control* found = detail::resolve(*self, control, &owner);
  if (!found) return Value();
  const Control& c = *found;
  const ControlState& cs = c.state;
  const State& os = *owner->state_;
  auto flag = [](bool b) { return Value(b ? 1 : 0); };
  switch (property.number) {
    case prop::Type: return static_cast<int>(cs.type);
    case prop::Text: return Value(cs.text);
    case prop::ScreenText: return Value(cs.screenText);
    case prop::Parent: return cs.parent;
    case prop::Disabled: return flag(cs.disabled);
    case prop::Hide: return flag(cs.hidden);
    case prop::Visible: return flag(os.open && detail::shown(os, c));
    case prop::ReadOnly: return flag(cs.readOnly);
    case prop::Default: return flag(cs.isDefault);
    case prop::Required: return flag(cs.required);
    case prop::Checked: return flag(cs.checked);
    case prop::VScroll: return flag(cs.vscroll);
    case prop::Transparent: return flag(cs.transparent);
    case prop::Icon: return Value(cs.icon);
    case prop::ToolTip: return Value(cs.tip);
    case prop::StatusText: return Value(cs.status);
    case prop::XPos: return cs.position.x;
    case prop::YPos: return cs.position.y;
    case prop::Width: return cs.position.width;
    case prop::Height: return cs.position.height;
    case prop::Items: return rowsShownFor(c);
    case prop::Selected: return cs.selected;
    case prop::VScrollPos: return cs.thumb;
    case prop::MouseDownRow: return c.mouseRow;
    case prop::MouseDownColumn: return c.mouseColumn;
    case prop::Use: return c.use.get();
    case prop::Alert: {
      auto it = cs.alerts.find(property.index);
      return it == cs.alerts.end() ? 0 : it->second;
    }
    case prop::ColumnPicture:
    case prop::ColumnFormat: {
      int i = property.index - 1;
      if (i < 0 || i >= static_cast<int>(cs.columns.size())) return Value(std::string());
      const ListColumn& column = cs.columns[i];
      return Value(property.number == prop::ColumnPicture ? column.picture : column.format);
    }
    case prop::NextField: {
      bool take = false;
      for (const auto& other : os.controls) {
        if (other->state.place != ControlPlace::Body) continue;
        if (take) return other->state.number;
        if (other.get() == &c) take = true;
      }
      return 0;
    }
    default: {
      auto it = cs.other.find({property.number, property.index});
      return it == cs.other.end() ? Value() : Value(it->second);
    }
  }
}

void Window::set(int control, PropertyId property, const Value& value) {
  State& s = *state_;
  if (!s.open) return;
  if (control == 0) {
    Rect& r = s.window.position;
    switch (property.number) {
      case prop::Text: s.window.title = value.toText(); break;
      case prop::XPos: r.x = static_cast<int>(value.toInteger()); break;
      case prop::YPos: r.y = static_cast<int>(value.toInteger()); break;
      case prop::Width:
      case prop::ClientWidth: r.width = static_cast<int>(value.toInteger()); break;
      case prop::Height:
      case prop::ClientHeight: r.height = static_cast<int>(value.toInteger()); break;
      case prop::MinWidth: s.window.minWidth = static_cast<int>(value.toInteger()); break;
      case prop::MinHeight: s.window.minHeight = static_cast<int>(value.toInteger()); break;
      case prop::MaxWidth: s.window.maxWidth = static_cast<int>(value.toInteger()); break;
      case prop::MaxHeight: s.window.maxHeight = static_cast<int>(value.toInteger()); break;
      case prop::AcceptAll: s.acceptAll = static_cast<int>(value.toInteger()); return;
      case prop::Icon: s.window.icon = value.toText(); break;
      case prop::Alert:
        if (value.toInteger() == 0)
          s.alerts.erase(property.index);
        else
          s.alerts[property.index] = static_cast<int>(value.toInteger());
        return;
      case prop::Thread:
      case prop::Blocked:
      case prop::NextField: return;  // read only
      default: s.window.other[{property.number, property.index}] = value.toText(); break;
    }
    detail::sendWindow(s);
    return;
  }
  Window* owner = nullptr;
  Control* found = detail::resolve(*this, control, &owner);
  if (!found) return;
  Control& c = *found;
  ControlState& cs = c.state;
  State& os = *owner->state_;
  int number = static_cast<int>(value.toInteger());
  switch (property.number) {
    case prop::Text:
      cs.text = value.toText();
      if (cs.type == ControlType::Entry) preparePictures(c, cs.text);
      break;
    case prop::ScreenText: cs.screenText = value.toText(); break;
    case prop::Parent: cs.parent = number; break;
    case prop::Disabled: cs.disabled = number != 0; break;
    case prop::Hide: cs.hidden = number != 0; break;
    case prop::ReadOnly: cs.readOnly = number != 0; break;
    case prop::Default: cs.isDefault = number != 0; break;
    case prop::Required: cs.required = number != 0; break;
    case prop::Checked: cs.checked = number != 0; break;
    case prop::VScroll: cs.vscroll = number != 0; break;
    case prop::Transparent: cs.transparent = number != 0; break;
    case prop::Icon: cs.icon = value.toText(); break;
    case prop::ToolTip: cs.tip = value.toText(); break;
    case prop::StatusText: cs.status = value.toText(); break;
    case prop::XPos: cs.position.x = number; break;
    case prop::YPos: cs.position.y = number; break;
    case prop::Width: cs.position.width = number; break;
    case prop::Height: cs.position.height = number; break;
    case prop::Selected: cs.selected = number; break;
    case prop::VScrollPos: cs.thumb = std::clamp(number, 0, 100); break;
    case prop::MouseDownRow: c.mouseRow = number; return;
    case prop::MouseDownColumn: c.mouseColumn = number; return;
    case prop::Use: c.use.set(value); detail::displayControl(os, c); return;
    case prop::Format:
      cs.other[{prop::Format, 0}] = value.toText();
      cs.columns = parseListFormat(value.toText());
      preparePictures(c, c.picture ? c.picture->text() : std::string());
      c.rowsSent = false;
      break;
    case prop::Alert:
      if (number == 0)
        cs.alerts.erase(property.index);
      else
        cs.alerts[property.index] = number;
      break;
    case prop::Type:
    case prop::Visible:
    case prop::Items:
    case prop::NextField:
    case prop::ColumnFormat: return;  // read only
    default: cs.other[{property.number, property.index}] = value.toText(); break;
  }
  cs.rowsShown = rowsShownFor(c);
  detail::sendControl(os, c);
}

bool Window::has(int control) const { return state_->find(control) != nullptr; }

std::vector<int> Window::controls() const {
  std::vector<int> numbers;
  for (const auto& c : state_->controls) numbers.push_back(c->state.number);
  return numbers;
}

int Window::create(ControlDefinition definition, ControlPlace place) {
  State& s = *state_;
  if (!s.open) return 0;
  if (definition.number == 0 || s.find(definition.number)) {
    int highest = 0;
    for (const auto& c : s.controls) highest = std::max(highest, c->state.number);
    definition.number = highest + 1;
  }
  auto control = makeControl(definition, place);
  Control& c = *control;
  s.controls.push_back(std::move(control));
  if (c.use.bound()) {
    if (c.state.type == ControlType::Check)
      c.state.checked = !c.use.isBlank();
    else
      c.state.screenText = shownText(c.picture, c.use.get());
  }
  detail::sendControl(s, c);
  return c.state.number;
}

void Window::destroy(int control) {
  State& s = *state_;
  auto it = std::find_if(s.controls.begin(), s.controls.end(),
                         [&](const auto& c) { return c->state.number == control; });
  if (it == s.controls.end()) return;
  s.controls.erase(it);
  if (s.focus == control) s.focus = 0;
  if (s.open) model::emit(screen::ControlDestroyed{s.window.id, control});
}

namespace {
template <typename Change>
void forRange(Window& window, int first, int last, Change change) {
  if (last == 0 || last < first) last = first;
  for (int n = first; n <= last; ++n) {
    Window* owner = nullptr;
    if (Control* c = detail::resolve(window, n, &owner)) {
      if (change(*c)) detail::sendControl(detail::stateOf(*owner), *c);
    }
  }
}
}  // namespace

void Window::hide(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return !std::exchange(c.state.hidden, true); });
}
void Window::unhide(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return std::exchange(c.state.hidden, false); });
}
void Window::enable(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return std::exchange(c.state.disabled, false); });
}
void Window::disable(int first, int last) {
  forRange(*this, first, last, [](Control& c) { return !std::exchange(c.state.disabled, true); });
}

Rect Window::position(int control) const {
  if (control == 0) return state_->window.position;
  const Control* c = detail::resolve(const_cast<Window&>(*this), control);
  return c ? c->state.position : Rect{};
}

void Window::setPosition(int control, const Rect& rect) {
  State& s = *state_;
  if (!s.open) return;
  if (control == 0) {
    s.window.position = rect;
    detail::sendWindow(s);
    return;
  }
  Window* owner = nullptr;
  Control* c = detail::resolve(*this, control, &owner);
  if (!c || c->state.position == rect) return;
  c->state.position = rect;
  c->state.rowsShown = rowsShownFor(*c);
  detail::sendControl(*owner->state_, *c);
}

void Window::select(int control) {
  State& s = *state_;
  if (!s.open) return;
  if (control != 0) {
    detail::focusControl(*this, control);
    return;
  }
  s.acceptAll = 1;
  for (auto& c : s.controls) {
    if (c->state.place != ControlPlace::Body || !isEntryLike(c->state.type)) continue;
    if (c->state.disabled || !c->use.bound()) continue;
    if (!detail::storeText(*c, c->state.screenText, true)) {
      s.acceptAll = 0;
      detail::focusControl(*this, c->state.number);
      return;
    }
    detail::sendControl(s, *c);
  }
  s.acceptAll = 0;
  post(event::Completed);
}

void Window::display(int control) {
  State& s = *state_;
  if (!s.open) return;
  if (control != 0) {
    if (Control* c = s.find(control)) detail::displayControl(s, *c);
    return;
  }
  for (auto& c : s.controls) detail::displayControl(s, *c);
}

void Window::update(int control) {
  State& s = *state_;
  if (!s.open) return;
  for (auto& c : s.controls) {
    if (control != 0 && c->state.number != control) continue;
    if (!c->use.bound()) continue;
    if (isEntryLike(c->state.type)) {
      detail::storeText(*c, c->state.screenText);
    } else if (c->state.type == ControlType::Check) {
      c->use.set(c->state.checked ? 1 : 0);
    }
  }
}

void Window::bind(int control, const AnyRef& use) {
  State& s = *state_;
  Control* c = s.find(control);
  if (!c) return;
  c->use = use;
  if (s.open) detail::displayControl(s, *c);
}

void Window::setQueue(int control, Queue* queue) {
  if (Control* c = state_->find(control)) {
    c->from = queue;
    c->rowsSent = false;
  }
}

void Window::post(int event, int control) {
  MailboxLock lock;
  detail::queueLocked(*state_, Event{event, control});
}

int Window::registerHandler(int event, std::function<void()> handler, int control) {
  State& s = *state_;
  int id = s.nextHandler++;
  s.handlers.push_back(EventHandler{id, event, control, std::move(handler)});
  return id;
}

void Window::unregisterHandler(int id) {
  auto& handlers = state_->handlers;
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                [id](const EventHandler& h) { return h.id == id; }),
                 handlers.end());
}

Window* findWindow(int id) {
  MailboxLock lock;
  return model::lookupWindow(id);
}

Window* topWindow() {
  MailboxLock lock;
  model::ThreadWindows* windows = model::findThreadWindows(currentThreadNumber());
  return windows && !windows->stack.empty() ? windows->stack.back() : nullptr;
}

Value systemProperty(PropertyId property) {
  switch (property.number) {
    case prop::TargetWindow: {
      Window* top = topWindow();
      return top ? top->id() : 0;
    }
    case prop::ActiveThread: {
      int active = model::activeWindow();
      Window* window = active ? findWindow(active) : nullptr;
      return window ? window->thread() : 0;
    }
    case prop::DeferMoves: return model::shared().deferMoves;
    default: return Value();
  }
}

void setSystemProperty(PropertyId property, const Value& value) {
  if (property.number == prop::DeferMoves) model::shared().deferMoves = static_cast<int>(value.toInteger());
}

}  // namespace rt
