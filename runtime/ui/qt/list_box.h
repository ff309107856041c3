#pragma once
// The list box: shows the rows the program last redisplayed, in the columns
// of its list format, with the selected row and a thumb of 0 to 100 that the
// program sets. It never scrolls by itself - the program holds only one page -
// so keys, the wheel and the scroll bar are reported as list actions and the
// program answers with new rows, a new selection and a new thumb.
#include <QWidget>
#include <string>
#include <vector>

#include "runtime/ui/list_format.h"
#include "runtime/ui/qt/dialog_units.h"

class QScrollBar;
class QTableWidget;

namespace rt::qt {

class ListBox : public QWidget {
  Q_OBJECT
 public:
  ListBox(const DialogUnits& units, QWidget* parent = nullptr);

  void setColumns(const std::vector<ListColumn>& columns);
  void setRows(const std::vector<std::vector<std::string>>& rows);
  void setSelectedRow(int row);  // 1-based; 0: none
  void setThumb(int position);   // 0-100
  void setScrollBarShown(bool shown);

  int selectedRow() const { return selected_; }
  int thumb() const { return thumb_; }
  int rowCount() const;
  QString cellText(int row, int column) const;  // 1-based
  QTableWidget* table() const { return table_; }
  QScrollBar* scrollBar() const { return scrollBar_; }

 signals:
  void rowChosen(int row, int column);
  // A key or mouse action with the runtime's code; row and column under the
  // mouse for mouse actions, else 0.
  void keyPressed(int code, int character, int row, int column);
  void scrollAction(int event);
  void thumbDragged(int position);
  void headerClicked(int column);                 // 1-based
  void columnResized(int column, int widthUnits);  // by the user's drag

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onScrollBarAction(int action);
  void layoutParts();
  bool settingColumns_ = false;
  void resizeEvent(QResizeEvent* event) override;
  std::pair<int, int> cellAt(const QPoint& viewportPosition) const;

  DialogUnits units_;
  QTableWidget* table_;
  QScrollBar* scrollBar_;
  std::vector<ListColumn> columns_;
  int selected_ = 0;
  int thumb_ = 0;
  int wheelRemainder_ = 0;
};

}  // namespace rt::qt
