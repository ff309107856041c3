#pragma once
// Reads a table in an order page by page with keyset queries: each page is
// "the next n rows after these key values", so the first page, the last page
// and any page between cost one indexed query whatever the table's size. The
// order must be complete (ties broken by the primary key). One page is kept
// to serve NEXT and PREVIOUS, and a page that came back short also answers
// that nothing lies beyond it; FLUSH drops both and keeps the place.
//
// Reading a page is the hot path of every list: the statement of each shape
// is built once, and rows are read into storage kept from page to page, so a
// warm cursor allocates nothing per row.
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "runtime/data/connection.h"
#include "runtime/data/sql_fragment.h"

namespace rt {

struct OrderTerm {
  SqlFragment sql;
  bool ascending = true;
};

struct KeysetQuery {
  std::string from;                      // the quoted table
  const SqlDialect* dialect = nullptr;   // the connection's, which outlives the cursor
  std::vector<SqlFragment> selectList;   // what each row carries
  std::vector<OrderTerm> terms;          // the complete order
  SqlFragment filter;                    // empty: every row
  std::function<bool(const SqlRow&)> accept;  // checked in C++ after the SQL filter; null: all
};

struct CursorRow {
  SqlRow values;                 // one per select-list entry
  std::vector<SqlValue> key;     // one per order term
};

class KeysetCursor {
 public:
  void configure(KeysetQuery query);
  const KeysetQuery& query() const { return query_; }

  void setPageSize(std::size_t rows) {
    pageSize_ = rows == 0 ? 1 : rows;
    shapes_.clear();
  }
  void setTimeout(std::chrono::seconds timeout) { timeout_ = timeout; }

  // Where the next read starts. NEXT after startAtBeginning reads the first
  // row, PREVIOUS the last. With a prefix (the first k key values), NEXT
  // reads the first row at or after it, PREVIOUS the last at or before it;
  // resetTo does the same with the whole key.
  void startAtBeginning();
  void startAt(std::vector<SqlValue> prefix);
  void resetTo(std::vector<SqlValue> key) { startAt(std::move(key)); }

  // 0 with the row (the error code is left to the caller to clear), 33 at
  // the end, or the error the connection set.
  int next(Connection& connection, const CursorRow*& row) { return step(connection, true, row); }
  int previous(Connection& connection, const CursorRow*& row) { return step(connection, false, row); }

  void flush();
  // The row read last, if any.
  const CursorRow* current() const;

 private:
  // Rows in storage that outlives them: `count` are in use, the rest wait
  // to be overwritten.
  struct Page {
    std::vector<CursorRow> rows;
    std::size_t count = 0;
  };
  // A statement of one shape (direction, anchor length, inclusive): its text
  // and fixed values, and where each anchor value goes among its values.
  struct Shape {
    SqlFragment statement;
    std::vector<std::pair<std::size_t, std::size_t>> anchorSlots;  // (value index, anchor index)
  };
  class PageReader;

  int step(Connection& connection, bool forward, const CursorRow*& row);
  // Reads one page into `into`; rawCount is the rows the database gave
  // before `accept`, lastRaw the index in `into` of the last of them.
  int fetch(Connection& connection, bool forward, const std::vector<SqlValue>* anchor, bool inclusive, Page& into,
            std::size_t& rawCount, std::size_t& lastRaw);
  Shape& shape(bool forward, std::size_t anchorSize, bool inclusive);
  // Appends the condition "beyond the anchor" with an empty value in each
  // anchor slot, noting the slots.
  void beyond(std::size_t anchorSize, bool forward, bool inclusive, SqlFragment& out,
              std::vector<std::pair<std::size_t, std::size_t>>& slots) const;
  const CursorRow* currentRow() const;

  std::map<std::tuple<bool, std::size_t, bool>, Shape> shapes_;
  // Per order term: the select-list entry it repeats, or -1 when the
  // statement reads it as a column of its own.
  std::vector<int> termColumn_;

  KeysetQuery query_;
  std::size_t pageSize_ = 20;
  std::chrono::seconds timeout_{0};

  Page page_;                      // in the order's direction
  Page spare_;                     // the next page is read here, then swapped in
  std::optional<std::size_t> at_;  // index of the current row in page_
  CursorRow detached_;             // the current row once its page was dropped
  bool hasDetached_ = false;
  std::vector<SqlValue> farEdge_;  // last raw key of the last forward/backward fetch
  bool hasFarEdge_ = false;
  bool farEdgeForward_ = true;
  bool pageEndsData_ = false;      // the page held came back short: nothing beyond it that way
  std::vector<SqlValue> readOn_;   // where a page that was all filtered out ended
  std::chrono::steady_clock::time_point fetchedAt_;

  std::vector<SqlValue> start_;  // pending start point (inclusive), when no current row
  bool hasStart_ = false;
};

}  // namespace rt
