/*
 * The parts this build has, made once: dictionary init and kill, Main, and the parent browse.
 */
#include "app/dictionary.h"
#include "app/main_procedure.h"
#include "app/parent_browse.h"
#include "app/program.h"

const ProgramParts& BuiltProgramParts() {
  static const ProgramParts parts{DictionaryInit, DictionaryKill, Main, BrowseFILE_Parent};
  return parts;
}
