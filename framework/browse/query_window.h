#pragma once
// The query window of query by example, "Query by Example Settings": one row
// per queryable column with its caption and entries for the lower bound, the
// value (with operator characters) and the upper bound, the bounds checked
// against the column's picture; Apply, Clear and Cancel; and the saved
// queries: Save As a typed name, Recall and Delete the one chosen in their
// list. Runs modally on the calling thread over the window model, so it is
// the same on every screen. Cancel or closing the window leaves the query's
// values as they were; Apply keeps the new ones and saves them as the query
// last used.
#include <memory>
#include <string>

#include "runtime/core/queue.h"
#include "runtime/ui/window_definition.h"

class QueryByExample;

namespace rt {
class Window;
}

class QueryWindow {
 public:
  static constexpr const char* Title = "Query by Example Settings";
  // Control numbers.
  static constexpr int SettingsHeading = 1, SavedHeading = 2, ColumnHeading = 3, LowHeading = 4, ValueHeading = 5,
                       HighHeading = 6, SavedList = 10, NameEntry = 11, SaveAsButton = 12, RecallButton = 13,
                       DeleteButton = 14, ApplyButton = 20, ClearButton = 21, CancelButton = 22;
  // Column n (from 1) has its caption and entries at FirstColumn + 4 (n - 1) + 0..3.
  static constexpr int FirstColumn = 100;
  static int Caption(std::size_t n) { return FirstColumn + 4 * static_cast<int>(n - 1); }
  static int LowEntry(std::size_t n) { return Caption(n) + 1; }
  static int ValueEntry(std::size_t n) { return Caption(n) + 2; }
  static int HighEntry(std::size_t n) { return Caption(n) + 3; }

  explicit QueryWindow(QueryByExample& query);
  ~QueryWindow();
  QueryWindow(const QueryWindow&) = delete;
  QueryWindow& operator=(const QueryWindow&) = delete;

  // True when the user applied a query.
  [[nodiscard]] bool Run();

 private:
  rt::WindowDefinition Definition();
  void ShowValues();
  void TakeValues();
  void FillSavedList();
  std::string ChosenName();
  std::string ScreenText(int control) const;
  // The first bound entry whose text does not fit the column's picture, 0
  // when all fit.
  int FirstMisfit() const;
  void SetScreenText(int control, const std::string& text);

  QueryByExample& query_;
  rt::Queue saved_;
  std::unique_ptr<rt::Window> window_;
};
