#pragma once
// A view: a primary file read in an order (an order text of the expression
// language, ties broken by the primary key) through a filter text, page by
// page with keyset queries in both directions. Reading a record fills the
// file's record buffer and makes it the file's current record, so the file's
// PUT, DELETE and POSITION work on what the view read. A view belongs to the
// thread that opened it; every verb leaves the runtime error code.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/expression.h"
#include "runtime/data/file.h"
#include "runtime/data/keyset_cursor.h"

namespace rt {

class View {
 public:
  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  File& primary() { return file_; }

  // The fields the view reads (record field indexes); empty: all. The view
  // also reads the primary key and whatever its filter needs; a record read
  // through it changes only those fields of the buffer and leaves the others
  // as they were.
  void project(std::vector<int> fields) {
    projection_ = std::move(fields);
    dirty_ = true;
  }
  // Both leave 80 with the reason as the driver text when the text does not
  // parse or names an unknown field; the view then keeps its old one.
  void setOrder(std::string_view text);
  void setFilter(std::string_view text);
  const std::string& order() const { return orderText_; }
  const std::string& filter() const { return filterText_; }
  // The buffering: rows read per query, and how long a page read ahead
  // stays good (0: until FLUSH). Pages behind and ahead are accepted; one
  // page is all a keyset read needs.
  void setBuffer(int pageSize, int pagesBehind, int pagesAhead, int timeoutSeconds);

  // OPEN needs the primary file open on this thread (37 otherwise).
  void open(int mode = 0x22);
  void close();
  bool isOpen() const { return open_; }

  // SET: from the start (0), or at the first n order values in the buffer.
  void set(int components = 0);
  void next();
  void previous();
  // RESET to a position, or to the primary file's record in the buffer.
  void reset(std::string_view position);
  void resetToRecord();
  std::string position();
  // REGET the record at a position, in full (watched when WATCH came first).
  void reget(std::string_view position);
  void watch();
  void flush();

 private:
  using FileState = File::ViewAccess::State;
  // Builds the cursor for the order and filter when they changed: this
  // thread's open state of the file, or null with the error set.
  FileState* prepare();
  std::vector<SqlValue> termValues(const SqlRow& row, std::size_t count) const;
  void read(bool forward);

  File& file_;
  File::ViewAccess access_;
  std::vector<int> projection_;
  std::string orderText_, filterText_;
  std::vector<OrderItem> order_;
  ExprPtr filter_;
  bool open_ = false;
  bool dirty_ = true;
  std::size_t pageSize_ = 20;
  int timeoutSeconds_ = 0;
  KeysetCursor cursor_;
  std::uint16_t signature_ = 0;
  std::size_t userTerms_ = 0;             // order items before the primary key's tie-break
  std::vector<const ExprNode*> residual_;
  std::vector<ExprPtr> tieBreak_;         // field nodes of the primary key not in the order
  // What a row of the cursor carries: indexes into the file's columns, all
  // of them unless the view projects; and where the primary key is in it.
  std::vector<std::size_t> rowLayout_;
  bool projected_ = false;
  std::vector<std::size_t> rowPrimary_;
};

}  // namespace rt
