#pragma once
// Drives one runtime view for a procedure: a list of sort orders, each with
// its key, order text, range limit and named filters; turns the active
// order's range and filters into one filter text, opens and buffers the
// view, reads it both ways with a per-record acceptance test, and primes a
// new primary record that lies inside the range.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/field_pairs.h"
#include "framework/data/file_manager.h"
#include "runtime/data/view.h"

class RelationManager;

// One sort order. A browse appends its own fields by deriving from it.
struct SortOrderEntry {
  virtual ~SortOrderEntry() = default;

  // Named filters by identifier; their texts are joined in identifier order.
  std::unique_ptr<std::map<std::string, std::string>> FILTER;
  rt::AnyRef FREEELEMENT;
  std::uint8_t LIMITTYPE = 0;
  FileKey MAINKEY = NoKey;
  std::string ORDER;
  std::unique_ptr<BufferedPairs> RANGELIST;
};

// The sort orders of a view; the current entry is the active order.
struct SortOrderList {
  std::vector<std::unique_ptr<SortOrderEntry>> entries;
  std::size_t current = 0;  // 1-based; 0 = none yet

  SortOrderEntry* active() { return current ? entries[current - 1].get() : nullptr; }
};

class ViewManager {
 public:
  // Range limit kinds.
  enum LimitType : std::uint8_t {
    NoLimit = 0,
    SingleValue = 1,
    PairsEqual = 2,
    PairsBetween = 3,  // equality on all pairs but the last two, which bound one component
    RelatedFile = 4,   // the records linked to a related file's current record
  };
  static constexpr std::size_t FieldNameCapacity = 500;
  static constexpr std::size_t QuotedValueCapacity = 2000;
  static constexpr std::size_t FilterIdCapacity = 30;
  static constexpr const char* StandardFilterId = "5 Standard";

  ViewManager() = default;
  ViewManager(const ViewManager&) = delete;
  ViewManager& operator=(const ViewManager&) = delete;
  virtual ~ViewManager() = default;

  // Override points, in slot order.
  virtual void ApplyFilter();
  virtual void ApplyOrder();
  virtual bool LimitsChanged();
  virtual void Close();
  virtual std::string FreeElementName();
  virtual int FreeElementPosition();
  virtual void Kill();
  virtual ErrorLevel Next();
  virtual void Open();
  virtual ErrorLevel Previous();
  virtual void PrimeRecord(bool suppressClear = false);
  virtual void StartAt(int n);
  virtual void Restart();
  virtual void SetFilter(std::string_view text);
  virtual void SetNamedFilter(std::string_view id, std::string_view text);
  virtual void SetOrderText(std::string_view text);
  virtual bool SelectOrder(int n);
  virtual ErrorLevel ValidateRecord();

  void Init(rt::View& view, RelationManager& primary, SortOrderList* orderList = nullptr);
  // Adds a sort order (a browse hands in its own kind of entry); its number.
  int AddSortOrder(FileKey key, std::unique_ptr<SortOrderEntry> entry = nullptr);
  void AddRange(const rt::AnyRef& field, RelationManager& viewRelations, RelationManager& relatedRelations);
  void RefreshOrder();
  static std::string QuoteValue(std::string_view name, const rt::AnyRef& field, const rt::Value& value);

  // The filter text the active order asks for now.
  std::string FilterText();

  std::uint8_t DISPOSEORDER = 0;
  std::uint8_t OPENED = 0;
  SortOrderList* ORDER = nullptr;
  std::uint16_t PAGESAHEAD = 0;
  std::uint16_t PAGESBEHIND = 2;
  std::uint16_t PAGESIZE = 20;
  RelationManager* PRIMARY = nullptr;
  std::uint16_t TIMEOUT = 60;
  rt::View* VIEW = nullptr;

 private:
  FileManager& primaryFile();
  ErrorLevel read(bool forward);

  std::unique_ptr<SortOrderList> ownOrder_;
};
