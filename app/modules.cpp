#include "app/modules.h"

#include "app/dictionary.h"
#include "app/globals.h"
#include "framework/browse/edit_in_place_manager.h"
#include "framework/data/file_registry.h"

namespace {

// The per-file behaviour of the dictionary's managers comes with their
// classes, so there is nothing to attach at run time.
void DictionaryBehaviour(int) {}

void ProgramData(int closing) {
  if (closing) return;
  child_Record.clear();
  FILE_Parent_Record.clear();
  dummy_Record.clear();
  GlobalRequest = 0;
  GlobalResponse = 0;
  GlobalVCRRequest = 0;
}

void FileLayer(int closing) {
  if (closing)
    GlobalFileRegistry.Kill();
  else
    GlobalFileRegistry.Init();
}

constexpr rt::ModuleInitialiser Modules[] = {DictionaryBehaviour, ProgramData, FileLayer, EditInPlaceModule};

}  // namespace

std::span<const rt::ModuleInitialiser> ProgramModules() { return Modules; }
