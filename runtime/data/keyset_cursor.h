#pragma once
// Reads a table in an order page by page with keyset queries: each page is
// "the next n rows after these key values", so the first page, the last page
// and any page between cost one indexed query whatever the table's size. The
// order must be complete (ties broken by the primary key). One page is kept
// to serve NEXT and PREVIOUS; FLUSH drops it and keeps the place.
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
    texts_.clear();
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
  int step(Connection& connection, bool forward, const CursorRow*& row);
  int fetch(Connection& connection, bool forward, const std::vector<SqlValue>* anchor, bool inclusive,
            std::vector<CursorRow>& rows, std::optional<std::vector<SqlValue>>& lastRawKey, std::size_t& rawCount);
  SqlFragment beyond(const std::vector<SqlValue>& anchor, bool forward, bool inclusive) const;
  const CursorRow* currentRow() const;

  // Statement texts by their shape (direction, anchor length, inclusive):
  // pages are read over and over with the same text and other values.
  std::map<std::tuple<bool, std::size_t, bool>, std::string> texts_;

  KeysetQuery query_;
  std::size_t pageSize_ = 20;
  std::chrono::seconds timeout_{0};

  std::vector<CursorRow> buffer_;  // in the order's direction
  std::optional<std::size_t> at_;  // index of the current row in buffer_
  std::optional<CursorRow> detached_;  // the current row once its page was dropped
  std::optional<std::vector<SqlValue>> farEdge_;  // last raw key of the last forward/backward fetch
  bool farEdgeForward_ = true;
  std::chrono::steady_clock::time_point fetchedAt_;

  std::optional<std::vector<SqlValue>> start_;  // pending start point (inclusive), when no current row
  bool fromBeginning_ = true;
};

}  // namespace rt
