// The controls of an open window: how a definition becomes a control, what
// a control shows, whether it is shown, and how typed text reaches its
// variable.
#include <algorithm>
#include <utility>

#include "runtime/core/queue.h"
#include "runtime/core/threads.h"
#include "runtime/ui/model.h"
#include "runtime/ui/screen_areas.h"
#include "runtime/ui/window_state.h"

namespace rt {
namespace {


// Trailing spaces always go; leading spaces go only when left is set. An empty or all-space text
// returns an empty string before begin is computed, so begin can never pass end. Example: "  12  "
// gives "12" with left and "  12" without.
std::string trimmed(std::string_view text, bool left) {
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  std::size_t begin = left ? text.find_first_not_of(' ') : 0;
  return std::string(text.substr(begin, end + 1 - begin));
}

}  // namespace

// Linear search in the window's control order. The first control with the number wins, so with
// duplicate numbers the earlier one is returned; nullptr when there is none.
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

// Without a picture the value's own text loses only its trailing spaces. With a picture, leading
// spaces are dropped as well unless it is a string picture, so padded numbers lose their padding
// while string contents keep their leading blanks.
std::string shownText(const std::optional<Picture>& picture, const Value& value) {
  if (!picture) return trimmed(value.toText(), false);
  return trimmed(picture->format(value), picture->kind() != Picture::Kind::String);
}

// Whole rows a list can show: the height, less the border, less the header height when any column
// has a non-empty header, divided by the row height. Non-list controls, and lists too small for
// one row, give 0.
int rowsShown(const Control& c) {
  if (c.state.type != ControlType::List) return 0;
  bool header = std::any_of(c.state.columns.begin(), c.state.columns.end(),
                            [](const ListColumn& column) { return !column.header.empty(); });
  int usable = c.state.position.height - kListBorder - (header ? kListHeaderHeight : 0);
  return usable > 0 ? usable / kListRowHeight : 0;
}

// Each flag bit becomes its own bool. An entry with a picture carries the picture as its text in
// place of the defined text. A list parses its format into columns and keeps the raw format under
// the Format property (index 0) when it is non-empty. A sheet starts on its first tab, since
// Selected is 1-based.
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

// Pictures are rebuilt from nothing, so a repeated call leaves none from before. An empty picture
// string means no picture. Each column gets the picture parsed from its own picture text, in
// column order, so columnPictures lines up with columns by index.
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
  // Only strings, prompts, buttons, check boxes and radios are sized here; other types keep a zero
  // width or height.
  bool sized = s.type == ControlType::String || s.type == ControlType::Prompt || button ||
               s.type == ControlType::Check || s.type == ControlType::Radio;
  if (!sized) return;
  if (s.position.width == 0) {
    int characters = 0;
    // Ampersands mark mnemonics and take no room: "&Save" counts 4 characters, so as a button it
    // is 4*4+12 = 28 wide.
    for (char ch : s.text)
      if (ch != '&') ++characters;
    int width = 4 * characters + (button ? 12 : 0);
    // An icon-only button is 16 wide, overriding the text width. Check boxes and radios add 12 for
    // their box.
    if (button && !s.icon.empty() && s.text.empty()) width = 16;
    if (s.type == ControlType::Check || s.type == ControlType::Radio) width += 12;
    s.position.width = width;
  }
  // Height is filled in independently of width: 14 for buttons and 10 for the others.
  if (s.position.height == 0) s.position.height = button ? 14 : 10;
}

// Natural sizing applies only to controls placed in the body; controls in other places keep their
// defined position. The pictures are prepared after the state, so the column pictures follow the
// columns parsed from the format. rowsShown comes last because it needs the final height.
std::unique_ptr<Control> makeControl(const ControlDefinition& d, ControlPlace place) {
  auto c = std::make_unique<Control>();
  c->state = stateFromDefinition(d, place);
  if (place == ControlPlace::Body) giveNaturalSize(c->state);
  c->use = d.use;
  c->from = d.from;
  preparePictures(*c, d.picture);
  c->state.rowsShown = rowsShown(*c);
  return c;
}

// Tabs of a sheet in order; a sheet's Selected is the 1-based place of its tab.
std::vector<int> tabsOf(const Window::State& s, int sheet) {
  // Tabs are collected in the window's control order, which fixes what places 1, 2, ... of
  // Selected mean.
  std::vector<int> tabs;
  for (const auto& c : s.controls)
    if (c->state.type == ControlType::Tab && c->state.parent == sheet) tabs.push_back(c->state.number);
  return tabs;
}

// Column i reads field i of the queue entry, so columns map to fields by position. Columns beyond
// the queue's fields get empty cells, and a column with no picture shows the value's plain text.
// from is dereferenced here without a check, so callers need it set.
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

// The const overload casts away const only to reach internals() and returns a const reference.
Window::State& stateOf(Window& window) { return window.internals(); }
const Window::State& stateOf(const Window& window) { return const_cast<Window&>(window).internals(); }

// Looks first in the window itself, then in the shared frame window. From the frame, only controls
// whose place is not Body are taken, so a frame's body controls never answer for another window.
// Returns nullptr when there is no frame or the window is the frame itself. owner, when given,
// receives the window that holds the control.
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

// Nothing is sent while the window is not open.
void sendWindow(Window::State& s) {
  if (s.open) model::emit(screen::WindowChanged{s.window});
}

// Sizes are clamped to the minimum and then to the maximum; a limit of 0 means none. The maximum
// wins a conflict: minWidth 200, maxWidth 150 and width 100 give 200, then 150. The normal
// rectangle follows only while the window is not maximized.
void placeWindow(Window::State& s, Rect r) {
  WindowState& w = s.window;
  if (w.minWidth > 0) r.width = std::max(r.width, w.minWidth);
  if (w.minHeight > 0) r.height = std::max(r.height, w.minHeight);
  if (w.maxWidth > 0) r.width = std::min(r.width, w.maxWidth);
  if (w.maxHeight > 0) r.height = std::min(r.height, w.maxHeight);
  if (w.kind == WindowKind::MdiChild) {
    // A child window belongs inside its frame's area.
    Window* frame = w.frame ? findWindow(w.frame) : nullptr;
    if (frame) {
      const Rect f = frame->position(0);
      const Rect area{0, 0, f.width, f.height};
      // The child is kept within its frame's area taken at origin 0,0. This happens only when
      // screen areas are known and the frame has a width.
      if (!screenAreas().empty() && f.width > 0) r = keptOnScreens(r, {&area, 1});
    }
  } else {
    r = keptOnScreens(r, screenAreas());
  }
  w.position = r;
  if (!w.maximized) s.normal = r;
}

void sendControl(const Window::State& s, Control& c) {
  // Shown state and alert keys are recomputed first, so the screen always gets the current ones.
  decide(s, c);
  if (s.open) model::emit(screen::ControlChanged{s.window.id, c.state});
}

// The control's and the window's alert keys are merged into one sorted list without duplicates:
// {5,3} and {3} give {3,5}. Returns true when either that list or the shown state differs from
// what the state held, so callers send only real changes.
bool decide(const Window::State& s, Control& c) {
  std::vector<int> keys;
  for (const auto& [slot, key] : c.state.alerts) keys.push_back(key);
  for (const auto& [slot, key] : s.alerts) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  const bool shownNow = shown(s, c);
  const bool changed = c.state.shown != shownNow || c.state.alertKeys != keys;
  c.state.shown = shownNow;
  c.state.alertKeys = std::move(keys);
  return changed;
}

// Only the controls whose shown state or alert keys changed are sent.
void redecide(Window::State& s) {
  for (auto& c : s.controls)
    if (decide(s, *c) && s.open) model::emit(screen::ControlChanged{s.window.id, c->state});
}

// A control is shown when neither it nor any ancestor is hidden and every tab on the way up is the
// selected tab of its sheet. A parent number with no control counts as the top. The depth cap ends
// a parent cycle with true. A tab itself is not checked against the selection, only the controls
// on it. A Selected outside 1..tab count hides every page of the sheet.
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


// The picture deformats the text, or the text becomes a plain text value. Returns false, changing
// nothing, when the picture rejects the text, when a required control would be blank while
// requireValue is set, or when the bound variable can't hold the value. A bound control then shows
// its variable formatted again; an unbound one keeps the text as typed.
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

// Queue entries are 1-based; a list without a queue gives no rows.
std::vector<std::vector<std::string>> snapshotRows(const Control& c) {
  std::vector<std::vector<std::string>> rows;
  if (c.from)
    for (std::size_t i = 1; i <= c.from->count(); ++i) rows.push_back(listRow(c, c.from->entry(i)));
  return rows;
}

// Returns whether what the screen should show changed. A check box is checked when its variable is
// not blank. Other controls compare the formatted variable with the current screen text. Unbound
// controls never change here.
bool takeVariable(Control& c) {
  if (!c.use.bound()) return false;
  if (c.state.type == ControlType::Check) {
    bool checked = !c.use.isBlank();
    return std::exchange(c.state.checked, checked) != checked;
  }
  std::string text = shownText(c.picture, c.use.get());
  if (text == c.state.screenText) return false;
  c.state.screenText = std::move(text);
  return true;
}

// A list's rows go out the first time and later only when the snapshot differs from the rows kept
// last.
void displayControl(Window::State& s, Control& c) {
  if (c.state.type != ControlType::List) {
    if (takeVariable(c)) sendControl(s, c);
    return;
  }
  std::vector<std::vector<std::string>> rows = snapshotRows(c);
  if (c.rowsSent && rows == c.rows) return;
  c.rows = std::move(rows);
  c.rowsSent = true;
  if (s.open) model::emit(screen::ListContents{s.window.id, c.state.number, c.rows});
}

// Callers hold the mailbox lock. Events for a window that is not open are dropped.
void queueLocked(Window::State& s, const Event& event) {
  if (s.open) s.queue.push_back(event);
}

// Unknown numbers and non-body controls are ignored. Each tab on the way up that is not selected
// gets selected, the window's controls are decided again, and NewSelection is queued for its
// sheet. Selected is queued only when the focus actually moves.
void focusControl(Window& window, int number) {
  Window::State& s = stateOf(window);
  Control* c = s.find(number);
  if (!c || c->state.place != ControlPlace::Body) return;
  // A prompt takes no focus: it hands it to the control after it, as its
  // mnemonic does.
  if (c->state.type == ControlType::Prompt) {
    auto at = std::find_if(s.controls.begin(), s.controls.end(), [c](const auto& p) { return p.get() == c; });
    // The control after the prompt in window order must also be in the body; a prompt that is last
    // does nothing.
    if (at == s.controls.end() || ++at == s.controls.end() || (*at)->state.place != ControlPlace::Body) return;
    c = at->get();
    number = c->state.number;
  }
  // Bring the control's tab to the front first.
  for (const Control* p = c; p && p->state.parent != 0;) {
    const Control* parent = s.find(p->state.parent);
    if (parent && parent->state.type == ControlType::Tab && p->state.type != ControlType::Tab) {
      if (Control* sheet = s.find(parent->state.parent)) {
        auto tabs = tabsOf(s, sheet->state.number);
        auto it = std::find(tabs.begin(), tabs.end(), parent->state.number);
        // The 1-based place of this tab among its sheet's tabs.
        int place = static_cast<int>(it - tabs.begin()) + 1;
        if (it != tabs.end() && sheet->state.selected != place) {
          sheet->state.selected = place;
          sendControl(s, *sheet);
          redecide(s);
          MailboxLock lock;
          queueLocked(s, Event{event::NewSelection, sheet->state.number});
        }
      }
    }
    p = parent;
  }
  // Focusing the focused control again emits and queues nothing, though any tab brought forward
  // above stays selected.
  if (s.focus == number) return;
  s.focus = number;
  if (s.open) model::emit(screen::FocusChanged{s.window.id, number});
  MailboxLock lock;
  queueLocked(s, Event{event::Selected, number});
}

}  // namespace detail
}  // namespace rt
