#pragma once
// The PostgreSQL backend, as a program links it: one call at start-up,
// before any thread opens a file, makes it the backend named "postgresql".
namespace rt {

void registerPostgresBackend();

}  // namespace rt
