#include "app/program.h"

// The data dictionary and the procedures join this table as they are built.
const ProgramParts& BuiltProgramParts() {
  static const ProgramParts parts{};
  return parts;
}
