#pragma once
// Query by example: one entry per queryable column of a browse, holding the
// user's value (with operator characters) and optional lower and upper
// bounds. From them it builds a filter text in the view's filter language,
// in which every user value is a quoted literal or a plain number, so that
// it reaches the database only as a bound parameter. Queries are saved by
// name in the settings file, listed, recalled and offered as items of the
// browse's popup menu; the query last used is kept as "tsMRU".
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/browse/browse_extensions.h"
#include "runtime/core/queue.h"

class ErrorManager;
class IniManager;

// One column of the query, as read from (or written to) the field list.
struct QueryField {
  std::string NAME;     // the column's expression, e.g. "ITM:NAME" or "UPPER(ITM:NAME)"
  std::string TITLE;    // caption
  std::string PICTURE;  // display picture without its "@"; "S..." is a text picture
  std::string LOW;
  std::string MIDDLE;
  std::string HIGH;
  std::uint8_t FORCEEDITPICTURE = 0;  // values are typed in their stored form
};

// An item of the browse's popup menu standing for a saved query.
struct QueryMenuItem {
  std::string QUERYNAME;
  std::string ITEMNAME;
};

class QueryByExample : public BrowseQuery {
 public:
  static constexpr std::size_t NameCapacity = 99;      // NAME, TITLE: C strings of 100
  static constexpr std::size_t PictureCapacity = 39;   // PICTURE: C string of 40
  static constexpr std::size_t ValueCapacity = 499;    // LOW, MIDDLE, HIGH: C strings of 500
  static constexpr std::size_t ConditionValueCapacity = 1000;
  static constexpr std::size_t FilterCapacity = 5000;  // the longest filter a query applies
  static constexpr std::size_t OperatorCapacity = 20;
  static constexpr std::size_t WorkingPictureCapacity = 20;
  static constexpr std::size_t QuotedCapacity = 1000;
  static constexpr std::size_t ChoiceCapacity = 99;
  static constexpr const char* Section = "Query";
  static constexpr const char* SectorType = "Query";
  static constexpr const char* LastUsedName = "tsMRU";
  static constexpr const char* ClearItemName = "tsQBEClear";
  static constexpr const char* EmptyItemName = "tsQBEEmpty";

  QueryByExample() = default;
  QueryByExample(const QueryByExample&) = delete;
  QueryByExample& operator=(const QueryByExample&) = delete;
  ~QueryByExample() override;

  // Set-up: the error manager, the family its saved queries are grouped
  // under, and the settings manager (null: no saving or listing).
  void Init(ErrorManager& errors, std::string_view family, IniManager* settings);
  // Adds a queryable column; `picture` may carry its leading "@".
  void AddItem(std::string_view name, std::string_view title, std::string_view picture,
               bool forceEditPicture = false);

  // Override points, in slot order.
  // Shows the query window (mode 1: as the browse asks). A saved query just
  // taken from the popup menu applies without the window. Answers true only
  // for a query whose filter fits.
  bool Ask(std::uint8_t mode) override;
  void Kill() override;

  // Every condition of the values held now, however long: a filter that
  // lost a condition would show more than was asked for.
  std::string BuildFilter() override;
  // False, after telling the user, when that filter is longer than a query
  // may be; such a query is not applied.
  [[nodiscard]] bool FilterFits();
  bool SavesQueries() const override { return SaveQueries != 0; }
  void BuildSavedQueryItems(PopupManager& popup, std::int32_t queryControl) override;
  bool TakeSavedQueryChoice(PopupManager& popup) override;
  void ClearLastChoice() override { LastChoice.clear(); }

  void ClearValues();
  void SaveQuery(std::string_view name);
  void RestoreQuery(std::string_view name);
  // The saved queries' names of this family, sorted, without "tsMRU".
  std::vector<std::string> ListSavedQueries();
  // Forgets a saved query: its sector goes, and its list is emptied.
  void DeleteQuery(std::string_view name);
  static std::string QuoteText(std::string_view text);
  // The name a query is saved under: without the characters that would
  // break the settings file's rows (",", "$").
  static std::string SavedName(std::string_view name);

  // The entries of FieldList, 1-based.
  std::size_t Fields() const;
  QueryField Field(std::size_t n) const;
  void PutField(std::size_t n, const QueryField& field);

  ErrorManager* Errors = nullptr;
  std::unique_ptr<rt::Queue> FieldList;
  std::string Family;
  IniManager* Settings = nullptr;
  std::unique_ptr<std::vector<QueryMenuItem>> MenuItems;
  std::uint8_t SaveQueries = 0;
  std::string ItemIcon;
  std::string MenuIcon;
  std::string LastChoice;

  // The layout of FieldList's entries.
  static rt::RecordDescription FieldDescription();

 private:
  // One condition of an entry: operator, value and whether it compares
  // without regard to case; `picture` is the entry's working picture.
  struct Condition {
    std::string op;
    std::string value;
    bool upper = false;
  };
  bool NextCondition(const QueryField& field, bool second, std::string& picture, Condition& c) const;
  void MergeOperator(const QueryField& field, std::string& picture, Condition& c) const;
  static void Deformat(std::string& picture, Condition& c);
  std::string SectorName(std::string_view name) const;

  // A saved query was taken from the popup menu and awaits the browse's
  // RunQuery, which applies it without the window.
  bool choicePending_ = false;
};
