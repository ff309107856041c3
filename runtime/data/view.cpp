/*
 * Turns a view's order and filter texts into a keyset cursor over the primary file, and moves the
 * file's record buffer through it. setOrder, setFilter, project and open only record what is
 * wanted and mark the view dirty. prepare runs first in every reading verb and rebuilds the
 * cursor's query when the view is dirty. The query holds the order terms plus primary-key
 * tie-breaks, the SQL part of the filter, a C++ check for the rest, and the columns each row
 * carries. Rows read go into the buffer through the file's ViewAccess. Positions carry the primary
 * key together with the order's signature and term values.
 */
#include "runtime/data/view.h"

#include <algorithm>

#include "runtime/core/runtime_error.h"
#include "runtime/data/expression_eval.h"
#include "runtime/data/expression_sql.h"
#include "runtime/data/position.h"

namespace rt {

View::View(File& primary) : file_(primary), access_(primary) {}
View::~View() = default;

void View::setOrder(std::string_view text) {
  std::vector<OrderItem> items;
  std::string error;
  // When the text does not parse, nothing is changed before the error is set, so the old order
  // stays in force.
  if (!parseOrder(text, file_.fields(), items, error)) {
    setError(NotSupported, {}, "order", error);
    return;
  }
  order_ = std::move(items);
  orderText_ = std::string(text);
  dirty_ = true;
  clearError();
}

void View::setFilter(std::string_view text) {
  std::string error;
  ExprPtr parsed;
  // An empty text, or one of only blanks and tabs, clears the filter because parsed stays null.
  bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
  if (!blank) {
    parsed = parseFilter(text, file_.fields(), error);
    if (!parsed) {
      setError(NotSupported, {}, "filter", error);
      return;
    }
  }
  filter_ = std::move(parsed);
  filterText_ = std::string(text);
  dirty_ = true;
  clearError();
}

void View::setBuffer(int pageSize, int, int, int timeoutSeconds) {
  // A page size of 0 or less becomes 20, and a negative timeout becomes 0.
  pageSize_ = pageSize > 0 ? static_cast<std::size_t>(pageSize) : 20;
  timeoutSeconds_ = std::max(0, timeoutSeconds);
  // prepare hands both to the cursor again after each configure.
  cursor_.setPageSize(pageSize_);
  cursor_.setTimeout(std::chrono::seconds(timeoutSeconds_));
}

void View::open(int) {
  if (!file_.isOpen()) {
    setError(FileNotOpen);
    return;
  }
  open_ = true;
  // Forces the next reading verb to rebuild the cursor.
  dirty_ = true;
  clearError();
}

void View::close() {
  open_ = false;
  // After a reopen, reading starts again from the first row.
  cursor_.startAtBeginning();
  clearError();
}

namespace {

// Appends each field index the expression tree reads, depth first, skipping indexes already in
// fields.
void collectFields(const ExprNode& node, std::vector<int>& fields) {
  if (node.kind == ExprNode::Kind::Field && std::find(fields.begin(), fields.end(), node.field) == fields.end())
    fields.push_back(node.field);
  for (const auto& arg : node.args) collectFields(*arg, fields);
}

}  // namespace

View::FileState* View::prepare() {
  if (!open_) {
    setError(FileNotOpen);
    return nullptr;
  }
  FileState* s = access_.openState();
  if (!s) return nullptr;
  // While the order, filter and projection are unchanged, the configured cursor and its place are
  // reused.
  if (!dirty_) return s;
  if (access_.checkOrderable() != 0) return nullptr;
  const SqlDialect& d = access_.connection(*s).dialect();
  const RecordDescription& fields = file_.fields();
  const std::vector<int>& columns = access_.columns();

  std::vector<int> orderedFields;
  KeysetQuery q;
  q.from = access_.from(*s);
  q.dialect = &d;
  for (const auto& item : order_) {
    auto sql = translateOrderTerm(*item.expr, fields, d);
    // An order term that has no SQL form, or whose SQL is boolean, makes prepare fail on every
    // call until the order is changed.
    if (!sql || sql->type == ExprType::Boolean) {
      setError(NotSupported, {}, "order", "This order cannot be read in the database: " + orderText_);
      return nullptr;
    }
    q.terms.push_back({sql->sql, item.ascending});
    // Only a plain field term counts as ordering on that field, so a key field used inside an
    // expression still gets its own tie-break.
    if (item.expr->kind == ExprNode::Kind::Field) orderedFields.push_back(item.expr->field);
  }
  userTerms_ = order_.size();
  tieBreak_.clear();
  // Appends each primary-key field not already ordered on, ascending, so the term list always ends
  // in the key and a keyset position is unambiguous. For example, order "name" on a file keyed by
  // id gets id ascending as its last term.
  for (std::size_t p : access_.primary()) {
    int field = columns[p];
    if (std::find(orderedFields.begin(), orderedFields.end(), field) != orderedFields.end()) continue;
    auto node = std::make_unique<ExprNode>();
    node->kind = ExprNode::Kind::Field;
    node->field = field;
    q.terms.push_back({SqlFragment(d.quote(fields.fields[static_cast<std::size_t>(field)].column)), true});
    tieBreak_.push_back(std::move(node));
  }
  SqlFragment signatureText;
  // A descending term adds "-", so the same columns in another direction give a different
  // signature text.
  for (const auto& t : q.terms) signatureText += t.sql + (t.ascending ? "," : "-,");
  signature_ = orderSignature(signatureText.text);

  residual_.clear();
  if (filter_) {
    // The part of the filter the dialect can run goes into the query; the rest stays as residual_
    // nodes checked on each row in C++.
    SplitFilter split = splitFilter(*filter_, fields, d);
    q.filter = split.sql;
    residual_ = split.residual;
  }

  // The columns each row carries: the projected fields, the primary key
  // (for positions, holds and PUT) and the fields the C++ filter reads.
  std::vector<int> wanted = projection_;
  for (std::size_t p : access_.primary()) wanted.push_back(columns[p]);
  for (const ExprNode* part : residual_) collectFields(*part, wanted);
  rowLayout_.clear();
  rowPrimary_.clear();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int field = columns[c];
    // With no projection every column is kept. Otherwise only the wanted fields are kept, in the
    // file's column order. For example, columns {a,b,c,d} with wanted {c,a} give rowLayout_ {0,2}.
    if (!projection_.empty() && std::find(wanted.begin(), wanted.end(), field) == wanted.end()) continue;
    rowLayout_.push_back(c);
    q.selectList.emplace_back(d.quote(fields.fields[static_cast<std::size_t>(field)].column));
  }
  projected_ = rowLayout_.size() < columns.size();
  // Gives each primary-key column its slot in the row. With rowLayout_ {0,2} and key column 2, the
  // slot is 1.
  for (std::size_t p : access_.primary())
    rowPrimary_.push_back(static_cast<std::size_t>(std::find(rowLayout_.begin(), rowLayout_.end(), p) - rowLayout_.begin()));

  if (!residual_.empty()) {
    // Rows the residual filter rejects are skipped. A field missing from the row reads as integer
    // 0.
    q.accept = [this, &fields](const SqlRow& row) {
      FieldValues values = [&](int field) {
        for (std::size_t i = 0; i < rowLayout_.size(); ++i)
          if (access_.columns()[rowLayout_[i]] == field) return row[i];
        return SqlValue::ofInteger(0);
      };
      for (const ExprNode* part : residual_)
        if (!isTrue(evaluate(*part, fields, values))) return false;
      return true;
    };
  }
  cursor_.configure(std::move(q));
  cursor_.setPageSize(pageSize_);
  cursor_.setTimeout(std::chrono::seconds(timeoutSeconds_));
  dirty_ = false;
  return s;
}

// Finds each field by its place among all the file's columns, so the row must hold every column in
// file order. Terms are taken as user order items first, then tie-breaks.
std::vector<SqlValue> View::termValues(const SqlRow& row, std::size_t count) const {
  const RecordDescription& fields = file_.fields();
  const std::vector<int>& columns = access_.columns();
  FieldValues values = [&](int field) {
    auto it = std::find(columns.begin(), columns.end(), field);
    return it == columns.end() ? SqlValue::ofInteger(0) : row[static_cast<std::size_t>(it - columns.begin())];
  };
  std::vector<SqlValue> out;
  for (std::size_t i = 0; i < count; ++i) {
    const ExprNode& e = i < order_.size() ? *order_[i].expr : *tieBreak_[i - order_.size()];
    out.push_back(evaluate(e, fields, values));
  }
  return out;
}

void View::set(int components) {
  if (!prepare()) return;
  if (components <= 0) {
    cursor_.startAtBeginning();
  } else {
    // The count is capped at the number of terms. For example, set(5) with a one-term order and a
    // one-field key starts at 2 values.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(components), userTerms_ + tieBreak_.size());
    cursor_.startAt(termValues(access_.bufferRow(), n));
  }
  clearError();
}

void View::read(bool forward) {
  FileState* s = prepare();
  if (!s) return;
  Connection& connection = access_.connection(*s);
  const CursorRow* row = nullptr;
  int code = forward ? cursor_.next(connection, row) : cursor_.previous(connection, row);
  if (code != 0) return;
  // A projected row fills only its own columns of the buffer through rowLayout_; the other buffer
  // fields keep their values.
  access_.takeRow(*s, row->values, projected_ ? &rowLayout_ : nullptr, false);
}

void View::next() { read(true); }
void View::previous() { read(false); }

void View::reset(std::string_view position) {
  FileState* s = prepare();
  if (!s) return;
  auto p = Position::decode(position);
  if (!p) {
    cursor_.startAtBeginning();
    setError(RecordNotFound);
    return;
  }
  const std::size_t terms = userTerms_ + tieBreak_.size();
  // A position taken under this same order, with one value per term, resumes the keyset directly
  // without fetching the record.
  if (p->order && *p->order == signature_ && p->orderValues.size() == terms) {
    cursor_.resetTo(p->orderValues);
    clearError();
    return;
  }
  // A position of the file, or of another order: find the record itself.
  SqlRow row;
  // Otherwise the record is fetched by its primary key, and its order values are computed from the
  // full row. If the fetch fails, the cursor goes back to the beginning.
  if (!access_.fetchByPrimary(*s, p->primary, row)) {
    cursor_.startAtBeginning();
    return;
  }
  cursor_.resetTo(termValues(row, terms));
  clearError();
}

void View::resetToRecord() {
  if (!prepare()) return;
  cursor_.resetTo(termValues(access_.bufferRow(), userTerms_ + tieBreak_.size()));
  clearError();
}

std::string View::position() {
  if (!prepare()) return {};
  const CursorRow* row = cursor_.current();
  if (!row) {
    setError(RecordNotAvailable);
    return {};
  }
  Position p;
  for (std::size_t i : rowPrimary_) p.primary.push_back(row->values[i]);
  p.order = signature_;
  // The row's key becomes the order values that reset later checks against the term count and
  // hands to resetTo.
  p.orderValues = row->key;
  clearError();
  return p.encode();
}

void View::reget(std::string_view position) {
  FileState* s = prepare();
  if (!s) return;
  auto p = Position::decode(position);
  if (!p) {
    setError(RecordNotFound);
    return;
  }
  SqlRow row;
  if (!access_.fetchByPrimary(*s, p->primary, row)) return;
  // The layout is null, so the whole row fills every column of the buffer whatever the projection.
  access_.takeRow(*s, row, nullptr, true);
}

void View::watch() { file_.watch(); }

void View::flush() {
  cursor_.flush();
  clearError();
}

}  // namespace rt
