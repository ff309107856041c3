/*
 * Keeps a view's sort orders in a list whose active entry drives everything. AddSortOrder appends
 * an entry and makes it active; AddRange and SetNamedFilter fill in its range pairs and filters;
 * FilterText turns them into one filter expression. Open starts the runtime view once, sets its
 * buffering, then applies the active order's text and filter. Next and Previous read until
 * ValidateRecord accepts a record or the view runs out, and PrimeRecord fills a new record's key
 * from the range. A runtime error after a view call is raised against the primary file.
 */
#include "framework/data/view_manager.h"

#include "framework/data/file_registry.h"
#include "framework/data/relation_manager.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/runtime_error.h"

namespace {

constexpr int ViewOpenMode = 0x22;

std::string cut(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

}  // namespace

FileManager& ViewManager::primaryFile() { return *PRIMARY->ME; }

// A caller's order list stays the caller's (DISPOSEORDER 0); without one the manager makes its
// own, which Kill releases. Paging, timeout and OPENED are reset on every Init.
void ViewManager::Init(rt::View& view, RelationManager& primary, SortOrderList* orderList) {
  VIEW = &view;
  PRIMARY = &primary;
  if (orderList) {
    ORDER = orderList;
    DISPOSEORDER = 0;
  } else {
    ownOrder_ = std::make_unique<SortOrderList>();
    ORDER = ownOrder_.get();
    DISPOSEORDER = 1;
  }
  PAGESIZE = 20;
  PAGESBEHIND = 2;
  PAGESAHEAD = 0;
  TIMEOUT = 60;
  OPENED = 0;
  // A view reads only its primary file; its manager comes from the directory.
  if (FileManager* manager = GlobalFileRegistry.FindManager(&view.primary())) manager->UseFile(2);
}

// The new entry becomes the active order at once, so the order text is set on it; the number
// returned is 1-based like SelectOrder's, e.g. the third order added returns 3.
int ViewManager::AddSortOrder(FileKey key, std::unique_ptr<SortOrderEntry> entry) {
  if (!entry) entry = std::make_unique<SortOrderEntry>();
  entry->MAINKEY = key;
  entry->RANGELIST = std::make_unique<BufferedPairs>();
  entry->RANGELIST->Init();
  if (key != NoKey) entry->FREEELEMENT = primaryFile().GetField(key, 1);
  ORDER->entries.push_back(std::move(entry));
  ORDER->current = ORDER->entries.size();
  SetOrderText(primaryFile().KeyOrderText(key, 1));
  return static_cast<int>(ORDER->entries.size());
}

// Acts only on the active order and does nothing without one; the first argument is not used.
void ViewManager::AddRange(const rt::AnyRef&, RelationManager& viewRelations, RelationManager& relatedRelations) {
  SortOrderEntry* entry = ORDER->active();
  if (!entry) return;
  entry->LIMITTYPE = RelatedFile;
  relatedRelations.ListLinkingFields(viewRelations, *entry->RANGELIST);
  RefreshOrder();
}

void ViewManager::RefreshOrder() {
  SortOrderEntry* entry = ORDER->active();
  if (!entry) return;
  if (int c = FreeElementPosition(); c != 0) entry->FREEELEMENT = primaryFile().GetField(entry->MAINKEY, c);
  SetOrderText(primaryFile().KeyOrderText(entry->MAINKEY, 1));
}

// The first key component not fixed by the range: one past the pair count, or the count itself for
// PairsBetween. With 2 pairs under PairsEqual that is 3, returned only if the key has at least 3
// components, else 0.
int ViewManager::FreeElementPosition() {
  SortOrderEntry* entry = ORDER->active();
  if (!entry || entry->MAINKEY == NoKey) return 0;
  int p = static_cast<int>(entry->RANGELIST->Count());
  if (entry->LIMITTYPE != PairsBetween) ++p;
  return primaryFile().GetComponents(entry->MAINKEY) >= p ? p : 0;
}

std::string ViewManager::FreeElementName() {
  int position = FreeElementPosition();
  if (position == 0) return {};
  return primaryFile().GetFieldName(ORDER->active()->MAINKEY, position);
}

void ViewManager::SetOrderText(std::string_view text) {
  SortOrderEntry* entry = ORDER->active();
  if (!entry) return;
  entry->ORDER = text.empty() ? std::string() : FileManager::NewString(text);
}

// 0 selects order 1. Returns true only when the active order actually changes; an out-of-range
// number or the one already active returns false.
bool ViewManager::SelectOrder(int n) {
  if (n == 0) n = 1;
  if (n < 1 || static_cast<std::size_t>(n) > ORDER->entries.size()) return false;
  if (ORDER->current == static_cast<std::size_t>(n)) return false;
  ORDER->current = static_cast<std::size_t>(n);
  return true;
}

void ViewManager::SetFilter(std::string_view text) { SetNamedFilter(StandardFilterId, text); }

// Empty text removes that filter; the map sorts by identifier, so FilterText joins filters in that
// order whenever they were set.
void ViewManager::SetNamedFilter(std::string_view id, std::string_view text) {
  SortOrderEntry* entry = ORDER->active();
  if (!entry) return;
  if (!entry->FILTER) entry->FILTER = std::make_unique<std::map<std::string, std::string>>();
  // Identifiers are kept as the 30-character field holds them.
  std::string key = std::string(rt::rtrim(id.substr(0, std::min(id.size(), FilterIdCapacity))));
  if (text.empty()) entry->FILTER->erase(key);
  else (*entry->FILTER)[key] = FileManager::NewString(text);
}

// Non-text fields go in unquoted. Text is right-trimmed, cut to 2000 characters, and each quote
// doubled: it's becomes 'it''s'. A name holding UPPER( gets the literal wrapped too.
std::string ViewManager::QuoteValue(std::string_view name, const rt::AnyRef& field, const rt::Value& value) {
  if (!rt::isTextType(field.type())) return value.isText() ? value.text() : value.toText();
  // Trailing blanks mean nothing to a comparison of texts; leaving them out
  // keeps the literal the same on every backend.
  std::string text = cut(std::string(rt::rtrim(value.isText() ? value.text() : value.toText())), QuotedValueCapacity);
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += "'";
  if (name.find("UPPER(") != std::string_view::npos) quoted = "UPPER(" + quoted + ")";
  return quoted;
}

// Range pair i is compared with key component i+1. For PairsBetween with 3 pairs this gives "A =
// 'x' AND B >= 'a' AND B <= 'm'". Each named filter then follows in parentheses, joined by AND.
std::string ViewManager::FilterText() {
  SortOrderEntry* entry = ORDER->active();
  if (!entry) return {};
  std::string filter;
  const std::vector<FieldPair>* pairs = entry->RANGELIST && entry->RANGELIST->LIST ? entry->RANGELIST->LIST.get() : nullptr;
  const std::size_t n = pairs ? pairs->size() : 0;
  auto nameOf = [&](std::size_t i) {
    return cut(primaryFile().GetFieldName(entry->MAINKEY, static_cast<int>(i) + 1), FieldNameCapacity);
  };
  auto term = [&](std::size_t i, const char* op) {
    std::string name = nameOf(i);
    const FieldPair& p = (*pairs)[i];
    return name + op + QuoteValue(name, p.LEFT, p.RIGHT.get());
  };
  switch (entry->LIMITTYPE) {
    case SingleValue:
    case PairsEqual:
    case RelatedFile:
      for (std::size_t i = 0; i < n; ++i) {
        if (i) filter += " AND ";
        filter += term(i, " = ");
      }
      break;
    case PairsBetween:
      if (n < 2) break;
      for (std::size_t i = 0; i + 2 < n; ++i) {
        if (i) filter += " AND ";
        filter += term(i, " = ");
      }
      if (!filter.empty()) filter += " AND ";
      filter += term(n - 2, " >= ");
      filter += " AND ";
      {
        // Both bounds are on the same component.
        std::string name = nameOf(n - 2);
        const FieldPair& p = (*pairs)[n - 1];
        filter += name + " <= " + QuoteValue(name, p.LEFT, p.RIGHT.get());
      }
      break;
    default:
      break;
  }
  if (entry->FILTER) {
    for (const auto& [id, text] : *entry->FILTER) {
      filter += filter.empty() ? "(" : " AND (";
      filter += text + ")";
    }
  }
  // Never cut: a cut filter would not parse, and the view would then show
  // everything, or it would parse and ask for something else.
  return filter;
}

// Any nonzero runtime code right after the call is raised as ErrViewOpenFailed.
void ViewManager::ApplyFilter() {
  VIEW->setFilter(FilterText());
  if (rt::errorCode() != 0) primaryFile().RaiseError(ErrViewOpenFailed);
}

void ViewManager::ApplyOrder() {
  SortOrderEntry* entry = ORDER->active();
  VIEW->setOrder(entry ? entry->ORDER : std::string());
  if (rt::errorCode() != 0) primaryFile().RaiseError(ErrViewOpenFailed);
}

// True only when range values moved since last applied; they are then remembered (left copied to
// right, or the related buffer stored) so an unchanged next call returns false. PairsEqual
// compares only its last pair.
bool ViewManager::LimitsChanged() {
  SortOrderEntry* entry = ORDER->active();
  if (!entry || !entry->RANGELIST || !entry->RANGELIST->LIST) return false;
  auto& pairs = *entry->RANGELIST->LIST;
  auto changedAt = [&](std::size_t i) { return pairs[i].LEFT.compare(pairs[i].RIGHT) != 0; };
  switch (entry->LIMITTYPE) {
    case RelatedFile:
      if (entry->RANGELIST->EqualRightBuffer()) return false;
      entry->RANGELIST->AssignRightToBuffer();
      break;
    case PairsEqual:
      if (pairs.empty() || !changedAt(pairs.size() - 1)) return false;
      pairs.back().RIGHT.assign(pairs.back().LEFT);
      break;
    case PairsBetween: {
      if (pairs.size() < 2) return false;
      const std::size_t n = pairs.size();
      if (!changedAt(n - 2) && !changedAt(n - 1)) return false;
      pairs[n - 2].RIGHT.assign(pairs[n - 2].LEFT);
      pairs[n - 1].RIGHT.assign(pairs[n - 1].LEFT);
      break;
    }
    default:
      return false;
  }
  ApplyFilter();
  return true;
}

void ViewManager::Open() {
  if (OPENED) return;
  VIEW->open(ViewOpenMode);
  if (rt::errorCode() != 0) primaryFile().RaiseError(ErrViewOpenFailed);
  VIEW->setBuffer(PAGESIZE, PAGESBEHIND, PAGESAHEAD, TIMEOUT);
  OPENED = 1;
  ApplyOrder();
  ApplyFilter();
}

void ViewManager::Close() {
  if (OPENED) VIEW->close();
  OPENED = 0;
}

void ViewManager::StartAt(int n) {
  Open();
  VIEW->set(n);
  if (rt::errorCode() != 0) primaryFile().RaiseError(ErrViewOpenFailed);
}

void ViewManager::Restart() { StartAt(0); }

// ValidateRecord's 0 gives LevelSilent, its 1 ends the read with LevelInform, anything else reads
// on. Running off the view also gives LevelInform; other runtime errors give LevelFatal.
ErrorLevel ViewManager::read(bool forward) {
  for (;;) {
    if (forward) VIEW->next();
    else VIEW->previous();
    const int code = rt::errorCode();
    if (code == rt::RecordNotAvailable) return LevelInform;
    if (code != 0) {
      primaryFile().RaiseError(ErrRetrieveFailed);
      return LevelFatal;
    }
    switch (ValidateRecord()) {
      case 0:
        return LevelSilent;
      case 1:
        return LevelInform;
      default:
        continue;  // not wanted: read on
    }
  }
}

ErrorLevel ViewManager::Next() { return read(true); }
ErrorLevel ViewManager::Previous() { return read(false); }

ErrorLevel ViewManager::ValidateRecord() { return LevelSilent; }

// Each range-fixed component takes its pair's right value so the record falls inside the range;
// PairsBetween skips its last two pairs: with 4 pairs, components 1 and 2 are filled.
void ViewManager::PrimeRecord(bool suppressClear) {
  FileManager& file = primaryFile();
  if (!suppressClear) file.BUFFER->clear();
  if (SortOrderEntry* entry = ORDER->active(); entry && entry->RANGELIST && entry->RANGELIST->LIST) {
    auto& pairs = *entry->RANGELIST->LIST;
    std::size_t limited = 0;
    switch (entry->LIMITTYPE) {
      case SingleValue:
      case PairsEqual:
      case RelatedFile:
        limited = pairs.size();
        break;
      case PairsBetween:
        limited = pairs.size() >= 2 ? pairs.size() - 2 : 0;
        break;
      default:
        break;
    }
    for (std::size_t i = 0; i < limited; ++i)
      file.GetField(entry->MAINKEY, static_cast<int>(i) + 1).assign(pairs[i].RIGHT);
  }
  file.PrimeRecord(true);
}

// Entries are emptied in any case, but the list itself is freed only when this manager made it.
void ViewManager::Kill() {
  Close();
  if (ORDER) {
    for (auto& entry : ORDER->entries) {
      if (entry->RANGELIST) entry->RANGELIST->Kill();
      entry->RANGELIST.reset();
      entry->FILTER.reset();
      entry->ORDER.clear();
      entry->FREEELEMENT = rt::AnyRef();
    }
  }
  if (DISPOSEORDER) {
    ownOrder_.reset();
    ORDER = nullptr;
  }
}
