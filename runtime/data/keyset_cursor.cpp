#include "runtime/data/keyset_cursor.h"

#include <algorithm>

#include "runtime/core/runtime_error.h"

namespace rt {

void KeysetCursor::configure(KeysetQuery query) {
  query_ = std::move(query);
  texts_.clear();
  startAtBeginning();
}

void KeysetCursor::startAtBeginning() {
  flush();
  detached_.reset();
  start_.reset();
  fromBeginning_ = true;
}

void KeysetCursor::startAt(std::vector<SqlValue> prefix) {
  flush();
  detached_.reset();
  if (prefix.size() > query_.terms.size()) prefix.resize(query_.terms.size());
  fromBeginning_ = prefix.empty();
  if (prefix.empty()) start_.reset();
  else start_ = std::move(prefix);
}

void KeysetCursor::flush() {
  if (at_) detached_ = std::move(buffer_[*at_]);
  buffer_.clear();
  at_.reset();
  farEdge_.reset();
}

const CursorRow* KeysetCursor::currentRow() const {
  if (at_) return &buffer_[*at_];
  return detached_ ? &*detached_ : nullptr;
}

const CursorRow* KeysetCursor::current() const { return currentRow(); }

SqlFragment KeysetCursor::beyond(const std::vector<SqlValue>& anchor, bool forward, bool inclusive) const {
  const std::size_t k = std::min(anchor.size(), query_.terms.size());
  // "after" for a term: greater when it ascends and we read forwards.
  auto greater = [&](std::size_t i) { return query_.terms[i].ascending == forward; };
  bool uniform = true;
  for (std::size_t i = 1; i < k; ++i) uniform = uniform && greater(i) == greater(0);
  SqlFragment out("(");
  if (uniform) {
    const char* op = greater(0) ? (inclusive ? " >= " : " > ") : (inclusive ? " <= " : " < ");
    SqlFragment left, right;
    for (std::size_t i = 0; i < k; ++i) {
      if (i) { left += ", "; right += ", "; }
      left += query_.terms[i].sql;
      right += SqlFragment::parameter(anchor[i]);
    }
    if (k == 1) out += left + op + right;
    else out += SqlFragment("(") + left + ")" + op + "(" + right + ")";
    return out + ")";
  }
  // Mixed directions: the expanded form, one alternative per term.
  for (std::size_t i = 0; i < k; ++i) {
    if (i) out += " OR ";
    out += "(";
    for (std::size_t j = 0; j < i; ++j)
      out += query_.terms[j].sql + " = " + SqlFragment::parameter(anchor[j]) + " AND ";
    out += query_.terms[i].sql + (greater(i) ? " > " : " < ") + SqlFragment::parameter(anchor[i]);
    out += ")";
  }
  if (inclusive) {
    out += " OR (";
    for (std::size_t j = 0; j < k; ++j) {
      if (j) out += " AND ";
      out += query_.terms[j].sql + " = " + SqlFragment::parameter(anchor[j]);
    }
    out += ")";
  }
  return out + ")";
}

int KeysetCursor::fetch(Connection& connection, bool forward, const std::vector<SqlValue>* anchor, bool inclusive,
                        std::vector<CursorRow>& rows, std::optional<std::vector<SqlValue>>& lastRawKey,
                        std::size_t& rawCount) {
  const std::size_t anchorSize = anchor ? anchor->size() : 0;
  SqlFragment sql;
  // Only statements whose values all come from the filter and the anchor.
  bool cacheable = true;
  for (const auto& t : query_.terms) cacheable = cacheable && t.sql.params.empty();
  for (const auto& s : query_.selectList) cacheable = cacheable && s.params.empty();
  std::string scratch;
  std::string& cached = cacheable ? texts_[{forward, anchorSize, inclusive && anchorSize > 0}] : scratch;
  if (!cached.empty()) {
    // Same shape, same text: only the values are new, in the same order.
    sql.text = cached;
    sql.params = query_.filter.params;
    if (anchorSize) {
      SqlFragment condition = beyond(*anchor, forward, inclusive);
      sql.params.insert(sql.params.end(), condition.params.begin(), condition.params.end());
    }
  } else {
    sql = SqlFragment("SELECT ");
    bool first = true;
    for (const auto& s : query_.selectList) {
      if (!first) sql += ", ";
      sql += s;
      first = false;
    }
    for (const auto& t : query_.terms) {
      if (!first) sql += ", ";
      sql += t.sql;
      first = false;
    }
    sql += " FROM " + query_.from;
    bool where = false;
    if (!query_.filter.empty()) {
      sql += SqlFragment(" WHERE (") + query_.filter + ")";
      where = true;
    }
    if (anchorSize) {
      sql += where ? " AND " : " WHERE ";
      sql += beyond(*anchor, forward, inclusive);
    }
    sql += " ORDER BY ";
    for (std::size_t i = 0; i < query_.terms.size(); ++i) {
      if (i) sql += ", ";
      sql += query_.terms[i].sql;
      sql += query_.terms[i].ascending == forward ? " ASC" : " DESC";
    }
    sql += " LIMIT " + std::to_string(pageSize_);
    cached = sql.text;
  }

  std::vector<SqlRow> raw;
  if (!connection.run(sql, &raw)) return errorCode();
  rawCount = raw.size();
  rows.clear();
  const std::size_t n = query_.selectList.size();
  for (auto& r : raw) {
    CursorRow row;
    row.key.assign(std::make_move_iterator(r.begin() + static_cast<std::ptrdiff_t>(n)), std::make_move_iterator(r.end()));
    r.resize(n);
    row.values = std::move(r);
    lastRawKey = row.key;
    if (!query_.accept || query_.accept(row.values)) rows.push_back(std::move(row));
  }
  return 0;
}

int KeysetCursor::step(Connection& connection, bool forward, const CursorRow*& row) {
  row = nullptr;
  if (timeout_.count() > 0 && !buffer_.empty() && std::chrono::steady_clock::now() - fetchedAt_ > timeout_) flush();

  // Within the page held.
  if (at_) {
    std::size_t i = *at_;
    if (forward ? i + 1 < buffer_.size() : i > 0) {
      at_ = forward ? i + 1 : i - 1;
      row = &buffer_[*at_];
      return 0;
    }
  }

  // A new page: after the current row (or the far edge of what the last
  // page already looked at), else from the pending start point.
  std::optional<std::vector<SqlValue>> anchor;
  bool inclusive = false;
  if (const CursorRow* current = currentRow()) {
    anchor = current->key;
    if (farEdge_ && farEdgeForward_ == forward && at_ && *at_ == (forward ? buffer_.size() - 1 : 0)) anchor = farEdge_;
  } else if (start_) {
    anchor = start_;
    inclusive = true;
  }

  while (true) {
    std::vector<CursorRow> rows;
    std::optional<std::vector<SqlValue>> lastRaw;
    std::size_t rawCount = 0;
    int code = fetch(connection, forward, anchor ? &*anchor : nullptr, inclusive, rows, lastRaw, rawCount);
    if (code != 0) return code;
    if (!rows.empty()) {
      if (!forward) std::reverse(rows.begin(), rows.end());
      buffer_ = std::move(rows);
      at_ = forward ? 0 : buffer_.size() - 1;
      detached_.reset();
      farEdge_ = lastRaw;
      farEdgeForward_ = forward;
      fetchedAt_ = std::chrono::steady_clock::now();
      start_.reset();
      fromBeginning_ = false;
      row = &buffer_[*at_];
      return 0;
    }
    if (rawCount < pageSize_ || !lastRaw) {
      setError(RecordNotAvailable);
      return RecordNotAvailable;
    }
    anchor = lastRaw;  // every row of that page was filtered out: read on
    inclusive = false;
  }
}

}  // namespace rt
