/*
 * Builds a window definition sized to the query's column count, with one row of low, value and
 * high entries per column and a saved-query list bound to the saved_ queue, then runs it modally.
 * Run snapshots every field, opens the window, copies the query's values into the entries and
 * fills the list from the query's saved names. Each button then moves text between the entries and
 * the query. Apply checks the bound entries against the column pictures and posts Completed, whose
 * handler takes the values, checks that the filter fits and saves them under the last-used name.
 * If the loop ends any other way, the snapshot is put back.
 */
#include "framework/browse/query_window.h"

#include <vector>

#include "framework/browse/query_by_example.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"
#include "runtime/core/picture.h"
#include "runtime/ui/accept_loop.h"
#include "runtime/ui/control_definitions.h"
#include "runtime/ui/properties.h"
#include "runtime/ui/window.h"

namespace {

// Value entries always use ValuePicture, and a bound entry falls back to it when its column has no
// usable picture. The name entry uses NamePicture. RowHeight spaces the column rows, and
// ColumnsTop is the y of the first row.
constexpr const char* ValuePicture = "@s100";
constexpr const char* NamePicture = "@s40";
constexpr int RowHeight = 14;
constexpr int ColumnsTop = 26;

// The record behind the saved-query list: one 100-byte CString field, NAME, in a 100-byte record.
// Field 0 of saved_ is this NAME.
rt::RecordDescription savedNameDescription() {
  rt::RecordDescription d;
  d.name = "SavedQueryName";
  d.size = 100;
  d.fields = {{"NAME", "", rt::FieldType::CString, 0, 100, ""}};
  return d;
}

}  // namespace

QueryWindow::QueryWindow(QueryByExample& query) : query_(query), saved_(savedNameDescription()) {}

QueryWindow::~QueryWindow() = default;

rt::WindowDefinition QueryWindow::Definition() {
  namespace c = rt::controls;
  rt::WindowDefinition d;
  d.label = "QBE$QUERY";
  d.title = Title;
  d.flags |= rt::WindowCentered;
  const std::size_t columns = query_.Fields();
  // Each layout band hangs off the row count. For 3 columns, columnsBottom is 26 + 14 * 3 = 68,
  // savedTop is 76, buttonsTop is 152 and the window is 174 high.
  const int columnsBottom = ColumnsTop + RowHeight * static_cast<int>(columns);
  const int savedTop = columnsBottom + 8;
  const int buttonsTop = savedTop + 76;
  d.position = {rt::DefaultPosition, rt::DefaultPosition, 316, buttonsTop + 22};

  d.controls.push_back(c::prompt(SettingsHeading, "Query Settings", {4, 2, 0, 0}));
  d.controls.push_back(c::prompt(ColumnHeading, "Column", {4, 14, 0, 0}));
  d.controls.push_back(c::prompt(LowHeading, "Low", {84, 14, 0, 0}));
  d.controls.push_back(c::prompt(ValueHeading, "Value", {160, 14, 0, 0}));
  d.controls.push_back(c::prompt(HighHeading, "High", {236, 14, 0, 0}));
  // Query fields are numbered from 1, as the control numbers from Caption(n) expect.
  for (std::size_t n = 1; n <= columns; ++n) {
    const QueryField f = query_.Field(n);
    const int y = ColumnsTop + RowHeight * static_cast<int>(n - 1);
    // The bounds take the column's own picture, so that they are checked as
    // the column is; the value holds operator characters and patterns too.
    // No entry is bound: a bound number would show a blank bound as 0, and
    // the values are taken as typed.
    const std::string bound = f.PICTURE.empty() || !rt::Picture::parse("@" + f.PICTURE) ? ValuePicture : "@" + f.PICTURE;
    // The caption sits 2 below its entries' y, so it lines up with the 12-high entries beside it.
    d.controls.push_back(c::prompt(Caption(n), f.TITLE, {4, y + 2, 76, 0}));
    d.controls.push_back(c::entry(LowEntry(n), bound, {84, y, 72, 12}));
    d.controls.push_back(c::entry(ValueEntry(n), ValuePicture, {160, y, 72, 12}));
    d.controls.push_back(c::entry(HighEntry(n), bound, {236, y, 72, 12}));
  }

  d.controls.push_back(c::prompt(SavedHeading, "Saved Queries", {4, savedTop, 0, 0}));
  // The list shows the rows of saved_; FillSavedList loads them and redisplays the list after the
  // window is open.
  d.controls.push_back(c::list(SavedList, "160L(2)~Name~@s40@", {4, savedTop + 12, 160, 60}, &saved_));
  d.controls.push_back(c::entry(NameEntry, NamePicture, {172, savedTop + 12, 136, 12}));
  d.controls.push_back(c::button(SaveAsButton, "&Save As...", {172, savedTop + 28, 44, 14}));
  d.controls.push_back(c::button(RecallButton, "&Recall", {218, savedTop + 28, 44, 14}));
  d.controls.push_back(c::button(DeleteButton, "&Delete", {264, savedTop + 28, 44, 14}));

  // Apply is marked as the window's default button.
  auto apply = c::button(ApplyButton, "&Apply", {172, buttonsTop, 44, 14});
  apply.flags |= rt::FlagDefault;
  d.controls.push_back(apply);
  d.controls.push_back(c::button(ClearButton, "C&lear", {218, buttonsTop, 44, 14}));
  d.controls.push_back(c::button(CancelButton, "Cancel", {264, buttonsTop, 44, 14}));
  return d;
}

std::string QueryWindow::ScreenText(int control) const {
  // Trailing and leading blanks are trimmed, so an entry holding only blanks reads as empty.
  // FirstMisfit, Save As and ChosenName treat that as nothing typed.
  return std::string(rt::trimBlanks(window_->get(control, rt::prop::ScreenText).toText()));
}

void QueryWindow::SetScreenText(int control, const std::string& text) {
  window_->set(control, rt::prop::ScreenText, rt::Value(text));
}

void QueryWindow::ShowValues() {
  for (std::size_t n = 1; n <= query_.Fields(); ++n) {
    const QueryField f = query_.Field(n);
    // The query's LOW, MIDDLE and HIGH map to the low, value and high entries of the same row.
    SetScreenText(LowEntry(n), f.LOW);
    SetScreenText(ValueEntry(n), f.MIDDLE);
    SetScreenText(HighEntry(n), f.HIGH);
  }
}

void QueryWindow::TakeValues() {
  // Each text is cut to ValueCapacity characters before it is stored in the query.
  auto value = [this](int control) { return ScreenText(control).substr(0, QueryByExample::ValueCapacity); };
  for (std::size_t n = 1; n <= query_.Fields(); ++n) {
    QueryField f = query_.Field(n);
    f.LOW = value(LowEntry(n));
    f.MIDDLE = value(ValueEntry(n));
    f.HIGH = value(HighEntry(n));
    // The field read above is written back whole, so members other than the three values keep what
    // the query had.
    query_.PutField(n, f);
  }
}

void QueryWindow::FillSavedList() {
  // The queue is emptied and rebuilt in the order ListSavedQueries returns, so a row number means
  // the same name only until the next refill.
  saved_.free();
  for (const std::string& name : query_.ListSavedQueries()) {
    // The buffer is cleared before each name, so no characters from a longer earlier name are left
    // behind.
    saved_.clearBuffer();
    saved_.field(0).set(rt::Value(name));
    saved_.add();
  }
  window_->display(SavedList);
}

int QueryWindow::FirstMisfit() const {
  for (std::size_t n = 1; n <= query_.Fields(); ++n) {
    const auto picture = rt::Picture::parse("@" + query_.Field(n).PICTURE);
    // A column whose picture does not parse, or is a string picture, accepts any bound text, so it
    // is skipped.
    if (!picture || picture->kind() == rt::Picture::Kind::String) continue;
    for (int c : {LowEntry(n), HighEntry(n)}) {
      std::string text = ScreenText(c);
      // A bound may start with operator characters, as a value does.
      text.erase(0, text.find_first_not_of("=<>~"));
      // A text of only operator characters makes find_first_not_of return npos, and erase then
      // empties it, so a bound of just ">=" passes. A numeric column with ">=42" is tested as
      // "42".
      if (!text.empty() && !picture->deformat(text)) return c;
    }
  }
  // 0 is not any control number, so it can mean that every bound fits.
  return 0;
}

// The saved query the user means: the name typed, else the list's row.
std::string QueryWindow::ChosenName() {
  std::string name = ScreenText(NameEntry);
  // A typed name wins over the list. With an empty list there is no row to fall back on, so the
  // typed text, possibly empty, is returned.
  if (!name.empty() || saved_.count() == 0) return name;
  const auto row = window_->get(SavedList, rt::prop::Selected).toInteger();
  // A selection outside 1 to count, such as 0 with no row selected, yields an empty name, and
  // Recall and Delete then do nothing.
  if (row < 1 || static_cast<std::size_t>(row) > saved_.count()) return {};
  saved_.get(static_cast<std::size_t>(row));
  // get loads the chosen row into the queue's buffer. The fixed 100-byte NAME is right-trimmed to
  // the name itself.
  return std::string(rt::rtrim(saved_.field(0).get().toText()));
}

bool QueryWindow::Run() {
  // The values as they were, for Cancel: saving a query takes the window's
  // values into the query before the user has applied them.
  std::vector<QueryField> before;
  for (std::size_t n = 1; n <= query_.Fields(); ++n) before.push_back(query_.Field(n));

  // The window exists only while Run runs; ScreenText and the other helpers use window_ and so are
  // valid only inside Run.
  window_ = std::make_unique<rt::Window>(Definition());
  window_->open();
  ShowValues();
  FillSavedList();
  if (!query_.Settings) window_->disable(SavedList, DeleteButton);
  // Focus starts on the first column's value entry when there is a column.
  if (query_.Fields() > 0) window_->select(ValueEntry(1));

  bool applied = false;
  rt::AcceptLoop loop(*window_);
  while (loop.next()) {
    const rt::Event& e = loop.event();
    // Completed arrives after Apply has posted it, once every bound entry fits.
    if (e.number == rt::event::Completed) {
      TakeValues();
      // A query too long to apply keeps the window open, for the user to
      // shorten it or cancel.
      if (!query_.FilterFits()) continue;
      // The applied values are kept under LastUsedName as well as left in the query.
      query_.SaveQuery(QueryByExample::LastUsedName);
      applied = true;
      loop.end();
    } else if (e.number == rt::event::NewSelection && e.control == SavedList) {
      // Picking a row blanks the typed name, so ChosenName then uses the selected row.
      SetScreenText(NameEntry, {});
    } else if (e.number == rt::event::Accepted) {
      switch (e.control) {
        case ApplyButton:
          // A misfitting bound gets the focus and nothing is posted, so the window stays open.
          if (const int misfit = FirstMisfit()) window_->select(misfit);
          else window_->post(rt::event::Completed);
          break;
        case CancelButton: loop.end(); break;
        case ClearButton:
          // Clear blanks only the entries. The query changes when Apply, or a later Save As, takes
          // the values.
          for (std::size_t n = 1; n <= query_.Fields(); ++n)
            for (int c : {LowEntry(n), ValueEntry(n), HighEntry(n)}) SetScreenText(c, {});
          break;
        case SaveAsButton:
          if (const std::string name = ScreenText(NameEntry); !name.empty()) {
            // Saving stores the window's values in the query, which is why Run keeps a snapshot
            // for Cancel. The name is cut to NameCapacity.
            TakeValues();
            query_.SaveQuery(name.substr(0, QueryByExample::NameCapacity));
            FillSavedList();
          }
          break;
        case RecallButton:
          if (const std::string name = ChosenName(); !name.empty()) {
            // Recall replaces the query's values and shows them. A later Cancel still restores the
            // snapshot taken at the start.
            query_.RestoreQuery(name);
            ShowValues();
          }
          break;
        case DeleteButton:
          if (const std::string name = ChosenName(); !name.empty()) {
            query_.DeleteQuery(name);
            // The typed name is cleared after deleting, so it does not linger as the choice for a
            // later Recall or Delete.
            SetScreenText(NameEntry, {});
            FillSavedList();
          }
          break;
        default: break;
      }
    }
  }
  // The window is closed and released however the loop ended, whether by Apply, Cancel or closing
  // the window.
  window_->close();
  window_.reset();
  if (!applied)
    for (std::size_t n = 1; n <= before.size(); ++n) query_.PutField(n, before[n - 1]);
  return applied;
}
