/*
 * Checks whether the database has an index behind each key the table declares, and writes the
 * statement that creates a missing one. covers judges one index against one key: a matching name
 * is enough; otherwise the column count, the uniqueness and each column in key order must fit. A
 * case-free text component matches an index column with an empty name. missingKeys runs covers
 * over every index for each key, and createIndexSql builds its statement around indexName.
 */
#include "runtime/data/key_indexes.h"

#include <algorithm>
#include <cctype>

#include "runtime/core/text.h"
#include "runtime/data/sql_value.h"

namespace rt {
namespace {

bool sameName(const std::string& a, const std::string& b) { return equalsNoCase(a, b); }

bool upperCased(const KeyDescription& key, const KeyComponent& c, const RecordDescription& fields) {
  return key.noCase && isTextField(fields.fields[static_cast<std::size_t>(c.field)].type);
}

bool covers(const IndexInfo& index, const KeyDescription& key, const RecordDescription& fields) {
  // A name match alone decides, whatever the index's columns or uniqueness.
  if (!key.name.empty() && sameName(index.name, key.name)) return true;
  if (index.columns.size() != key.components.size()) return false;
  // A key without duplicates needs a unique or primary index; a key that allows duplicates takes
  // any index.
  if (!key.allowsDuplicates() && !index.unique && !index.primary) return false;
  for (std::size_t i = 0; i < key.components.size(); ++i) {
    const KeyComponent& c = key.components[i];
    const std::string& column = fields.fields[static_cast<std::size_t>(c.field)].column;
    // A case-free text component is an expression (upper) in its index.
    const bool matches = sameName(index.columns[i], column) || (upperCased(key, c, fields) && index.columns[i].empty());
    if (!matches) return false;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> missingKeys(const TableDescription& table, const RecordDescription& fields,
                                     const std::vector<IndexInfo>& indexes) {
  std::vector<std::size_t> missing;
  for (std::size_t k = 0; k < table.keys.size(); ++k) {
    const KeyDescription& key = table.keys[k];
    // A key with no components is never reported as missing.
    if (key.components.empty()) continue;
    if (std::none_of(indexes.begin(), indexes.end(), [&](const IndexInfo& i) { return covers(i, key, fields); }))
      missing.push_back(k);
  }
  return missing;
}

std::string indexName(const TableDescription& table, std::size_t key) {
  const KeyDescription& k = table.keys[key];
  if (!k.name.empty()) return k.name;
  if (!k.label.empty()) return k.label;
  std::size_t dot = table.name.rfind('.');
  // For example, table "sales.orders" with key 0 having no name or label gives "orders_key1".
  return (dot == std::string::npos ? table.name : table.name.substr(dot + 1)) + "_key" + std::to_string(key + 1);
}

std::string createIndexSql(const TableDescription& table, std::size_t key, const RecordDescription& fields,
                           const SqlDialect& dialect) {
  const KeyDescription& k = table.keys[key];
  std::string sql = k.allowsDuplicates() ? "CREATE INDEX " : "CREATE UNIQUE INDEX ";
  sql += dialect.quote(indexName(table, key)) + " ON " + dialect.tableName(table.name) + " (";
  for (std::size_t i = 0; i < k.components.size(); ++i) {
    const KeyComponent& c = k.components[i];
    const std::string column = dialect.quote(fields.fields[static_cast<std::size_t>(c.field)].column);
    if (i) sql += ", ";
    // The upper-cased form here is the expression that covers later accepts as an empty column
    // name.
    sql += upperCased(k, c, fields) ? dialect.caseMapped(column, true) : column;
    if (!c.ascending) sql += " DESC";
  }
  return sql + ")";
}

}  // namespace rt
