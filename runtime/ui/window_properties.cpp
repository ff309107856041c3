// Reading and writing the properties of a window and its controls by number.
#include <algorithm>

#include "runtime/ui/model.h"
#include "runtime/ui/window.h"
#include "runtime/ui/window_state.h"

namespace rt {

using detail::preparePictures;
using detail::rowsShown;

Value Window::get(int control, PropertyId property) const {
  const State& s = *state_;
  // A closed window answers every property, of the window and of its controls, with an empty
  // Value.
  if (!s.open) return Value();
  if (control == 0) {
    switch (property.number) {
      case prop::Text: return Value(s.window.title);
      case prop::XPos: return s.window.position.x;
      case prop::YPos: return s.window.position.y;
      // Width and ClientWidth read the same rect field, and so do Height and ClientHeight; no
      // separate client size is kept.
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
      case prop::Maximize: return s.window.maximized ? 1 : 0;
      case prop::Icon: return Value(s.window.icon);
      case prop::Alert: {
        auto it = s.alerts.find(property.index);
        // An alert slot that was never set reads 0.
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
        // Unlisted properties are kept as text under their number and index; an unset one reads as
        // an empty Value.
        auto it = s.window.other.find({property.number, property.index});
        return it == s.window.other.end() ? Value() : Value(it->second);
      }
    }
  }
  // resolve takes a non-const Window, but here it is only read.
  Window* self = const_cast<Window*>(this);
  Window* owner = nullptr;
  const Control* found = detail::resolve(*self, control, &owner);
  if (!found) return Value();
  const Control& c = *found;
  const ControlState& cs = c.state;
  // The owner's state, not this window's, decides Visible and NextField for a control found in
  // another window.
  const State& os = *owner->state_;
  auto flag = [](bool b) { return Value(b ? 1 : 0); };
  switch (property.number) {
    case prop::Type: return static_cast<int>(cs.type);
    case prop::Text: return Value(cs.text);
    case prop::ScreenText: return Value(cs.screenText);
    case prop::Parent: return cs.parent;
    case prop::Disabled: return flag(cs.disabled);
    case prop::Hide: return flag(cs.hidden);
    // Hide is the control's own flag. Visible asks detail::shown, and is 0 whenever the owner is
    // closed.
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
    case prop::Items: return rowsShown(c);
    case prop::Selected: return cs.selected;
    case prop::VScrollPos: return cs.thumb;
    case prop::MouseDownRow: return c.mouseRow;
    case prop::MouseDownColumn: return c.mouseColumn;
    case prop::Use: return c.use.get();
    case prop::Alert: {
      auto it = cs.alerts.find(property.index);
      return it == cs.alerts.end() ? 0 : it->second;
    }
    case prop::ColumnWidth: {
      int i = property.index - 1;
      // Column indexes start at 1, so index 1 reads columns[0]; index 0 or one past the end reads
      // 0.
      return i < 0 || i >= static_cast<int>(cs.columns.size()) ? 0 : cs.columns[i].width;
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
        // For a menu bar or toolbar control, take is never set, so the answer is 0. The last body
        // control also gets 0.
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
  // Window properties change state and then send the window once at the end. AcceptAll, Alert and
  // the read-only numbers return before that send.
  if (control == 0) {
    Rect& r = s.window.position;
    switch (property.number) {
      case prop::Text: s.window.title = value.toText(); break;
      // These write the rect directly: unlike setPosition, there is no placeWindow and no Resized
      // event.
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
      // AcceptAll is only stored; nothing is sent.
      case prop::AcceptAll: s.acceptAll = static_cast<int>(value.toInteger()); return;
      case prop::Icon: s.window.icon = value.toText(); break;
      case prop::Maximize: s.window.maximized = value.toInteger() != 0; break;
      case prop::Alert:
        // Writing 0 removes the alert slot; any other value sets it. The window is then redecided
        // rather than resent.
        if (value.toInteger() == 0)
          s.alerts.erase(property.index);
        else
          s.alerts[property.index] = static_cast<int>(value.toInteger());
        detail::redecide(s);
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
  // The value is converted to an integer once; the flag, position and number cases all use it.
  int number = static_cast<int>(value.toInteger());
  switch (property.number) {
    case prop::Text:
      cs.text = value.toText();
      // An entry's pictures are prepared again from its new text.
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
    // The thumb is kept between 0 and 100. For example, 150 becomes 100 and -5 becomes 0.
    case prop::VScrollPos: cs.thumb = std::clamp(number, 0, 100); break;
    // The mouse row and column are stored without being sent.
    case prop::MouseDownRow: c.mouseRow = number; return;
    case prop::MouseDownColumn: c.mouseColumn = number; return;
    // Use writes the bound variable, then shows it again.
    case prop::Use: c.use.set(value); detail::displayControl(os, c); return;
    case prop::Format:
      // The raw format text is kept for reading back, and the columns are parsed from it. Pictures
      // are prepared from the control's current picture text, or from an empty string when there
      // is none, and the rows are marked unsent.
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
    case prop::ColumnWidth: {
      int i = property.index - 1;
      // A column outside 1..count, or a width below 1, is ignored: nothing is stored or sent.
      if (i < 0 || i >= static_cast<int>(cs.columns.size()) || number < 1) return;
      cs.columns[i].width = number;
      break;
    }
    case prop::Edit:
      // For non-list controls Edit is kept as plain text. For a list, it sets the cell editor of
      // column index to the given number.
      if (cs.type != ControlType::List) {
        cs.other[{property.number, property.index}] = value.toText();
        break;
      }
      detail::setCellEditor(os, c, property.index, number);
      detail::sendControl(os, c);
      return;
    case prop::Type:
    case prop::Visible:
    case prop::Items:
    case prop::NextField:
    case prop::ColumnFormat: return;  // read only
    default: cs.other[{property.number, property.index}] = value.toText(); break;
  }
  // After any stored change, the visible row count is recomputed, since size or format may have
  // changed it, and the control is sent.
  cs.rowsShown = rowsShown(c);
  detail::sendControl(os, c);
  // A control laid over a cell follows the selected row, the list's place and its columns.
  if (cs.type == ControlType::List) detail::placeCellEditors(os, c);
  // Hide, Parent and a sheet's Selected can change whether other controls show, so the owner is
  // redecided.
  const bool reachesOthers = property.number == prop::Hide || property.number == prop::Parent ||
                             (property.number == prop::Selected && cs.type == ControlType::Sheet);
  if (reachesOthers) detail::redecide(os);
}

}  // namespace rt
