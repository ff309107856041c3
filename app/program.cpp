#include "app/program.h"

#include <cfenv>

#include "app/globals.h"
#include "app/main_procedure.h"
#include "app/manual.h"
#include "app/modules.h"
#include "runtime/core/threads.h"
#include "runtime/ui/help.h"
#include "runtime/ui/program.h"

namespace {
// The runtime version this program was built for.
constexpr int RuntimeBuild = 261;
constexpr int RuntimeRelease = 2;
constexpr int RuntimeRevision = 0;
}  // namespace

int ProgramEntry(const ProgramParts& parts) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  rt::startUp(ProgramModules());
  // A runtime that does not suit the program ends it silently, before any
  // window or database is touched; close-down is not called then either.
  if (!rt::versionCheck(RuntimeBuild, RuntimeRelease, RuntimeRevision)) return 0;
  ApplicationRoutine(parts);
  rt::closeDown();
  return 0;
}

void ApplicationRoutine(const ProgramParts& parts) {
  GlobalErrors.Initialise();
  INIMgr.Initialise(SettingsFileName);
  rt::setHelpFile(ManualPath());
  if (parts.DictionaryInit) parts.DictionaryInit();
  if (parts.ParentBrowse) SetParentBrowse(parts.ParentBrowse);
  if (parts.Main) parts.Main();
  // The browses Main started use the global objects until they have ended
  // (when the program is made to end, they unwind while Main does).
  rt::waitUntil([] { return rt::liveThreadCountLocked() <= 1; });
  INIMgr.BeforeRelease();
  INIMgr.Release();
  if (parts.DictionaryKill) parts.DictionaryKill();
  GlobalErrors.Release();
}
