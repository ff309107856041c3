// Controls laid over a list's cells (a list's Edit property, one per
// column): the model decides where each lies - over its column's cell of
// the selected row, inside the list's frame - and whether it is shown, and
// sends that like any other control state, so that every screen only
// places the control it is told to. The place is decided again whenever
// the list's selection, position, size or columns change.
#include <algorithm>
#include <string>

#include "runtime/ui/model.h"
#include "runtime/ui/window_state.h"

namespace rt::detail {
namespace {

constexpr int kFrame = kListBorder / 2;  // each side

bool hasHeader(const Control& list) {
  return std::any_of(list.state.columns.begin(), list.state.columns.end(),
                     [](const ListColumn& column) { return !column.header.empty(); });
}

void showControl(Window::State& s, Control& c, bool show) {
  if (c.state.hidden == !show) return;
  c.state.hidden = !show;
  sendControl(s, c);
}

}  // namespace

Rect cellRect(const Control& list, int column, int row) {
  const Rect& r = list.state.position;
  const auto& columns = list.state.columns;
  Rect cell;
  int x = r.x + kFrame;
  for (int i = 0; i + 1 < column && i < static_cast<int>(columns.size()); ++i) x += columns[i].width;
  cell.x = x;
  cell.y = r.y + kFrame + (hasHeader(list) ? kListHeaderHeight : 0) + (row - 1) * kListRowHeight;
  cell.height = kListRowHeight;
  const int right = r.x + r.width - kFrame;
  const bool known = column >= 1 && column <= static_cast<int>(columns.size());
  // A column without a width (the last) takes what is left of the list.
  cell.width = known && columns[column - 1].width > 0 ? columns[column - 1].width : right - x;
  cell.width = std::max(0, std::min(cell.width, right - x));
  return cell;
}

void placeCellEditors(Window::State& s, Control& list) {
  if (list.state.type != ControlType::List) return;
  const int row = list.state.selected;
  const bool rowShown = row >= 1 && row <= rowsShown(list);
  for (const auto& [key, text] : list.state.other) {
    if (key.first != prop::Edit) continue;
    Control* editor = s.find(std::atoi(text.c_str()));
    if (!editor || editor == &list) continue;
    if (!rowShown) {
      showControl(s, *editor, false);
      continue;
    }
    const Rect cell = cellRect(list, key.second, row);
    const bool moved = !(editor->state.position == cell) || editor->state.parent != list.state.parent;
    editor->state.position = cell;
    editor->state.parent = list.state.parent;
    if (moved || editor->state.hidden) {
      editor->state.hidden = false;
      sendControl(s, *editor);
    }
  }
}

void setCellEditor(Window::State& s, Control& list, int column, int editor) {
  const std::pair<int, int> key{prop::Edit, column};
  if (auto it = list.state.other.find(key); it != list.state.other.end()) {
    const int previous = std::atoi(it->second.c_str());
    list.state.other.erase(it);
    if (previous != editor)
      if (Control* old = s.find(previous); old && old != &list) showControl(s, *old, false);
  }
  if (editor != 0) list.state.other[key] = std::to_string(editor);
  placeCellEditors(s, list);
}

void forgetCellEditor(Window::State& s, int editor) {
  const std::string number = std::to_string(editor);
  for (auto& c : s.controls) {
    if (c->state.type != ControlType::List) continue;
    auto& other = c->state.other;
    const std::size_t before = other.size();
    for (auto it = other.begin(); it != other.end();) {
      if (it->first.first == prop::Edit && it->second == number)
        it = other.erase(it);
      else
        ++it;
    }
    if (other.size() != before) sendControl(s, *c);
  }
}

}  // namespace rt::detail
