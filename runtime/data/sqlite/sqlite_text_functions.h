#pragma once
// The program's case mapping as SQLite's upper and lower: registered on
// every connection the native driver opens, so that a filter or a
// case-blind key gives the same answer in the database as in the program
// (SQLite's own map ASCII letters only).
struct sqlite3;

namespace rt {

// False when SQLite refused a function (the connection then keeps its own).
[[nodiscard]] bool registerTextFunctions(sqlite3* db);

}  // namespace rt
