#pragma once
// The ODBC backend, as a program links it: one call at start-up, before any
// thread opens a file, makes it the backend named "odbc".
namespace rt {

void registerOdbcBackend();

}  // namespace rt
