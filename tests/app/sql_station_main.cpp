// Another station that changes the tables directly: a process of its own
// that runs each statement it is given on its own connection, each committed
// as it completes, in the order given.
//
//   tarsk_sql_station <sqlite|postgresql> <file or URL> <statement>...
//
// Exit code 0 when every statement ran; otherwise the failing one and the
// database's text on stderr.
#include <cstdio>

#include "runtime/core/runtime_error.h"
#include "runtime/data/connection.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tarsk_sql_station <sqlite|postgresql> <location> <statement>...\n");
    return 2;
  }
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  auto connection = rt::threadConnection(rt::DatabaseTarget{argv[1], argv[2]});
  if (!connection) {
    std::fprintf(stderr, "sql station: %s\n", rt::fileErrorText().c_str());
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    if (!connection->runText(argv[i], nullptr)) {
      std::fprintf(stderr, "sql station: %s: %s\n", argv[i], rt::fileErrorText().c_str());
      return 1;
    }
  }
  return 0;
}
