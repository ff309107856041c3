#pragma once
// A table as the 4GL sees it: a file bound to a record buffer, read and
// written with the verbs OPEN, GET, SET, NEXT, PREVIOUS, ADD, PUT, DELETE,
// HOLD, WATCH, POSITION, REGET, RESET, FLUSH, SEND ... Each verb leaves the
// runtime error code (0 after success) and never throws. Everything about
// reading is per thread (its own connection, cursor, current record, holds
// and watches), so one File object serves every thread, as the record does;
// a thread's part ends with the thread, so a new thread finds it closed.
//
// The SQL layer stays out of this header: a program that keeps files sees
// the verbs, not the statements behind them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/record.h"
#include "runtime/core/thread_copies.h"
#include "runtime/data/table_description.h"

namespace rt {

class Connection;
class SqlDialect;
class View;
struct SqlFragment;
struct SqlValue;
using SqlRow = std::vector<SqlValue>;

// Open modes: the low two bits are the access (0 read only, 1 write only,
// 2 read and write), the high nibble the sharing.
inline constexpr int kOpenReadWriteDenyNone = 0x42;

class File {
 public:
  File(TableDescription table, Record& record);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const TableDescription& table() const { return table_; }
  const std::string& name() const { return table_.name; }
  Record& record() { return record_; }
  const RecordDescription& fields() const { return record_.description(); }

  // OPEN: 0; 2 when the table does not exist; 46 when a declared key has
  // no index in the database; 52 when this thread has it open already; 90
  // when the database cannot be reached.
  void open(int mode = kOpenReadWriteDenyNone);
  void close();
  [[nodiscard]] bool isOpen() const;
  // The program does not create tables: CREATE answers 80.
  void create();
  // BUILD: creates the indexes of declared keys that the database lacks
  // (named after the keys), then rebuilds the table's indexes. The file
  // need not be open, so that an OPEN that gave 46 can be tried again.
  void build();
  // SEND of a driver command: "Recover=<n>" and "QUICKSCAN=on|off" are taken.
  void send(std::string_view command);

  // GET by key: the record whose key values equal the buffer's; 35 if none.
  void get(int key);
  // GET by position; an empty position forgets the current record (35).
  void getAt(std::string_view position);
  // REGET by the primary key from a position (of this file or of a view of it).
  void reget(std::string_view position);
  void clear() { record_.clear(); }

  // SET: reading in the order of a key (-1: the primary key), from its
  // start, or from the key values in the buffer.
  void set(int key = -1);
  void setFromBuffer(int key);
  // RESET: NEXT or PREVIOUS reads the record at the position first, or the
  // nearest one in its direction when that record is gone.
  void reset(int key, std::string_view position);
  void next();
  void previous();

  // POSITION of the current record: by the primary key (key -1) or by a key.
  [[nodiscard]] std::string position(int key = -1);

  void add();
  void put();
  void remove();  // DELETE

  void hold();     // the next record read is held (43 when another station holds it)
  void release();
  void watch();    // the next record read is watched: a later PUT gives 89 if it changed
  [[nodiscard]] bool held() const;
  [[nodiscard]] bool watched() const;
  void flush();

  // DUPLICATE: would the buffer duplicate a unique key (-1: any) of another record?
  [[nodiscard]] bool duplicate(int key = -1);

  // The SQL pass-through: runs the statement; NEXT then reads its rows into
  // the record buffer, column by column. "SELECT @@identity" reads the number
  // this thread's connection was given by its last insert.
  void sendSql(std::string_view statement);

  // Enlists the file in this thread's next transaction (LOGOUT).
  void enlist();

 private:
  struct ThreadState;

 public:
  // What a view of this file reads and loads through; only a View makes
  // one. The states it hands out are the calling thread's and good until
  // the verb returns.
  class ViewAccess {
   public:
    using State = ThreadState;  // opaque to the view
    // This thread's open state of the file, or null with 37.
    State* openState() { return file_.openState(); }
    Connection& connection(State& s);
    const std::string& from(const State& s);
    const std::vector<int>& columns() const { return file_.columns_; }     // fields that are table columns
    const std::vector<std::size_t>& primary() const { return file_.primary_; }  // indexes into columns()
    // 0, or 80 when the file has no primary key to break the order's ties.
    int checkOrderable() const { return file_.checkOrderable(); }
    SqlRow bufferRow();
    [[nodiscard]] bool fetchByPrimary(State& s, const std::vector<SqlValue>& primary, SqlRow& row);
    // A row read through the view as the file's current record (see File::takeRow).
    int takeRow(State& s, const SqlRow& row, const std::vector<std::size_t>* layout, bool keepRow);

   private:
    friend class View;
    explicit ViewAccess(File& file) : file_(file) {}
    File& file_;
  };

 private:
  ThreadState* state();            // this thread's, created on first use
  const ThreadState* findState() const;  // this thread's, or null before its first use
  ThreadState* openState();        // this thread's if open, else sets 37 and null
  // openState, and open for writing (else 5), with a current record when
  // asked (else 33).
  ThreadState* writableState(bool needsCurrentRecord);
  // openState for reading in the order of a key: the key resolved into
  // `resolved`; null with 80 when there is no such key or no primary key.
  ThreadState* orderedState(int key, int& resolved);
  // 0, or 80 when the file has no primary key (reading in order needs one).
  int checkOrderable() const;

  // Key terms (the key's components, then the primary key's components that
  // the key lacks) as order terms, with their record fields.
  struct KeyTerm {
    int field;
    bool ascending;
    bool upper;
  };
  std::vector<KeyTerm> keyTerms(int key) const;
  SqlFragment termSql(const KeyTerm& term, const SqlDialect& dialect) const;
  SqlValue termValue(const KeyTerm& term, const SqlValue& fieldValue) const;
  int resolveKey(int key) const;
  // "key components = the buffer's values" for a key's own components.
  SqlFragment keyEqualsBuffer(int key, const SqlDialect& dialect) const;
  // The signature of a key's complete order, as positions carry it.
  std::uint16_t keyOrderSignature(int key, const SqlDialect& dialect) const;
  // Where a column of the table is among columns_ (a field index in).
  std::size_t columnOf(int field) const;

  SqlRow bufferRow();                       // the buffer's values of every table column
  // A row into the buffer: a full one, or (with a layout: the index in
  // columns_ of each value) only the columns it carries.
  void loadRow(std::byte* buffer, const SqlRow& row, const std::vector<std::size_t>* layout = nullptr);
  // This thread's record buffer, as record_.data() answers it, kept in the
  // state: rows are loaded one after another into the same buffer.
  std::byte* buffer(ThreadState& s);
  std::vector<SqlValue> primaryValues(const SqlRow& row) const;
  SqlFragment selectColumns(const SqlDialect& dialect) const;
  std::vector<std::string> columnNames(const SqlDialect& dialect) const;  // quoted, in select order
  // The row an INSERT wrote, read back where the server does not hand it back.
  [[nodiscard]] bool readBackAdded(ThreadState& s, const SqlRow& values, std::vector<SqlRow>& rows);
  SqlFragment wherePrimary(const std::vector<SqlValue>& values, const SqlDialect& dialect) const;
  [[nodiscard]] bool fetchByPrimary(ThreadState& s, const std::vector<SqlValue>& primary, SqlRow& row);
  // Takes a row read as the current record: holds and watches as armed,
  // and loads the buffer. 0, or 43 when another station holds it. A row
  // with a layout carries only some columns (a projecting view). Without
  // keepRow the row is not kept as the current row (views read many and
  // keep none; POSITION by a key reads it again when asked).
  int takeRow(ThreadState& s, const SqlRow& row, const std::vector<std::size_t>* layout = nullptr,
              bool keepRow = true);
  // Whether the buffer's field of column i differs from the image kept when
  // a partial row was read.
  bool changedSincePartialRead(const ThreadState& s, std::size_t column);
  // 0, or 46 with the missing keys named when the database lacks an index.
  int checkKeys(Connection& connection);
  void configureCursor(ThreadState& s, int key);

  TableDescription table_;
  Record& record_;
  std::vector<int> columns_;   // record fields that are table columns, in record order
  std::vector<std::size_t> primary_;  // indexes into columns_ of the primary key's components
  ThreadCopies<ThreadState> states_;
};

}  // namespace rt
