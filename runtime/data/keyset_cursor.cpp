#include "runtime/data/keyset_cursor.h"

#include <algorithm>
#include <utility>

#include "runtime/core/invariant.h"
#include "runtime/core/runtime_error.h"

namespace rt {

// Takes the rows of one page straight into the page's kept storage: the
// select list into `values`, the order's own columns into `key`, and the
// key values that repeat a selected column copied from it.
class KeysetCursor::PageReader : public RowReceiver {
 public:
  PageReader(const KeysetCursor& cursor, Page& page, std::size_t& rawCount, std::size_t& lastRaw)
      : cursor_(cursor), page_(page), rawCount_(rawCount), lastRaw_(lastRaw),
        values_(cursor.query_.selectList.size()), keys_(cursor.query_.terms.size()) {
    for (std::size_t i = 0; i < cursor.termColumn_.size(); ++i)
      if (cursor.termColumn_[i] < 0) ownColumns_.push_back(i);
  }

  void beginRow(std::size_t) override {
    if (page_.rows.size() <= page_.count) page_.rows.emplace_back();
    row_ = &page_.rows[page_.count];
    row_->values.resize(values_);
    row_->key.resize(keys_);
  }

  SqlValue& value(std::size_t column) override {
    if (column < values_) return row_->values[column];
    const std::size_t own = column - values_;
    return own < ownColumns_.size() ? row_->key[ownColumns_[own]] : ignored_;
  }

  void endRow() override {
    for (std::size_t i = 0; i < keys_; ++i) {
      const int column = cursor_.termColumn_[i];
      if (column >= 0) row_->key[i] = row_->values[static_cast<std::size_t>(column)];
    }
    ++rawCount_;
    lastRaw_ = page_.count;
    if (!cursor_.query_.accept || cursor_.query_.accept(row_->values)) ++page_.count;
  }

 private:
  const KeysetCursor& cursor_;
  Page& page_;
  std::size_t& rawCount_;
  std::size_t& lastRaw_;
  const std::size_t values_, keys_;
  std::vector<std::size_t> ownColumns_;  // the terms read as columns of their own, in column order
  CursorRow* row_ = nullptr;
  SqlValue ignored_;
};

void KeysetCursor::configure(KeysetQuery query) {
  query_ = std::move(query);
  shapes_.clear();
  // An order term that is a selected column (a plain field, as most are) is
  // taken from that column instead of being read twice.
  termColumn_.assign(query_.terms.size(), -1);
  for (std::size_t i = 0; i < query_.terms.size(); ++i) {
    const SqlFragment& term = query_.terms[i].sql;
    if (!term.params.empty()) continue;
    for (std::size_t j = 0; j < query_.selectList.size(); ++j) {
      if (query_.selectList[j].params.empty() && query_.selectList[j].text == term.text) {
        termColumn_[i] = static_cast<int>(j);
        break;
      }
    }
  }
  startAtBeginning();
}

void KeysetCursor::startAtBeginning() {
  flush();
  hasDetached_ = false;
  hasStart_ = false;
}

void KeysetCursor::startAt(std::vector<SqlValue> prefix) {
  flush();
  hasDetached_ = false;
  if (prefix.size() > query_.terms.size()) prefix.resize(query_.terms.size());
  hasStart_ = !prefix.empty();
  if (hasStart_) start_ = std::move(prefix);
}

void KeysetCursor::flush() {
  if (at_) {
    // Swapped, not copied: the page's slot keeps the old row's storage.
    std::swap(detached_, page_.rows[*at_]);
    hasDetached_ = true;
  }
  page_.count = 0;
  at_.reset();
  hasFarEdge_ = false;
}

const CursorRow* KeysetCursor::currentRow() const {
  if (at_) return &page_.rows[*at_];
  return hasDetached_ ? &detached_ : nullptr;
}

const CursorRow* KeysetCursor::current() const { return currentRow(); }

void KeysetCursor::beyond(std::size_t anchorSize, bool forward, bool inclusive, SqlFragment& out,
                          std::vector<std::pair<std::size_t, std::size_t>>& slots) const {
  const std::size_t k = std::min(anchorSize, query_.terms.size());
  auto anchor = [&](std::size_t i) {
    slots.emplace_back(out.params.size(), i);
    out += SqlFragment::parameter(SqlValue());
  };
  // "after" for a term: greater when it ascends and we read forwards.
  auto greater = [&](std::size_t i) { return query_.terms[i].ascending == forward; };
  // One row-value comparison where every term goes the same way and the
  // server compares row values; else one alternative per term.
  bool uniform = k == 1 || query_.dialect->comparesRowValues();
  for (std::size_t i = 1; i < k; ++i) uniform = uniform && greater(i) == greater(0);
  out += "(";
  if (uniform) {
    const char* op = greater(0) ? (inclusive ? " >= " : " > ") : (inclusive ? " <= " : " < ");
    if (k == 1) {
      out += query_.terms[0].sql;
      out += op;
      anchor(0);
    } else {
      out += "(";
      for (std::size_t i = 0; i < k; ++i) {
        if (i) out += ", ";
        out += query_.terms[i].sql;
      }
      out += ")";
      out += op;
      out += "(";
      for (std::size_t i = 0; i < k; ++i) {
        if (i) out += ", ";
        anchor(i);
      }
      out += ")";
    }
    out += ")";
    return;
  }
  // Mixed directions (or no row values): the expanded form, one alternative per term.
  for (std::size_t i = 0; i < k; ++i) {
    if (i) out += " OR ";
    out += "(";
    for (std::size_t j = 0; j < i; ++j) {
      out += query_.terms[j].sql;
      out += " = ";
      anchor(j);
      out += " AND ";
    }
    out += query_.terms[i].sql;
    out += greater(i) ? " > " : " < ";
    anchor(i);
    out += ")";
  }
  if (inclusive) {
    out += " OR (";
    for (std::size_t j = 0; j < k; ++j) {
      if (j) out += " AND ";
      out += query_.terms[j].sql;
      out += " = ";
      anchor(j);
    }
    out += ")";
  }
  out += ")";
}

KeysetCursor::Shape& KeysetCursor::shape(bool forward, std::size_t anchorSize, bool inclusive) {
  auto [it, added] = shapes_.try_emplace({forward, anchorSize, inclusive});
  Shape& shape = it->second;
  if (!added) return shape;
  SqlFragment& sql = shape.statement;
  sql += "SELECT ";
  sql += query_.dialect->firstRows(pageSize_);
  bool first = true;
  for (const auto& s : query_.selectList) {
    if (!first) sql += ", ";
    sql += s;
    first = false;
  }
  for (std::size_t i = 0; i < query_.terms.size(); ++i) {
    if (termColumn_[i] >= 0) continue;
    if (!first) sql += ", ";
    sql += query_.terms[i].sql;
    first = false;
  }
  sql += " FROM ";
  sql += query_.from;
  bool where = false;
  if (!query_.filter.empty()) {
    sql += " WHERE (";
    sql += query_.filter;
    sql += ")";
    where = true;
  }
  if (anchorSize) {
    sql += where ? " AND " : " WHERE ";
    beyond(anchorSize, forward, inclusive, sql, shape.anchorSlots);
  }
  sql += " ORDER BY ";
  for (std::size_t i = 0; i < query_.terms.size(); ++i) {
    if (i) sql += ", ";
    sql += query_.terms[i].sql;
    sql += query_.terms[i].ascending == forward ? " ASC" : " DESC";
  }
  sql += query_.dialect->rowLimit(pageSize_);
  return shape;
}

int KeysetCursor::fetch(Connection& connection, bool forward, const std::vector<SqlValue>* anchor, bool inclusive,
                        Page& into, std::size_t& rawCount, std::size_t& lastRaw) {
  const std::size_t anchorSize = anchor ? std::min(anchor->size(), query_.terms.size()) : 0;
  // Same shape, same text: only the anchor's values are new.
  Shape& s = shape(forward, anchorSize, inclusive && anchorSize > 0);
  for (const auto& [slot, index] : s.anchorSlots) s.statement.params[slot] = (*anchor)[index];
  into.count = 0;
  rawCount = 0;
  PageReader reader(*this, into, rawCount, lastRaw);
  if (!connection.query(s.statement, reader)) return errorCode();
  return 0;
}

int KeysetCursor::step(Connection& connection, bool forward, const CursorRow*& row) {
  row = nullptr;
  if (timeout_.count() > 0 && page_.count > 0 && std::chrono::steady_clock::now() - fetchedAt_ > timeout_) flush();

  // Within the page held.
  TARSK_INVARIANT(!at_ || *at_ < page_.count);
  if (at_) {
    std::size_t i = *at_;
    if (forward ? i + 1 < page_.count : i > 0) {
      at_ = forward ? i + 1 : i - 1;
      row = &page_.rows[*at_];
      return 0;
    }
  }

  // The page held was the data's last in this direction (its read came
  // back short) and its edge is reached: nothing lies beyond until the
  // cursor is flushed or moved, so no statement needs to say so again.
  if (at_ && pageEndsData_ && farEdgeForward_ == forward && *at_ == (forward ? page_.count - 1 : 0)) {
    setError(RecordNotAvailable);
    return RecordNotAvailable;
  }

  // A new page: after the current row (or the far edge of what the last
  // page already looked at), else from the pending start point.
  const std::vector<SqlValue>* anchor = nullptr;
  bool inclusive = false;
  if (const CursorRow* current = currentRow()) {
    anchor = &current->key;
    if (hasFarEdge_ && farEdgeForward_ == forward && at_ && *at_ == (forward ? page_.count - 1 : 0))
      anchor = &farEdge_;
  } else if (hasStart_) {
    anchor = &start_;
    inclusive = true;
  }

  while (true) {
    std::size_t rawCount = 0, lastRaw = 0;
    int code = fetch(connection, forward, anchor, inclusive, spare_, rawCount, lastRaw);
    if (code != 0) return code;
    if (spare_.count > 0) {
      farEdge_ = spare_.rows[lastRaw].key;
      hasFarEdge_ = true;
      farEdgeForward_ = forward;
      pageEndsData_ = rawCount < pageSize_;
      if (!forward) std::reverse(spare_.rows.begin(), spare_.rows.begin() + static_cast<std::ptrdiff_t>(spare_.count));
      std::swap(page_, spare_);
      at_ = forward ? 0 : page_.count - 1;
      hasDetached_ = false;
      if (timeout_.count() > 0) fetchedAt_ = std::chrono::steady_clock::now();
      hasStart_ = false;
      row = &page_.rows[*at_];
      return 0;
    }
    if (rawCount < pageSize_ || rawCount == 0) {
      setError(RecordNotAvailable);
      return RecordNotAvailable;
    }
    readOn_ = spare_.rows[lastRaw].key;  // every row of that page was filtered out: read on
    anchor = &readOn_;
    inclusive = false;
  }
}

}  // namespace rt
