#include "app/dictionary.h"
#include "app/main_procedure.h"
#include "app/parent_browse.h"
#include "app/program.h"

const ProgramParts& BuiltProgramParts() {
  // Main starts parent browses through its slot.
  SetParentBrowse(BrowseFILE_Parent);
  static const ProgramParts parts{DictionaryInit, DictionaryKill, Main};
  return parts;
}
