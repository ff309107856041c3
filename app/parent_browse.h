#pragma once
// The parent browse: the parent table as a scrolling list in key order, on
// a thread of its own; Insert, Change and Delete run the parent form for
// the selected row.
void BrowseFILE_Parent();
