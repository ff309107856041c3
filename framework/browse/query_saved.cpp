// The query's saved queries: stored in the settings file by name, listed,
// recalled, and offered as items of the browse's popup menu.
#include <algorithm>

#include "framework/browse/query_by_example.h"
#include "framework/errors/error_manager.h"
#include "framework/services/ini_manager.h"
#include "framework/services/popup_manager.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"
#include "runtime/ui/properties.h"

namespace {

// The saved-query items sit inside the View submenu.
constexpr std::int16_t SubmenuDepth = 2;

// The layout of a saved query's rows as read back: column and value.
rt::RecordDescription savedRowDescription() {
  rt::RecordDescription d;
  d.name = "SavedQueryRow";
  // 600 bytes: a 100-byte column name followed by a 500-byte value.
  d.size = 600;
  d.fields = {{"NAME", "", rt::FieldType::CString, 0, 100, ""}, {"MIDDLE", "", rt::FieldType::CString, 100, 500, ""}};
  return d;
}

bool startsWithUpper(std::string_view name) { return rt::upperText(name.substr(0, 6)) == "UPPER("; }

}  // namespace

std::string QueryByExample::SavedName(std::string_view name) {
  // A "," would split the name's row in the sector list, a "$" the sector's
  // name itself.
  std::string out;
  // For example, " a,b$c " is saved as "abc".
  for (char c : rt::trimBlanks(name))
    if (c != ',' && c != '$') out += c;
  return out.substr(0, NameCapacity);
}

std::string QueryByExample::SectorName(std::string_view name) const {
  return IniManager::SectorName(Family, SavedName(name), SectorType);
}

void QueryByExample::SaveQuery(std::string_view name) {
  if (!Settings || !FieldList) return;
  const std::string sector = SectorName(name);
  Settings->AddSector(sector);
  // Each saved row pairs a column name (field 0) with its middle value (field 4); the bounds are
  // not saved.
  Settings->UpdateList(Section, sector, *FieldList, FieldList->field(0), FieldList->field(4));
}

void QueryByExample::DeleteQuery(std::string_view name) {
  if (!Settings) return;
  const std::string sector = SectorName(name);
  Settings->DeleteSector(sector);
  // The section keeps an entry under the sector's name, holding "0".
  Settings->PutValue(Section, sector, "0");
}

void QueryByExample::RestoreQuery(std::string_view name) {
  // Values are cleared first, so columns the saved query does not name stay empty, even when there
  // are no settings.
  ClearValues();
  if (!Settings || !FieldList) return;
  rt::Queue rows(savedRowDescription());
  Settings->FetchList(Section, SectorName(name), rows, rows.field(0), rows.field(1));
  auto find = [this](std::string_view column) -> std::size_t {
    for (std::size_t n = 1; n <= Fields(); ++n)
      if (rt::equalsNoCase(Field(n).NAME, column)) return n;
    return 0;
  };
  for (std::size_t r = 1; r <= rows.count(); ++r) {
    rows.get(r);
    const std::string column(rt::rtrim(rows.field(0).get().toText()));
    std::string value(rt::rtrim(rows.field(1).get().toText()));
    const std::string upper = rt::upperText(column);
    // A column is matched by its name as saved, then wrapped in "UPPER(...)", then unwrapped. For
    // example, "UPPER(ITM:NAME)" is unwrapped to "ITM:NAME", the slice from 6 that leaves off the
    // closing parenthesis.
    std::size_t n = find(upper);
    if (n == 0 && !startsWithUpper(upper)) n = find("UPPER(" + upper + ")");
    if (n == 0 && startsWithUpper(upper) && upper.size() > 7 && upper.back() == ')') {
      n = find(std::string_view(upper).substr(6, upper.size() - 7));
      // Saved on a case-blind column, restored onto a plain one: the value
      // keeps comparing without regard to case.
      if (n != 0 && !value.empty()) {
        const std::string picture = Field(n).PICTURE;
        const bool textPicture = picture.empty() || rt::upperAscii(picture[0]) == 'S';
        // Only the first two characters are checked, so a value that already leads with "^", or
        // with an operator followed by "^", is not marked twice.
        if (textPicture && value.substr(0, 2).find('^') == std::string::npos) value = "^" + value;
      }
    }
    // A column this query does not have is reported and its row skipped; the other rows still
    // restore.
    if (n == 0) {
      if (Errors) {
        Errors->SetFieldName(column);
        Errors->RaiseCurrent(ErrQbeColumnUnsupported);
      }
      continue;
    }
    QueryField f = Field(n);
    // 499 bytes is what a value entry holds.
    f.MIDDLE = value.substr(0, ValueCapacity);
    PutField(n, f);
  }
}

std::vector<std::string> QueryByExample::ListSavedQueries() {
  std::vector<std::string> names;
  if (!Settings) return names;
  rt::Queue sectors(IniManager::SectorDescription());
  Settings->GetSectors(Family, "", SectorType, sectors);
  for (std::size_t n = 1; n <= sectors.count(); ++n) {
    sectors.get(n);
    std::string item(rt::rtrim(sectors.field(1).get().toText()));
    // "tsMRU" is internal, so it never appears as a choice.
    if (item != LastUsedName) names.push_back(std::move(item));
  }
  std::stable_sort(names.begin(), names.end());
  return names;
}

void QueryByExample::BuildSavedQueryItems(PopupManager& popup, std::int32_t queryControl) {
  if (!MenuItems) return;
  // Items from the last build are removed first, so rebuilding never duplicates them.
  for (const QueryMenuItem& item : *MenuItems) popup.DeleteItem(item.ITEMNAME);
  const bool hadItems = !MenuItems->empty();
  MenuItems->clear();
  const std::vector<std::string> queries = ListSavedQueries();
  std::string anchor = "View";
  if (!queries.empty()) {
    // The separator and View submenu are added only on the first build with queries; later builds
    // anchor on the existing "View".
    if (!hadItems) {
      popup.AddMenuItem("Separator1", "-");
      anchor = popup.AddMenuItem("View", "View");
      popup.SetIcon(anchor, MenuIcon);
    }
  } else if (hadItems) {
    anchor = popup.AddItemAfter(anchor, EmptyItemName, "~Empty       ", SubmenuDepth);
    MenuItems->push_back({EmptyItemName, anchor});
  }
  for (const std::string& query : queries) {
    anchor = popup.AddItemAfter(anchor, query, query, SubmenuDepth);
    popup.SetIcon(anchor, ItemIcon);
    popup.AddItemEvent(anchor, rt::event::NewSelection, queryControl);
    MenuItems->push_back({query, anchor});
  }
  if (!queries.empty() || hadItems) {
    const std::string separator = popup.AddItemAfter(anchor, "ClearSeparator", "-", SubmenuDepth);
    // The separator is recorded with no query name only so that the next build deletes it.
    MenuItems->push_back({"", separator});
    const std::string clear = popup.AddItemAfter(separator, ClearItemName, "C&lear", SubmenuDepth);
    popup.SetIcon(clear, ItemIcon);
    popup.AddItemEvent(clear, rt::event::NewSelection, queryControl);
    MenuItems->push_back({ClearItemName, clear});
  }
}

bool QueryByExample::TakeSavedQueryChoice(PopupManager& popup) {
  if (!SaveQueries || !MenuItems) return false;
  LastChoice = popup.LastSelection().substr(0, ChoiceCapacity);
  const auto chosen = std::find_if(MenuItems->begin(), MenuItems->end(),
                                   [&](const QueryMenuItem& item) { return item.ITEMNAME == LastChoice; });
  // A selection matching no recorded item clears the values.
  if (chosen != MenuItems->end()) RestoreQuery(chosen->QUERYNAME);
  else ClearValues();
  // The choice is also stored as "tsMRU", the query last used.
  SaveQuery(LastUsedName);
  // The next Ask applies this choice without opening the window.
  choicePending_ = true;
  return true;
}
