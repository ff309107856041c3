#pragma once
// A sort order of a browse: the view's order entry and, per order, the
// locator that moves the list by typing, the watched fields whose change
// forces a reload, and the step object that places the scroll thumb.
#include <memory>

#include "framework/browse/browse_locator.h"
#include "framework/browse/browse_step.h"
#include "framework/data/field_pairs.h"
#include "framework/data/view_manager.h"

struct BrowseSortOrder : SortOrderEntry {
  BrowseLocator* LOCATOR = nullptr;          // null: none
  std::unique_ptr<FieldPairs> RESETS;         // left: a watched field, right: its saved value
  BrowseStep* THUMB = nullptr;                // null: the thumb is placed by row
};
