/*
 * A list widget made of a table that shows exactly the rows it is given, plus a separate scroll
 * bar whose thumb only the program moves. The table's own scrolling is off. Keys, mouse clicks,
 * wheel notches, scroll-bar actions, header clicks and column drags are caught by the event filter
 * and slots and sent on as signals with 1-based rows and columns. Sizes convert between dialog
 * units and pixels through the DialogUnits copy taken at construction, so row and header heights
 * follow the font it was built from.
 */
#include "runtime/ui/qt/list_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>
#include <algorithm>

#include "runtime/ui/properties.h"
#include "runtime/ui/qt/key_codes.h"
#include "runtime/ui/qt/text.h"

namespace rt::qt {
namespace {

// The runtime fits its rows into the list's height in these units, so the
// widget must draw them exactly as high to show the whole page.
constexpr int kRowHeightUnits = 9;
// The header height is converted the same way as the rows; with a character height of 16 it is
// 10*16/8 = 20 pixels.
constexpr int kHeaderHeightUnits = 10;

// Decimal columns are drawn right-aligned; Left, and any value not listed, falls through to left
// alignment.
Qt::Alignment alignmentOf(Alignment align) {
  switch (align) {
    case Alignment::Right:
    case Alignment::Decimal: return Qt::AlignRight | Qt::AlignVCenter;
    case Alignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Alignment::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ListBox::ListBox(const DialogUnits& units, QWidget* parent)
    : QWidget(parent), units_(units), table_(new QTableWidget(this)), scrollBar_(new QScrollBar(Qt::Vertical, this)) {
  // Both built-in scroll bars are off and auto-scroll is disabled, so the table never moves its
  // rows by itself; scrollBar_ takes the place of the vertical bar.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->setAutoScroll(false);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  // Tab moves focus out of the list instead of between cells; the event filter also lets Tab and
  // Backtab through.
  table_->setTabKeyNavigation(false);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Allows rows lower than Qt's usual minimum. For example, a character height of 15 gives 9*15/8
  // = 135/8, rounded down to 16 pixels per row.
  table_->verticalHeader()->setMinimumSectionSize(1);
  // Rounded down, never up: the runtime counts the rows that fit in dialog
  // units, and a row a fraction of a pixel too high, times a tall list's
  // rows, would push the last row out of sight.
  table_->verticalHeader()->setDefaultSectionSize(kRowHeightUnits * units_.charHeight() / 8);
  table_->horizontalHeader()->setHighlightSections(false);
  table_->horizontalHeader()->setSectionsClickable(true);
  table_->horizontalHeader()->setSortIndicatorShown(false);
  table_->horizontalHeader()->setFixedHeight(kHeaderHeightUnits * units_.charHeight() / 8);
  // Header sections are 0-based; the signal reports 1-based columns.
  connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int section) { emit headerClicked(section + 1); });
  // Only the user's drags are reported; widths the program sets are not.
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (settingColumns_) return;
    // Widths go back in dialog units and are at least 1; with a character width of 6, a 100-pixel
    // column is (400+3)/6 = 67 units.
    emit columnResized(section + 1, std::max(1, units_.toUnitsX(size)));
  });
  table_->horizontalHeader()->setStretchLastSection(false);
  // Key presses arrive at the table and mouse events at its viewport; eventFilter tells them apart
  // by the watched object.
  table_->installEventFilter(this);
  table_->viewport()->installEventFilter(this);
  // Focusing the list box focuses the table, so its key presses reach the filter.
  setFocusProxy(table_);

  // The fixed range of 0 to 100 matches the thumb values setThumb clamps to.
  scrollBar_->setRange(0, 100);
  scrollBar_->setPageStep(10);
  scrollBar_->setSingleStep(1);
  // With tracking off, a drag emits no value changes along the way; the position is reported once,
  // when the thumb is released.
  scrollBar_->setTracking(false);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->hide();
  connect(scrollBar_, &QScrollBar::actionTriggered, this, &ListBox::onScrollBarAction);
  connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] {
    // The released position is kept as the thumb, unlike clicks on the bar, which
    // onScrollBarAction snaps back.
    thumb_ = scrollBar_->sliderPosition();
    emit thumbDragged(thumb_);
  });
}

void ListBox::setColumns(const std::vector<ListColumn>& columns) {
  // The blocker silences the header's signals while widths are set, and settingColumns_ also
  // guards the resize handler.
  const QSignalBlocker noDrags(table_->horizontalHeader());
  settingColumns_ = true;
  columns_ = columns;
  table_->setColumnCount(static_cast<int>(columns.size()));
  bool headers = false;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ListColumn& column = columns[i];
    auto* header = new QTableWidgetItem(toQt(column.header));
    header->setTextAlignment(alignmentOf(column.headerAlign));
    table_->setHorizontalHeaderItem(static_cast<int>(i), header);
    table_->setColumnWidth(static_cast<int>(i), units_.toPixelsX(column.width));
    table_->horizontalHeader()->setSectionResizeMode(
        static_cast<int>(i), column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // The header row is shown only if at least one column has header text.
    headers = headers || !column.header.empty();
  }
  // A last column without a width takes what is left.
  table_->horizontalHeader()->setStretchLastSection(!columns.empty() && columns.back().width == 0);
  table_->horizontalHeader()->setVisible(headers);
  settingColumns_ = false;
}

void ListBox::setRows(const std::vector<std::vector<std::string>>& rows) {
  table_->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      // A row shorter than the column list gets empty cells; strings beyond the last column are
      // ignored.
      QString text = c < rows[r].size() ? toQt(rows[r][c]) : QString();
      // Items are created only where the table has none yet, so repeated redisplays reuse them.
      QTableWidgetItem* item = table_->item(static_cast<int>(r), static_cast<int>(c));
      if (!item) {
        item = new QTableWidgetItem;
        table_->setItem(static_cast<int>(r), static_cast<int>(c), item);
      }
      item->setText(text);
      item->setTextAlignment(alignmentOf(columns_[c].align));
    }
  }
  // Reapplies the stored row against the new row count, so it may now select or clear.
  setSelectedRow(selected_);
}

void ListBox::setSelectedRow(int row) {
  // The row is stored even when out of range, so a later setRows with enough rows selects it.
  selected_ = row;
  if (row >= 1 && row <= table_->rowCount()) {
    table_->setCurrentCell(row - 1, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    table_->clearSelection();
  }
  // The first row stays at the top whatever is selected: the program, not
  // the widget, decides which rows are on the page.
  table_->verticalScrollBar()->setValue(0);
}

void ListBox::setThumb(int position) {
  // While the user holds the slider, the value is only stored, so the thumb does not jump under
  // the mouse.
  thumb_ = std::clamp(position, 0, 100);
  if (!scrollBar_->isSliderDown()) scrollBar_->setSliderPosition(thumb_);
}

void ListBox::setScrollBarShown(bool shown) {
  scrollBar_->setVisible(shown);
  layoutParts();
}

int ListBox::rowCount() const { return table_->rowCount(); }

QString ListBox::cellText(int row, int column) const {
  QTableWidgetItem* item = table_->item(row - 1, column - 1);
  return item ? item->text() : QString();
}

void ListBox::resizeEvent(QResizeEvent* /*event*/) { layoutParts(); }

void ListBox::layoutParts() {
  // isVisibleTo looks at the bar's own visibility, so its width is reserved even before the list
  // box itself is shown.
  int barWidth = scrollBar_->isVisibleTo(this) ? scrollBar_->sizeHint().width() : 0;
  table_->setGeometry(0, 0, std::max(0, width() - barWidth), height());
  scrollBar_->setGeometry(width() - barWidth, 0, barWidth, height());
}

void ListBox::onScrollBarAction(int action) {
  int event = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: event = event::ScrollUp; break;
    case QAbstractSlider::SliderSingleStepAdd: event = event::ScrollDown; break;
    case QAbstractSlider::SliderPageStepSub: event = event::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: event = event::PageDown; break;
    case QAbstractSlider::SliderToMinimum: event = event::ScrollTop; break;
    case QAbstractSlider::SliderToMaximum: event = event::ScrollBottom; break;
    default: return;  // dragging: reported when the thumb is let go
  }
  // The thumb stays where the program put it until the program moves it.
  scrollBar_->setSliderPosition(thumb_);
  emit scrollAction(event);
}

std::pair<int, int> ListBox::cellAt(const QPoint& position) const {
  QModelIndex index = table_->indexAt(position);
  // Positions outside any cell give 0,0.
  if (!index.isValid()) return {0, 0};
  return {index.row() + 1, index.column() + 1};
}

bool ListBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning false lets Tab and Backtab reach the table's normal focus handling.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    // Every other key is swallowed: keys with a runtime code are reported and the rest are
    // dropped, so the table's own arrow-key navigation never runs.
    int code = runtimeKeyCode(*key);
    if (code != 0) emit keyPressed(code, runtimeKeyChar(*key), 0, 0);
    return true;
  }
  if (watched != table_->viewport()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The press is consumed, so the table never changes its selection itself; focus and
      // selection are set here instead.
      table_->setFocus(Qt::MouseFocusReason);
      if (mouse->button() == Qt::LeftButton) {
        auto [row, column] = cellAt(mouse->position().toPoint());
        // A click below the last row changes nothing.
        if (row > 0) {
          setSelectedRow(row);
          emit rowChosen(row, column);
        }
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::RightButton) {
        auto [row, column] = cellAt(mouse->position().toPoint());
        // Right-button releases are reported even outside any cell, with row and column 0.
        emit keyPressed(key::MouseRightUp, 0, row, column);
      }
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) {
        auto [row, column] = cellAt(mouse->position().toPoint());
        if (row > 0) emit keyPressed(key::MouseLeft2, 0, row, column);
      }
      return true;
    }
    // Swallowed so that dragging does not move the table's selection.
    case QEvent::MouseMove:
      return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Two touch-pad events of 60 add up to 120 and give one ScrollUp, while a wheel delta of
      // -240 gives two ScrollDown; any leftover is kept with its sign.
      wheelRemainder_ += wheel->angleDelta().y();
      // One list step per notch of the wheel; touch pads send fractions of
      // a notch, which add up.
      while (std::abs(wheelRemainder_) >= 120) {
        bool up = wheelRemainder_ > 0;
        wheelRemainder_ += up ? -120 : 120;
        emit scrollAction(up ? event::ScrollUp : event::ScrollDown);
      }
      return true;
    }
    default:
      // Other events, such as painting, reach the viewport as usual.
      return false;
  }
}

}  // namespace rt::qt
