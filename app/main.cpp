// The program's entry point: the Qt screen on the main thread, the program
// on its own 4GL threads.
#include "app/program.h"
#include "app/program_icon.h"
#include "runtime/data/odbc/odbc_backend.h"
#include "runtime/data/postgres/postgres_backend.h"
#include "runtime/data/sqlite/sqlite_backend.h"
#include "runtime/ui/program.h"
#include "runtime/ui/qt/qt_screen.h"

int main(int argc, char** argv) {
  rt::registerSqliteBackend();
  rt::registerPostgresBackend();
  rt::registerOdbcBackend();
  rt::QtScreen screen(argc, argv);
  screen.setProgramIcon(ProgramIconFiles(":/tarsk"), DesktopEntryName);
  return rt::runProgram(screen, [] { return ProgramEntry(BuiltProgramParts()); });
}
