#pragma once
// The SQL that creates the embedded database's tables (schema/sqlite.sql).
namespace rt {
const char* sqliteSchema();
}
