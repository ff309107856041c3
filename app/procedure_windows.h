#pragma once
// The windows of the parent browse, the parent form and the child form, as
// their resources describe them, and the row layouts of their lists.
#include "runtime/core/queue.h"
#include "runtime/ui/window_definition.h"

// "Browse the FILE_Parent File": its list fed from `rows`.
rt::WindowDefinition ParentBrowseWindow(rt::Queue* rows);
// "Update the FILE_Parent File" with the parent's children listed from `rows`.
rt::WindowDefinition ParentFormWindow(rt::Queue* rows);
// "Update the child File".
rt::WindowDefinition ChildFormWindow();

// Rows of the parent list: FIL:PARNAME, FIL:SYSID, MARK, VIEWPOSITION.
rt::RecordDescription ParentListRow();
// Rows of the child list: CHI:CHINAME, CHI:PARSYSID, CHI:SYSID, MARK, VIEWPOSITION.
rt::RecordDescription ChildListRow();

// The windows' help topics: headings of the manual (docs/manual.md).
namespace help_topic {
inline constexpr const char* ParentBrowse = "Browsing the parents";
inline constexpr const char* ParentForm = "Changing a parent";
inline constexpr const char* ChildForm = "Changing a child";
}  // namespace help_topic

// Control numbers.
namespace parent_browse {
inline constexpr int List = 1, Insert = 2, Change = 3, Delete = 4, Sheet = 5, KeyTab = 6, Close = 7, Help = 8,
                     Query = 9, QueryResult = 10;
}
namespace parent_form {
inline constexpr int Sheet = 1, GeneralTab = 2, NamePrompt = 3, NameEntry = 4, IdPrompt = 5, IdEntry = 6,
                     ChildTab = 7, ChildList = 8, Insert = 9, Change = 10, Delete = 11, Ok = 12, Cancel = 13,
                     Help = 14;
}
namespace child_form {
inline constexpr int Sheet = 1, GeneralTab = 2, NamePrompt = 3, NameEntry = 4, ParentPrompt = 5, ParentEntry = 6,
                     IdPrompt = 7, IdEntry = 8, Ok = 9, Cancel = 10, Help = 11;
}
