// Another station for the two-station test: the whole program in a process
// of its own on the headless screen, over the database the test names. It
// changes the name of the parent on the browse's first row and leaves.
//
//   tarsk_test_station <sqlite|postgresql> <file or URL> <new name>
//
// Exit code 0 when the change was saved without any message.
#include <cstdio>
#include <string>

#include "app/main_procedure.h"
#include "app/procedure_windows.h"
#include "app/program.h"
#include "runtime/data/database_location.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/headless/headless_screen.h"
#include "runtime/ui/program.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tarsk_test_station <sqlite|postgresql> <location> <new name>\n");
    return 2;
  }
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  rt::overrideDatabase(rt::DatabaseTarget{argv[1], argv[2]});
  int failures = 0;
  rt::HeadlessScreen screen;
  screen.setFailureReporter([&failures](const std::string& what) {
    std::fprintf(stderr, "station: %s\n", what.c_str());
    ++failures;
  });
  rt::Program program([] { return ProgramEntry(BuiltProgramParts()); });
  program.start();
  screen.waitIdle();
  const int browse = screen.window("Browse the FILE_Parent File");
  screen.press(browse, parent_browse::Change);
  const int form = screen.window("Changing a FILE_Parent Record");
  screen.type(form, parent_form::NameEntry, argv[3]);
  screen.press(form, parent_form::Ok);
  if (screen.findWindow("Changing a FILE_Parent Record")) ++failures;
  screen.chooseMenu(screen.window("Application"), ItemExit);
  program.wait();
  return failures == 0 && screen.messages().empty() ? 0 : 1;
}
