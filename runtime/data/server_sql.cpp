#include "runtime/data/server_sql.h"

#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"

namespace rt {
namespace {

// The dialect's quoted name is bound as a value, not written into the SQL, and the server's
// to_regclass or OBJECT_ID parses it. An unknown table there gives NULL and so no rows, not an
// error.
SqlFragment withTable(const char* before, const Connection& c, std::string_view table, const char* after) {
  SqlFragment sql(before);
  sql += SqlFragment::parameter(SqlValue::ofText(c.dialect().tableName(table)));
  sql += after;
  return sql;
}

// Rows of (index name, unique, primary, column), one per key column in key order.
void groupIndexRows(const std::vector<SqlRow>& rows, std::vector<IndexInfo>& out) {
  // Rows must arrive ordered by index name, because a new IndexInfo starts only when the name
  // differs from the last one, and its unique and primary flags come from that first row. For
  // example, rows (ix_a, x), (ix_a, y), (pk, id) give ix_a with [x, y] and pk with [id].
  for (const auto& r : rows) {
    const std::string name = r[0].asText();
    if (out.empty() || out.back().name != name) out.push_back({name, {}, r[1].asInteger() != 0, r[2].asInteger() != 0});
    // A NULL column name becomes an empty string, so each key position keeps its place.
    out.back().columns.push_back(r[3].isNull() ? std::string() : r[3].asText());
  }
}

SqlFragment lockStatement(const char* before, const std::string& table, const std::string& recordKey,
                          const char* between, const char* after) {
  // Table and key are two bound values placed between the given texts, so neither can change the
  // statement's SQL.
  SqlFragment sql(before);
  sql += SqlFragment::parameter(SqlValue::ofText(table));
  sql += between;
  sql += SqlFragment::parameter(SqlValue::ofText(recordKey));
  sql += after;
  return sql;
}

}  // namespace

bool readPostgresColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out) {
  out.clear();
  // A column counts as identity when it is a declared identity column or when its default calls
  // nextval(, as a serial column's does.
  SqlFragment sql = withTable(
      "SELECT a.attname, (a.attidentity <> '' OR coalesce(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%')"
      " FROM pg_attribute a LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
      " WHERE a.attrelid = to_regclass(",
      c, table, ") AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
  std::vector<SqlRow> rows;
  if (!c.run(sql, &rows, nullptr)) return false;
  for (const auto& r : rows) out.push_back({r[0].asText(), r[1].asInteger() != 0});
  return true;
}

bool readPostgresIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out) {
  out.clear();
  // One row per key column of each index (pg_indexes by way of pg_index,
  // which has the columns); an expression has no column name.
  SqlFragment sql = withTable(
      "SELECT i.relname, x.indisunique, x.indisprimary, coalesce(a.attname, '')"
      " FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid"
      " CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY AS k(attnum, n)"
      " LEFT JOIN pg_attribute a ON a.attrelid = x.indrelid AND a.attnum = k.attnum AND k.attnum > 0"
      " WHERE x.indrelid = to_regclass(",
      c, table, ") AND k.n <= x.indnkeyatts ORDER BY i.relname, k.n");
  // k.n <= indnkeyatts keeps the key columns and drops INCLUDE columns, and ORDER BY k.n keeps
  // them in key order for groupIndexRows.
  std::vector<SqlRow> rows;
  if (!c.run(sql, &rows, nullptr)) return false;
  groupIndexRows(rows, out);
  return true;
}

bool postgresMayWrite(Connection& c, std::string_view table) {
  // In a read-only transaction the first test is false. When the table is unknown, t IS NOT NULL
  // drops every row, bool_and over no rows is NULL and coalesce turns it into true, so only the
  // read-only setting decides.
  SqlFragment sql = withTable(
      "SELECT current_setting('transaction_read_only') = 'off' AND coalesce(bool_and(has_table_privilege(t, p)), true)"
      " FROM (SELECT to_regclass(",
      c, table, ") AS t) r CROSS JOIN unnest(ARRAY['INSERT', 'UPDATE', 'DELETE']) AS p WHERE t IS NOT NULL");
  std::vector<SqlRow> rows;
  // A failed statement or an empty result answers true, as does a NULL value below.
  if (!c.run(sql, &rows, nullptr) || rows.empty()) return true;
  return rows[0][0].isNull() || rows[0][0].asInteger() != 0;
}

bool readSqliteColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out) {
  out.clear();
  std::vector<SqlRow> rows;
  if (!c.runText("PRAGMA table_info(" + c.dialect().tableName(table) + ")", &rows)) return false;
  // Key columns are counted first because only a lone INTEGER key column is the rowid. With
  // PRIMARY KEY(a, b) and a INTEGER, keyColumns is 2, so a is not an identity.
  int keyColumns = 0;
  for (const auto& r : rows)
    if (r.size() > 5 && r[5].asInteger() > 0) ++keyColumns;
  for (const auto& r : rows) {
    if (r.size() < 6) continue;
    ColumnInfo column;
    column.name = r[1].asText();
    // Upper-cased so that a declared "integer" matches; a type such as INT or BIGINT does not
    // match.
    std::string type = upperText(r[2].asText());
    // The one INTEGER PRIMARY KEY column is the rowid: the database numbers it.
    column.identity = keyColumns == 1 && r[5].asInteger() > 0 && type == "INTEGER";
    out.push_back(std::move(column));
  }
  return true;
}

bool readSqliteIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out) {
  out.clear();
  // The one INTEGER PRIMARY KEY column is the rowid: the table's own order,
  // with no index of its own in the schema.
  std::vector<ColumnInfo> columnList;
  if (!readSqliteColumns(c, table, columnList)) return false;
  for (const auto& column : columnList)
    if (column.identity) out.push_back({std::string(), {column.name}, true, true});
  std::vector<SqlRow> list;  // seq, name, unique, origin, partial
  if (!c.runText("PRAGMA index_list(" + c.dialect().tableName(table) + ")", &list)) return false;
  for (const auto& row : list) {
    if (row.size() < 4) continue;
    IndexInfo index;
    index.name = row[1].asText();
    index.unique = row[2].asInteger() != 0;
    // origin is "pk" for the index behind a PRIMARY KEY constraint.
    index.primary = row[3].asText() == "pk";
    std::vector<SqlRow> parts;  // seqno, cid, name, desc, collation, key
    if (!c.runText("PRAGMA index_xinfo(" + c.dialect().quote(index.name) + ")", &parts)) return false;
    for (const auto& part : parts) {
      if (part.size() < 6 || part[5].asInteger() == 0) continue;  // the row's own id, not a key column
      index.columns.push_back(part[2].isNull() ? std::string() : part[2].asText());
    }
    out.push_back(std::move(index));
  }
  return true;
}

bool readSqlServerColumns(Connection& c, std::string_view table, std::vector<ColumnInfo>& out) {
  out.clear();
  SqlFragment sql = withTable("SELECT c.name, c.is_identity FROM sys.columns c WHERE c.object_id = OBJECT_ID(", c,
                              table, ") ORDER BY c.column_id");
  std::vector<SqlRow> rows;
  if (!c.run(sql, &rows, nullptr)) return false;
  for (const auto& r : rows) out.push_back({r[0].asText(), r[1].asInteger() != 0});
  return true;
}

bool readSqlServerIndexes(Connection& c, std::string_view table, std::vector<IndexInfo>& out) {
  out.clear();
  SqlFragment sql = withTable(
      "SELECT i.name, i.is_unique, i.is_primary_key, c.name FROM sys.indexes i"
      " JOIN sys.index_columns k ON k.object_id = i.object_id AND k.index_id = i.index_id AND k.is_included_column = 0"
      " JOIN sys.columns c ON c.object_id = k.object_id AND c.column_id = k.column_id"
      " WHERE i.object_id = OBJECT_ID(",
      c, table, ") ORDER BY i.name, k.key_ordinal");
  // is_included_column = 0 keeps only key columns, ordered by key_ordinal. The inner joins leave
  // out a heap, which has no key columns.
  std::vector<SqlRow> rows;
  if (!c.run(sql, &rows, nullptr)) return false;
  groupIndexRows(rows, out);
  return true;
}

SqlFragment postgresHoldStatement(const std::string& table, const std::string& recordKey) {
  // Renders pg_try_advisory_lock(hashtext(table), hashtext(key)), with both values bound. Each
  // text hashes to a 32-bit key, and this two-key form answers false at once when another session
  // holds the pair.
  return lockStatement("SELECT pg_try_advisory_lock(hashtext(", table, recordKey, "), hashtext(", "))");
}

SqlFragment postgresReleaseStatement(const std::string& table, const std::string& recordKey) {
  // Unlocking must use the same two keys. pg_advisory_unlock answers false, with a server warning,
  // when this session does not hold them.
  return lockStatement("SELECT pg_advisory_unlock(hashtext(", table, recordKey, "), hashtext(", "))");
}

// A procedure's arguments are values or variables, never expressions: the
// resource's name is put together in a variable first.
SqlFragment sqlServerHoldStatement(const std::string& table, const std::string& recordKey) {
  // The resource is the table, ':' and the key, so "Orders" and "17" give "Orders:17".
  // sp_getapplock returns 0 or 1 when it grants the lock and a negative number when it refuses, so
  // @granted >= 0 becomes 1.
  return lockStatement("DECLARE @granted int, @resource nvarchar(255) = ", table, recordKey, " + N':' + ",
                       "; EXEC @granted = sp_getapplock @Resource = @resource, @LockMode = 'Exclusive',"
                       " @LockOwner = 'Session', @LockTimeout = 0;"
                       " SELECT CASE WHEN @granted >= 0 THEN 1 ELSE 0 END");
}

SqlFragment sqlServerReleaseStatement(const std::string& table, const std::string& recordKey) {
  // Only the session that took the lock can release it, and it must use the same resource text.
  return lockStatement("DECLARE @resource nvarchar(255) = ", table, recordKey, " + N':' + ",
                       "; EXEC sp_releaseapplock @Resource = @resource, @LockOwner = 'Session'");
}

bool takeHold(Connection& c, const SqlFragment& holdStatement) {
  std::vector<SqlRow> rows;
  // A failed run keeps the connection's own error rather than RecordHeld.
  if (!c.run(holdStatement, &rows, nullptr)) return false;
  // No row, an empty row or a false value all mean another connection holds the record.
  if (rows.empty() || rows[0].empty() || rows[0][0].asInteger() == 0) {
    setError(RecordHeld);
    return false;
  }
  return true;
}

std::string postgresRebuildIndexes(const SqlDialect& d, std::string_view table) {
  // Rebuild texts are plain SQL with the quoted name written in, since a table name cannot be a
  // bound value.
  return "REINDEX TABLE " + d.tableName(table);
}

std::string sqliteRebuildIndexes(const SqlDialect& d, std::string_view table) {
  return "REINDEX " + d.tableName(table);
}

std::string sqlServerRebuildIndexes(const SqlDialect& d, std::string_view table) {
  // ALL rebuilds every index on the table, the clustered one included.
  return "ALTER INDEX ALL ON " + d.tableName(table) + " REBUILD";
}

}  // namespace rt
