// The live list: the browse watches its view's table and reloads its page
// when another station, or another thread of this program, changes it.
#include "framework/browse/browse_class.h"
#include "runtime/data/change_watch.h"
#include "runtime/data/database_location.h"
#include "runtime/data/file.h"
#include "runtime/data/view.h"
#include "runtime/ui/event.h"
#include "runtime/ui/window.h"

// Out of line, where the subscription's type is complete.
BrowseClass::BrowseClass() = default;
BrowseClass::~BrowseClass() = default;

bool BrowseClass::WatchForChanges() {
  rt::Window* w = ListWindow();
  if (!w || !VIEW) return false;
  const rt::TableDescription& table = VIEW->primary().table();
  // The notice comes on the watch's thread: it only posts, and the
  // subscription sees to it that a burst posts once until the browse has
  // taken it.
  changes_ = rt::watchTable(rt::resolveDatabase(table.owner), table.name,
                            [window = w->id(), list = LISTCONTROL] {
                              rt::postToWindow(window, rt::event::TableChanged, list);
                            });
  return changes_ != nullptr;
}

void BrowseClass::ReloadAfterChange() {
  if (!changes_ || !changes_->take()) return;
  // A list not loaded yet, or hidden with its load put off, reads the table
  // as it is when it loads.
  if (!LOADED || LOADPENDING) return;
  Open();
  VIEW->flush();
  LoadPage(AroundShownRows);
  // The first or the last record may be new or gone: the thumb places by them.
  RefreshThumbLimits();
  RefreshControls();
}
