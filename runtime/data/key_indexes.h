#pragma once
// Whether the database has an index behind each key the program declares,
// and the statement that makes a missing one. A key is there when an index
// has its name, or has its columns in the key's order (unique when the key
// is): databases set up by hand keep their own index names.
#include <cstddef>
#include <string>
#include <vector>

#include "runtime/core/record_description.h"
#include "runtime/data/connection.h"
#include "runtime/data/table_description.h"

namespace rt {

// Indexes into table.keys of the keys that no index stands behind.
std::vector<std::size_t> missingKeys(const TableDescription& table, const RecordDescription& fields,
                                     const std::vector<IndexInfo>& indexes);

// The index's name for a key: the key's name, else its label.
std::string indexName(const TableDescription& table, std::size_t key);

// CREATE [UNIQUE] INDEX for a key, named by indexName. Program-made text:
// only quoted identifiers go into it.
std::string createIndexSql(const TableDescription& table, std::size_t key, const RecordDescription& fields,
                           const SqlDialect& dialect);

}  // namespace rt
