/*
 * Leaves the list as it is when the trimmed setting is exactly "0"; a failed watch has its error
 * cleared.
 */
#include "app/live_lists.h"

#include "app/globals.h"
#include "framework/browse/browse_class.h"
#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"

void MakeLiveIfWanted(BrowseClass& browse) {
  if (rt::trimBlanks(INIMgr.FetchValue("Preferences", "LiveLists")) == "0") return;
  if (!browse.WatchForChanges()) rt::clearError();
}
