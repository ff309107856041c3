#pragma once
// What the program says about one table: its name in the database, the owner
// string and driver that say where it lives, and its keys. The fields come
// from the record description of the record bound to the table.
#include <string>
#include <vector>

namespace rt {

struct KeyComponent {
  int field = 0;          // 0-based index into the record description
  bool ascending = true;
};

struct KeyDescription {
  std::string label;      // e.g. "FIL:PK_PARENT"
  std::string name;       // in the database, e.g. "PK_Parent"
  std::vector<KeyComponent> components;
  bool primary = false;
  bool unique = false;    // a primary key is unique whatever this says
  bool noCase = false;    // texts compared in upper case

  bool allowsDuplicates() const { return !primary && !unique; }
};

struct TableDescription {
  std::string name;       // e.g. "dbo.Parent"
  std::string owner;      // e.g. "(LOCAL),SQL7Test,sa,"
  std::string driver = "MSSQL";
  std::vector<KeyDescription> keys;

  // 0-based index of the primary key, or -1.
  int primaryKey() const;
};

}  // namespace rt
