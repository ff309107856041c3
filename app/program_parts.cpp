#include "app/dictionary.h"
#include "app/program.h"

// Main joins this table with the procedures.
const ProgramParts& BuiltProgramParts() {
  static const ProgramParts parts{DictionaryInit, DictionaryKill, nullptr};
  return parts;
}
