#pragma once
// The embedded SQLite backend, as a program links it: one call at start-up,
// before any thread opens a file, makes it the backend named "sqlite".
namespace rt {

void registerSqliteBackend();

}  // namespace rt
