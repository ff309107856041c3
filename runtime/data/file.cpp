/*
 * Maps a record buffer onto one database table through per-thread state. open checks the table's
 * columns, indexes and write permission, then fills this thread's ThreadState with the connection,
 * the quoted table name and identity flags. Reads fetch rows by key (get), by primary key
 * (reget/getAt) or through a keyset cursor that set, setFromBuffer or reset configure and
 * next/previous walk. Every fetched row passes through takeRow, which records its primary key,
 * applies a pending hold or watch and writes the values into the record buffer. add, put and
 * remove build parameterised SQL from bufferRow and the current primary key, and each clears the
 * cursor's cached pages after its statement runs. Most methods report failure through setError and
 * succeed with clearError rather than by a return value.
 */
#include "runtime/data/file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_number.h"
#include "runtime/data/connection.h"
#include "runtime/data/file_thread_state.h"
#include "runtime/data/key_indexes.h"
#include "runtime/data/keyset_cursor.h"
#include "runtime/data/position.h"
#include "runtime/data/transaction.h"

namespace rt {


namespace {

// A driver command or statement without the blanks around it and a final ";".
std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';')) s.remove_suffix(1);
  return std::string(s);
}

// The text is lower-cased, trimmed and stripped of every blank before comparing, so "SELECT @@
// IDENTITY ;" also matches.
bool isIdentityQuery(std::string_view sql) {
  std::string s = lowerText(trimmed(sql));
  std::string compact;
  for (char c : s)
    if (!std::isspace(static_cast<unsigned char>(c))) compact.push_back(c);
  return compact == "select@@identity";
}

// Reading a page calls this once a record: most often there is nothing to clear.
void clearErrorIfSet() {
  const RuntimeError& e = lastError();
  if (e.code != 0 || !e.text.empty() || !e.fileCode.empty() || !e.fileText.empty()) clearError();
}

}  // namespace

// columns_ holds the indexes of the fields that name a column, in field order. primary_ holds
// positions within columns_, not field indexes, and drops any primary component without a column.
// Example: field 0 has no column, fields 1 and 2 do, and the primary key is on field 2; then
// columns_ is {1, 2} and primary_ is {1}.
File::File(TableDescription table, Record& record) : table_(std::move(table)), record_(record) {
  const auto& fields = record_.description().fields;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!fields[i].column.empty()) columns_.push_back(static_cast<int>(i));
  int pk = table_.primaryKey();
  if (pk >= 0) {
    for (const auto& c : table_.keys[static_cast<std::size_t>(pk)].components) {
      auto it = std::find(columns_.begin(), columns_.end(), c.field);
      if (it != columns_.end()) primary_.push_back(static_cast<std::size_t>(it - columns_.begin()));
    }
  }
}

File::~File() = default;

File::ThreadState* File::state() { return &states_.get(); }

// Unlike state(), this can return null, which every caller checks for.
const File::ThreadState* File::findState() const { return states_.find(); }

// Sets FileNotOpen and returns null when this thread has not opened the file.
File::ThreadState* File::openState() {
  ThreadState* s = state();
  if (!s->open) {
    setError(FileNotOpen);
    return nullptr;
  }
  return s;
}

// put and remove pass true because they address the row by currentPrimary; without one they stop
// with RecordNotAvailable.
File::ThreadState* File::writableState(bool needsCurrentRecord) {
  ThreadState* s = openState();
  if (!s) return nullptr;
  if (!s->writable()) {
    setError(AccessDenied);
    return nullptr;
  }
  if (needsCurrentRecord && !s->currentPrimary) {
    setError(RecordNotAvailable);
    return nullptr;
  }
  return s;
}

// Ordered reads always append the primary columns to the key's terms (see keyTerms), so a table
// without a primary key is refused.
int File::checkOrderable() const {
  if (!primary_.empty()) return 0;
  setError(NotSupported, {}, "", "Reading in order needs a primary key on " + table_.name);
  return NotSupported;
}

// resolved is written before the checks, but the caller may use it only when a state comes back.
File::ThreadState* File::orderedState(int key, int& resolved) {
  ThreadState* s = openState();
  if (!s) return nullptr;
  resolved = resolveKey(key);
  if (resolved < 0) {
    setError(NotSupported, {}, "", "No such key");
    return nullptr;
  }
  return checkOrderable() == 0 ? s : nullptr;
}

bool File::isOpen() const {
  const ThreadState* s = findState();
  return s && s->open;
}

bool File::held() const {
  const ThreadState* s = findState();
  return s && s->hold.held();
}

bool File::watched() const {
  const ThreadState* s = findState();
  return s && s->watched;
}

// Nothing in the thread's state changes until every check has passed, so a failed open leaves the
// file closed.
void File::open(int mode) {
  ThreadState* s = state();
  if (s->open) {
    setError(FileAlreadyOpen);
    return;
  }
  DatabaseTarget target = resolveDatabase(table_.owner);
  std::shared_ptr<Connection> connection = threadConnection(target);
  if (!connection) return;  // the backend set the error
  std::vector<ColumnInfo> columns;
  if (!connection->columns(table_.name, columns)) return;
  if (columns.empty()) {
    setError(FileNotFound, {}, "", "Table " + table_.name + " does not exist");
    return;
  }
  std::vector<bool> identity;
  // identity[i] belongs to columns_[i]; the table's columns are matched by name regardless of
  // case.
  for (int f : columns_) {
    const std::string& name = record_.description().fields[static_cast<std::size_t>(f)].column;
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&](const ColumnInfo& c) { return equalsNoCase(c.name, name); });
    if (it == columns.end()) {
      setError(FileDriverError, {}, "column", "Table " + table_.name + " has no column " + name);
      return;
    }
    identity.push_back(it->identity);
  }
  if (checkKeys(*connection) != 0) return;
  // Opening for writing what may only be read is refused, so that the
  // program can say so and open it for reading instead.
  if ((mode & 3) != 0 && !connection->mayWrite(table_.name)) {
    setError(AccessDenied, {}, "", "The database lets " + table_.name + " be read only");
    return;
  }
  *s = ThreadState{};
  s->open = true;
  s->mode = mode;
  s->connection = std::move(connection);
  // The dialect's form of the table name, used as the FROM or target of every statement this file
  // builds.
  s->from = s->connection->dialect().tableName(table_.name);
  s->identity = std::move(identity);
  clearError();
}

void File::close() {
  states_.reset();  // lets go of its hold and its connection
  clearError();
}

void File::create() { setError(NotSupported, {}, "", "Tables are created by the database's set-up scripts"); }

// Returns 0 without asking the server when no key has components. Otherwise it lists all missing
// keys, joined with ", ", in a single KeyFileInvalid error and returns that code.
int File::checkKeys(Connection& connection) {
  if (std::all_of(table_.keys.begin(), table_.keys.end(), [](const KeyDescription& k) { return k.components.empty(); }))
    return 0;
  std::vector<IndexInfo> indexes;
  // errorCode() is whatever the failed lookup set.
  if (!connection.indexes(table_.name, indexes)) return errorCode();
  std::vector<std::size_t> missing = missingKeys(table_, record_.description(), indexes);
  if (missing.empty()) return 0;
  std::string names;
  for (std::size_t k : missing) names += (names.empty() ? "" : ", ") + indexName(table_, k);
  setError(KeyFileInvalid, {}, "", "Table " + table_.name + " has no index for the key " + names);
  return KeyFileInvalid;
}

// Uses the open connection when there is one, otherwise a new one for the table's database. It
// stops at the first index that fails to create, and clears the error only when rebuildIndexes
// succeeds.
void File::build() {
  ThreadState* s = state();
  std::shared_ptr<Connection> connection =
      s->open ? s->connection : threadConnection(resolveDatabase(table_.owner));
  if (!connection) return;  // the backend set the error
  std::vector<ColumnInfo> columns;
  if (!connection->columns(table_.name, columns)) return;
  if (columns.empty()) {
    setError(FileNotFound, {}, "", "Table " + table_.name + " does not exist");
    return;
  }
  std::vector<IndexInfo> indexes;
  if (!connection->indexes(table_.name, indexes)) return;
  for (std::size_t k : missingKeys(table_, record_.description(), indexes))
    if (!connection->runText(createIndexSql(table_, k, record_.description(), connection->dialect()), nullptr)) return;
  if (connection->rebuildIndexes(table_.name)) clearError();
}

// Commands are compared after lower-casing and trimming. Any "recover=..." is accepted and
// ignored. quickscan takes effect at the next configureCursor, which picks a page size of 100
// rather than 20.
void File::send(std::string_view command) {
  std::string c = lowerText(trimmed(command));
  if (c.rfind("recover=", 0) == 0) {
    clearError();
    return;
  }
  if (c == "quickscan=on" || c == "quickscan=off") {
    if (ThreadState* s = state()) s->quickScan = c == "quickscan=on";
    clearError();
    return;
  }
  setError(NotSupported, {}, "", "Unknown driver command: " + std::string(command));
}

// A negative key means the primary key, whose index can itself be negative when the table has
// none. An index past the end gives -2. Example: with 3 keys, key 5 gives -2.
int File::resolveKey(int key) const {
  if (key < 0) return table_.primaryKey();
  return key < static_cast<int>(table_.keys.size()) ? key : -2;
}

// The key's own components come first, with text fields of a noCase key marked for upper-casing.
// After them come the primary columns that are not already present as plain terms, ascending, to
// break ties. Example: a noCase key on name with primary id gives [UPPER(name) asc, id asc]. A
// negative key yields only the primary terms.
std::vector<File::KeyTerm> File::keyTerms(int key) const {
  std::vector<KeyTerm> terms;
  const auto& fields = record_.description().fields;
  if (key >= 0) {
    const KeyDescription& k = table_.keys[static_cast<std::size_t>(key)];
    for (const auto& c : k.components) {
      bool upper = k.noCase && isTextField(fields[static_cast<std::size_t>(c.field)].type);
      terms.push_back({c.field, c.ascending, upper});
    }
  }
  for (std::size_t p : primary_) {
    int field = columns_[p];
    // An upper-cased term does not count, so a primary column that also appears in a noCase key is
    // still appended in its raw form.
    bool present = std::any_of(terms.begin(), terms.end(), [&](const KeyTerm& t) { return t.field == field && !t.upper; });
    if (!present) terms.push_back({field, true, false});
  }
  return terms;
}

SqlFragment File::termSql(const KeyTerm& term, const SqlDialect& dialect) const {
  std::string column = dialect.quote(record_.description().fields[static_cast<std::size_t>(term.field)].column);
  return SqlFragment(term.upper ? dialect.caseMapped(column, true) : column);
}

// Text compared with an UPPER(column) term must be upper-cased too; values that are not text pass
// through unchanged.
SqlValue File::termValue(const KeyTerm& term, const SqlValue& v) const {
  if (term.upper && v.isText()) return SqlValue::ofText(upperText(v.text));
  return v;
}

// Only the key's own components are compared, not the appended primary terms, with values taken
// from the record buffer. A key without components yields an empty fragment.
SqlFragment File::keyEqualsBuffer(int key, const SqlDialect& dialect) const {
  const KeyDescription& kd = table_.keys[static_cast<std::size_t>(key)];
  const std::vector<KeyTerm> terms = keyTerms(key);  // the key's own components come first
  SqlFragment where;
  for (std::size_t i = 0; i < kd.components.size(); ++i) {
    const KeyTerm& t = terms[i];
    if (i) where += " AND ";
    SqlValue v = readField(record_.data(), record_.description().fields[static_cast<std::size_t>(t.field)]);
    where += termSql(t, dialect) + " = " + SqlFragment::parameter(termValue(t, v));
  }
  return where;
}

// Builds the order text, with "," after an ascending term and "-," after a descending one, then
// reduces it with orderSignature. position stores the result, and reset compares against it to
// decide whether stored order values still fit the key.
std::uint16_t File::keyOrderSignature(int key, const SqlDialect& dialect) const {
  SqlFragment orderSql;
  for (const auto& t : keyTerms(key)) orderSql += termSql(t, dialect) + (t.ascending ? "," : "-,");
  return orderSignature(orderSql.text);
}

// Returns columns_.size() when the field is not mapped to a column.
std::size_t File::columnOf(int field) const {
  return static_cast<std::size_t>(std::find(columns_.begin(), columns_.end(), field) - columns_.begin());
}

// One value per mapped column, in columns_ order, read from the record's current data.
SqlRow File::bufferRow() {
  SqlRow row;
  const std::byte* buffer = record_.data();
  for (int f : columns_) row.push_back(readField(buffer, record_.description().fields[static_cast<std::size_t>(f)]));
  return row;
}

// Records that are not threaded use thread 0, so the pointer is fetched once and then reused.
std::byte* File::buffer(ThreadState& s) {
  // A record's copies are never moved or dropped, so the pointer stays
  // good while the 4GL thread number stays the same.
  const int thread = record_.threaded() ? currentThreadNumber() : 0;
  if (s.bufferThread != thread || !s.buffer) {
    s.buffer = record_.data();
    s.bufferThread = thread;
  }
  return s.buffer;
}

// With a layout, row[i] belongs to columns_[layout[i]]; without one, the row is in columns_ order.
// The shorter of the two sequences sets how many fields are written.
void File::loadRow(std::byte* buffer, const SqlRow& row, const std::vector<std::size_t>* layout) {
  const auto& fields = record_.description().fields;
  if (layout) {
    for (std::size_t i = 0; i < layout->size() && i < row.size(); ++i)
      writeField(buffer, fields[static_cast<std::size_t>(columns_[(*layout)[i]])], row[i]);
    return;
  }
  for (std::size_t i = 0; i < columns_.size() && i < row.size(); ++i)
    writeField(buffer, fields[static_cast<std::size_t>(columns_[i])], row[i]);
}

// Compares the field's bytes in the record with the snapshot taken at the partial read. A snapshot
// too short to cover the field counts as changed.
bool File::changedSincePartialRead(const ThreadState& s, std::size_t column) {
  const FieldDescription& f = record_.description().fields[static_cast<std::size_t>(columns_[column])];
  if (f.offset + f.size > s.partialImage.size()) return true;
  return std::memcmp(record_.data() + f.offset, s.partialImage.data() + f.offset, f.size) != 0;
}

std::vector<SqlValue> File::primaryValues(const SqlRow& row) const {
  std::vector<SqlValue> out;
  for (std::size_t p : primary_) out.push_back(row[p]);
  return out;
}

std::vector<std::string> File::columnNames(const SqlDialect& dialect) const {
  std::vector<std::string> names;
  for (int c : columns_) names.push_back(dialect.quote(record_.description().fields[static_cast<std::size_t>(c)].column));
  return names;
}

SqlFragment File::selectColumns(const SqlDialect& dialect) const {
  SqlFragment f;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i) f += ", ";
    f += dialect.quote(record_.description().fields[static_cast<std::size_t>(columns_[i])].column);
  }
  return f;
}

// Pairs primary_ with values and stops at the shorter of the two.
SqlFragment File::wherePrimary(const std::vector<SqlValue>& values, const SqlDialect& dialect) const {
  SqlFragment f;
  for (std::size_t i = 0; i < primary_.size() && i < values.size(); ++i) {
    if (i) f += " AND ";
    f += dialect.quote(record_.description().fields[static_cast<std::size_t>(columns_[primary_[i]])].column);
    f += " = ";
    f += SqlFragment::parameter(values[i]);
  }
  return f;
}

// Gives RecordNotFound when the table has no primary key, when the number of values differs, or
// when no row matches. Only the first row is kept.
bool File::fetchByPrimary(ThreadState& s, const std::vector<SqlValue>& primary, SqlRow& row) {
  if (primary_.empty() || primary.size() != primary_.size()) {
    setError(RecordNotFound);
    return false;
  }
  const SqlDialect& d = s.connection->dialect();
  SqlFragment sql = SqlFragment("SELECT ") + selectColumns(d) + " FROM " + s.from + " WHERE " + wherePrimary(primary, d);
  std::vector<SqlRow> rows;
  if (!s.connection->run(sql, &rows)) return false;
  if (rows.empty()) {
    setError(RecordNotFound);
    return false;
  }
  row = std::move(rows.front());
  return true;
}


// The order of steps matters. The primary values come first, because both the hold key and the
// watch reread use them. The buffer is loaded last, so a failed hold or reread leaves the buffer
// unchanged.
int File::takeRow(ThreadState& s, const SqlRow& row, const std::vector<std::size_t>* layout, bool keepRow) {
  // Assigned in place: a page read record by record reuses the same storage.
  if (!s.currentPrimary) s.currentPrimary.emplace();
  s.currentPrimary->resize(primary_.size());
  for (std::size_t i = 0; i < primary_.size(); ++i) {
    std::size_t at = primary_[i];
    // Finds which row position carries columns_ index at, because a projected row is ordered by
    // its layout.
    if (layout) at = static_cast<std::size_t>(std::find(layout->begin(), layout->end(), at) - layout->begin());
    (*s.currentPrimary)[i] = row[at];
  }
  // currentRow must be a full row in columns_ order. A projected row is not, so it is dropped, and
  // position() fetches the full row again when it needs one.
  if (layout || !keepRow) {
    s.currentRow.reset();
  } else {
    if (!s.currentRow) s.currentRow.emplace();
    *s.currentRow = row;
  }
  // An armed hold applies to the next row taken and no other. A hold already on this same key is
  // kept, while a hold on another row is released first.
  if (s.holdArmed) {
    s.holdArmed = false;
    std::string key = encodeValues(*s.currentPrimary);
    if (!s.hold.holds(key)) {
      s.hold.release();
      // If the server refuses, the earlier hold is already released, and the row is not loaded.
      if (!s.connection->hold(table_.name, key)) return errorCode();
      s.hold = HeldRecord(s.connection, table_.name, std::move(key));
    }
  }
  if (s.watchArmed) {
    s.watchArmed = false;
    if (layout) {
      // The image that PUT compares is the whole row, as stored now.
      SqlRow whole;
      if (!fetchByPrimary(s, *s.currentPrimary, whole)) return errorCode();
      s.image = std::move(whole);
    } else {
      s.image = row;
    }
    s.watched = true;
  } else if (s.watched) {
    s.watched = false;
    s.image.clear();
  }
  std::byte* target = buffer(s);
  loadRow(target, row, layout);
  s.partial = layout != nullptr;
  if (layout) {
    s.partialColumns = *layout;
    // Snapshot of the whole record just after loading, which put checks unread fields against.
    s.partialImage.assign(target, target + record_.size());
  }
  clearErrorIfSet();
  return 0;
}

// Exact match on the key's components as they stand in the buffer, first row only. A key with no
// components simply fetches some first row.
void File::get(int key) {
  ThreadState* s = openState();
  if (!s) return;
  int k = resolveKey(key);
  if (k < 0) {
    setError(NotSupported, {}, "", "No such key");
    return;
  }
  // Ends pass-through reading, so next() goes back to the cursor.
  s->passThroughActive = false;
  const SqlDialect& d = s->connection->dialect();
  SqlFragment where = keyEqualsBuffer(k, d);
  SqlFragment sql = SqlFragment("SELECT ") + d.firstRows(1) + selectColumns(d) + " FROM " + s->from;
  if (!where.empty()) sql += SqlFragment(" WHERE ") + where;
  sql += d.rowLimit(1);
  std::vector<SqlRow> rows;
  if (!s->connection->run(sql, &rows)) return;
  if (rows.empty()) {
    setError(RecordNotFound);
    return;
  }
  takeRow(*s, rows.front());
}

// Unlike reget, an undecodable position also clears the current record, so later put and remove
// fail with RecordNotAvailable.
void File::getAt(std::string_view position) {
  ThreadState* s = openState();
  if (!s) return;
  auto p = Position::decode(position);
  if (!p) {
    s->currentPrimary.reset();
    s->currentRow.reset();
    s->partial = false;
    setError(RecordNotFound);
    return;
  }
  reget(position);
}

void File::reget(std::string_view position) {
  ThreadState* s = openState();
  if (!s) return;
  auto p = Position::decode(position);
  if (!p) {
    setError(RecordNotFound);
    return;
  }
  s->passThroughActive = false;
  SqlRow row;
  if (!fetchByPrimary(*s, p->primary, row)) return;
  takeRow(*s, row);
}

// The select list is in columns_ order, so cursor rows are full rows for takeRow. The ordering
// terms are exactly those of keyTerms, which keeps the cursor's order in line with
// keyOrderSignature.
void File::configureCursor(ThreadState& s, int key) {
  const SqlDialect& d = s.connection->dialect();
  KeysetQuery q;
  q.from = s.from;
  q.dialect = &d;
  for (int f : columns_) q.selectList.emplace_back(d.quote(record_.description().fields[static_cast<std::size_t>(f)].column));
  for (const KeyTerm& t : keyTerms(key)) q.terms.push_back({termSql(t, d), t.ascending});
  s.cursor.configure(std::move(q));
  s.cursor.setPageSize(s.quickScan ? 100 : 20);
  s.cursorReady = true;
  s.passThroughActive = false;
}

// Only configures the cursor in key order; no row is read until next or previous.
void File::set(int key) {
  int k = 0;
  ThreadState* s = orderedState(key, k);
  if (!s) return;
  configureCursor(*s, k);
  clearError();
}

// The start prefix covers only the key's own components, upper-cased like termSql, so that they
// compare against UPPER(column) terms.
void File::setFromBuffer(int key) {
  int k = 0;
  ThreadState* s = orderedState(key, k);
  if (!s) return;
  configureCursor(*s, k);
  const auto& kd = table_.keys[static_cast<std::size_t>(k)];
  std::vector<KeyTerm> terms = keyTerms(k);
  std::vector<SqlValue> prefix;
  for (std::size_t i = 0; i < kd.components.size(); ++i) {
    const KeyTerm& t = terms[i];
    prefix.push_back(termValue(t, readField(record_.data(), record_.description().fields[static_cast<std::size_t>(t.field)])));
  }
  s->cursor.startAt(std::move(prefix));
  clearError();
}

// Stored order values are used only when the position was taken for the same ordering and holds
// one value per term. Otherwise the row is fetched by primary key to recompute them, and a row
// that has since gone makes reset fail.
void File::reset(int key, std::string_view position) {
  int k = 0;
  ThreadState* s = orderedState(key, k);
  if (!s) return;
  configureCursor(*s, k);
  auto p = Position::decode(position);
  if (!p) {
    setError(RecordNotFound);
    return;
  }
  std::vector<KeyTerm> terms = keyTerms(k);
  std::vector<SqlValue> values;
  if (p->order && *p->order == keyOrderSignature(k, s->connection->dialect()) &&
      p->orderValues.size() == terms.size()) {
    values = p->orderValues;
  } else {
    SqlRow row;
    if (!fetchByPrimary(*s, p->primary, row)) return;  // gone, and its order values are unknown
    for (const auto& t : terms) values.push_back(termValue(t, row[columnOf(t.field)]));
  }
  s->cursor.resetTo(std::move(values));
  clearError();
}

// Pass-through rows go into the buffer by field index, row[i] into fields[i], not through
// columns_, and they leave the current primary untouched. Running out ends pass-through with
// RecordNotAvailable.
void File::next() {
  ThreadState* s = openState();
  if (!s) return;
  if (s->passThroughActive) {
    if (s->passThroughNext >= s->passThrough.size()) {
      s->passThroughActive = false;
      setError(RecordNotAvailable);
      return;
    }
    const SqlRow& row = s->passThrough[s->passThroughNext++];
    std::byte* buffer = record_.data();
    const auto& fields = record_.description().fields;
    for (std::size_t i = 0; i < row.size() && i < fields.size(); ++i) writeField(buffer, fields[i], row[i]);
    clearError();
    return;
  }
  if (!s->cursorReady) {
    setError(RecordNotAvailable);
    return;
  }
  const CursorRow* row = nullptr;
  // On a nonzero result the buffer and current record are left as they were.
  if (s->cursor.next(*s->connection, row) != 0) return;
  takeRow(*s, row->values);
}

void File::previous() {
  ThreadState* s = openState();
  if (!s) return;
  // A pass-through result can only be read forward.
  if (!s->cursorReady || s->passThroughActive) {
    setError(RecordNotAvailable);
    return;
  }
  const CursorRow* row = nullptr;
  if (s->cursor.previous(*s->connection, row) != 0) return;
  takeRow(*s, row->values);
}

// A negative key here does not mean the primary key: the position then carries only primary values
// and no signature, so reset always rereads the row.
std::string File::position(int key) {
  ThreadState* s = openState();
  if (!s) return {};
  if (!s->currentPrimary) {
    setError(RecordNotAvailable);
    return {};
  }
  Position p;
  p.primary = *s->currentPrimary;
  if (key >= 0) {
    int k = resolveKey(key);
    if (k < 0) {
      setError(NotSupported, {}, "", "No such key");
      return {};
    }
    if (!s->currentRow) {
      SqlRow row;
      if (!fetchByPrimary(*s, p.primary, row)) return {};
      // The fetched row is kept as currentRow, so a later position on the same record needs no
      // fetch.
      s->currentRow = row;
    }
    for (const auto& t : keyTerms(k)) p.orderValues.push_back(termValue(t, (*s->currentRow)[columnOf(t.field)]));
    p.order = keyOrderSignature(k, s->connection->dialect());
  }
  clearError();
  return p.encode();
}

// An identity column holding 0 is left out, so the database numbers it. If any identity column is
// given a nonzero value, the dialect's identity-insert statements wrap the INSERT. Example: id = 0
// and name = "x" give INSERT INTO t ("name") VALUES (?).
void File::add() {
  ThreadState* s = writableState(false);
  if (!s) return;
  const SqlDialect& d = s->connection->dialect();
  SqlRow values = bufferRow();
  SqlFragment names, params;
  bool any = false, numbered = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    // A zero in an identity column asks the database for the number.
    if (s->identity[i] && values[i].isNumber() && values[i].asInteger() == 0) continue;
    numbered = numbered || s->identity[i];
    if (any) { names += ", "; params += ", "; }
    names += d.quote(record_.description().fields[static_cast<std::size_t>(columns_[i])].column);
    params += SqlFragment::parameter(values[i]);
    any = true;
  }
  // Every mapped column is asked for back, so a returned row is a full row in columns_ order.
  const std::vector<std::string> written = columnNames(d);
  SqlFragment sql(numbered ? d.identityInsertBefore(s->from) : std::string());
  sql += SqlFragment("INSERT INTO ") + s->from;
  if (any) sql += SqlFragment(" (") + names + ")" + d.outputClause(written) + " VALUES (" + params + ")";
  else sql += d.outputClause(written) + " DEFAULT VALUES";
  sql += d.returningClause(written);
  if (numbered) sql += d.identityInsertAfter(s->from);
  std::vector<SqlRow> rows;
  if (!s->connection->run(sql, &rows)) return;
  if (!d.returnsWrittenRows() && !readBackAdded(*s, values, rows)) return;
  s->cursor.flush();
  // A pending watch is dropped, so an added row starts unwatched; a pending hold still applies in
  // takeRow.
  s->watchArmed = false;
  if (!rows.empty()) takeRow(*s, rows.front());
  clearError();
}

// The first identity column left to the database selects the new row by the last identity number.
// Failing that, the primary values from the buffer find it. Without a primary key, the buffer
// values themselves stand for the row.
bool File::readBackAdded(ThreadState& s, const SqlRow& values, std::vector<SqlRow>& rows) {
  const SqlDialect& d = s.connection->dialect();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!s.identity[i] || !values[i].isNumber() || values[i].asInteger() != 0) continue;
    // Numbered by the database: the number this connection's insert got.
    const std::string column = d.quote(record_.description().fields[static_cast<std::size_t>(columns_[i])].column);
    SqlFragment sql = SqlFragment("SELECT ") + selectColumns(d) + " FROM " + s.from + " WHERE " + column + " = (" +
                      d.lastIdentityQuery() + ")";
    return s.connection->run(sql, &rows);
  }
  if (primary_.empty()) {
    rows.push_back(values);
    return true;
  }
  SqlRow row;
  if (!fetchByPrimary(s, primaryValues(values), row)) return false;
  rows.push_back(std::move(row));
  return true;
}

void File::put() {
  ThreadState* s = writableState(true);
  if (!s) return;
  const SqlDialect& d = s->connection->dialect();
  SqlRow values = bufferRow();
  SqlFragment sets;
  bool any = false;
  // Example: when the program changes primary column id from 5 to 6, WHERE still uses 5, while the
  // reread and the new currentPrimary use 6.
  std::vector<SqlValue> primaryAfter = *s->currentPrimary;  // the row's key once written
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (s->identity[i]) continue;  // the database's numbers are never rewritten
    // A field a projecting view did not read holds whatever the buffer had
    // before: it is written only when the program changed it since.
    if (s->partial && std::find(s->partialColumns.begin(), s->partialColumns.end(), i) == s->partialColumns.end() &&
        !changedSincePartialRead(*s, i))
      continue;
    if (any) sets += ", ";
    sets += SqlFragment(d.quote(record_.description().fields[static_cast<std::size_t>(columns_[i])].column) + " = ") +
            SqlFragment::parameter(values[i]);
    any = true;
    auto key = std::find(primary_.begin(), primary_.end(), i);
    if (key != primary_.end()) primaryAfter[static_cast<std::size_t>(key - primary_.begin())] = values[i];
  }
  // A PUT with no column to write succeeds without a statement.
  if (!any) {
    clearError();
    return;
  }
  const std::vector<std::string> written = columnNames(d);
  SqlFragment sql = SqlFragment("UPDATE ") + s->from + " SET " + sets + d.outputClause(written) + " WHERE " +
                    wherePrimary(*s->currentPrimary, d);
  if (s->watched) {
    // Only where the row is still as it was read: all columns compared.
    for (std::size_t i = 0; i < columns_.size() && i < s->image.size(); ++i) {
      std::string column = d.quote(record_.description().fields[static_cast<std::size_t>(columns_[i])].column);
      sql += " AND ";
      // One parameter marker per column, bound to the value in the image. The dialect chooses the
      // form of the comparison.
      SqlFragment same(d.sameValue(column, std::string(1, kParameterMarker)));
      same.params.push_back(s->image[i]);
      sql += same;
    }
  }
  sql += d.returningClause(written);
  std::vector<SqlRow> rows;
  std::int64_t changed = 0;
  if (!s->connection->run(sql, &rows, &changed)) return;
  // Without RETURNING or OUTPUT rows, the written row is reread by its new key, and only if some
  // row actually changed.
  if (!d.returnsWrittenRows() && changed > 0) {
    SqlRow row;
    if (!fetchByPrimary(*s, primaryAfter, row)) return;
    rows.push_back(std::move(row));
  }
  s->cursor.flush();
  if (rows.empty()) {
    // No row back means the WHERE matched nothing: with watch, the row differed from its image;
    // without it, the row is gone.
    setError(s->watched ? RecordChangedElsewhere : RecordNotFound);
    return;
  }
  bool wasWatched = s->watched;
  // The record now answers to its new key, so later put, remove and position address the written
  // row.
  s->currentPrimary = primaryValues(rows.front());
  s->currentRow = rows.front();
  if (wasWatched) s->image = rows.front();  // still watched: against what this station stored
  // Still partial: the next PUT again leaves alone what nobody changed.
  if (s->partial) s->partialImage.assign(record_.data(), record_.data() + record_.size());
  clearError();
}

// Deletes by currentPrimary. When nothing was deleted the state is kept and RecordNotFound is set.
void File::remove() {
  ThreadState* s = writableState(true);
  if (!s) return;
  const SqlDialect& d = s->connection->dialect();
  std::int64_t changed = 0;
  SqlFragment sql = SqlFragment("DELETE FROM ") + s->from + " WHERE " + wherePrimary(*s->currentPrimary, d);
  if (!s->connection->run(sql, nullptr, &changed)) return;
  s->cursor.flush();
  if (changed == 0) {
    setError(RecordNotFound);
    return;
  }
  // With the current record cleared, a later put or remove fails with RecordNotAvailable until a
  // row is read.
  s->hold.release();
  s->currentPrimary.reset();
  s->currentRow.reset();
  s->partial = false;
  s->watched = false;
  clearError();
}

// Only arms the hold; takeRow places it on the next row that is read.
void File::hold() {
  ThreadState* s = openState();
  if (!s) return;
  s->holdArmed = true;
  clearError();
}

// Drops both the hold in place and any pending one.
void File::release() {
  ThreadState* s = openState();
  if (!s) return;
  s->hold.release();
  s->holdArmed = false;
  clearError();
}

// Only arms watching; takeRow records the image when the next row is read.
void File::watch() {
  ThreadState* s = openState();
  if (!s) return;
  s->watchArmed = true;
  clearError();
}

void File::flush() {
  ThreadState* s = openState();
  if (!s) return;
  s->cursor.flush();
  clearError();
}

// A negative key checks every key and stops at the first duplicate. The error is cleared before
// the query, so false with no error set means no duplicate was found.
bool File::duplicate(int key) {
  ThreadState* s = openState();
  if (!s) return false;
  if (key < 0) {
    for (std::size_t k = 0; k < table_.keys.size(); ++k)
      if (duplicate(static_cast<int>(k))) return true;
    return false;
  }
  if (key >= static_cast<int>(table_.keys.size())) {
    setError(NotSupported, {}, "", "No such key");
    return false;
  }
  const KeyDescription& kd = table_.keys[static_cast<std::size_t>(key)];
  clearError();
  // Keys that allow duplicates, or have no components, can never collide.
  if (kd.allowsDuplicates() || kd.components.empty()) return false;
  const SqlDialect& d = s->connection->dialect();
  SqlFragment where = keyEqualsBuffer(key, d);
  // The current record is excluded, so checking a row's own unchanged values before PUT does not
  // find itself.
  if (s->currentPrimary) where += SqlFragment(" AND NOT (") + wherePrimary(*s->currentPrimary, d) + ")";
  std::vector<SqlRow> rows;
  if (!s->connection->run(SqlFragment("SELECT ") + d.firstRows(1) + "1 FROM " + s->from + " WHERE " + where + d.rowLimit(1),
                          &rows))
    return false;
  return !rows.empty();
}

void File::sendSql(std::string_view statement) {
  ThreadState* s = openState();
  if (!s) return;
  // "select @@identity" in any spacing or case is replaced by the dialect's last-identity query;
  // any other text runs as given.
  std::string sql = isIdentityQuery(statement) ? s->connection->dialect().lastIdentityQuery() : std::string(statement);
  std::vector<SqlRow> rows;
  s->passThroughActive = false;
  // On failure pass-through stays off, so next() keeps using the cursor.
  if (!s->connection->runText(sql, &rows)) return;
  s->passThrough = std::move(rows);
  s->passThroughNext = 0;
  s->passThroughActive = true;
  clearError();
}

void File::enlist() {
  ThreadState* s = openState();
  if (!s) return;
  enlistConnection(s->connection);
  clearError();
}

// Forwards to the file's private members. connection and from read the state directly, so they
// need a state that is open.
Connection& File::ViewAccess::connection(ThreadState& s) { return *s.connection; }

const std::string& File::ViewAccess::from(const ThreadState& s) { return s.from; }

SqlRow File::ViewAccess::bufferRow() { return file_.bufferRow(); }

bool File::ViewAccess::fetchByPrimary(ThreadState& s, const std::vector<SqlValue>& primary, SqlRow& row) {
  return file_.fetchByPrimary(s, primary, row);
}

int File::ViewAccess::takeRow(ThreadState& s, const SqlRow& row, const std::vector<std::size_t>* layout,
                              bool keepRow) {
  return file_.takeRow(s, row, layout, keepRow);
}

}  // namespace rt
