/*
 * Builds the program's three window definitions and the row layouts their lists use. A small
 * helper sets the title, the default position and the system flags for each window. Controls are
 * bound to record fields by label. Record numbers are shown read-only, and every Help button opens
 * the window's manual topic. The numeric control identifiers come from the per-window namespaces
 * in the header. Rectangles are x, y, width, height, as window() builds them.
 */
#include "app/procedure_windows.h"

#include <utility>

#include "app/dictionary.h"
#include "runtime/ui/control_definitions.h"

namespace {

// A list row's view position: bytes the view encodes, not characters.
rt::FieldDescription positionColumn() { return rt::FieldDescription{"VIEWPOSITION", "", rt::FieldType::String, 0, 1024, ""}; }

// Every window opens at the runtime's default position, can be resized, maximised and minimised,
// and has a system menu.
rt::WindowDefinition window(const char* label, const char* title, int width, int height) {
  rt::WindowDefinition d;
  d.label = label;
  d.title = title;
  d.position = rt::Rect{rt::DefaultPosition, rt::DefaultPosition, width, height};
  d.flags = rt::WindowSystemMenu | rt::WindowResizable | rt::WindowMaximizable | rt::WindowMinimizable;
  return d;
}

// Binds a control to the record's field by its dictionary label, so typing in the control changes
// the record buffer.
rt::AnyRef field(rt::Record& record, const char* label) { return rt::AnyRef::field(record, label); }

// A record's number is the database's: it is shown, never typed over. It is
// the key the record is written back by and the link its children carry,
// so a typed number could only be dropped or orphan the children.
rt::ControlDefinition numberShown(int number, rt::Rect position, rt::AnyRef use, int parent) {
  rt::ControlDefinition c = rt::controls::entry(number, "@n-14", position, std::move(use), parent);
  // Added to whatever flags the plain entry already carries.
  c.flags |= rt::FlagReadOnly;
  return c;
}

// Every window's Help button shows the manual at the window's own topic.
rt::ControlDefinition helpButton(int number, rt::Rect position) {
  rt::ControlDefinition c = rt::controls::button(number, "Help", position);
  // Acts through the standard help action, which opens the topic set in the window's help field.
  c.standard = rt::StandardAction::Help;
  return c;
}

}  // namespace

// The browse list's format names columns only for the first two fields; MARK and VIEWPOSITION are
// carried in each row without being shown.
rt::RecordDescription ParentListRow() {
  return rt::layOutRecord("ParentListRow", {rt::textField("FIL:PARNAME", "", rt::FieldType::CString, 10),
                                            rt::numberField("FIL:SYSID", "", rt::FieldType::Long),
                                            rt::numberField("MARK", "", rt::FieldType::Byte), positionColumn()});
}

// The first three fields match the three columns the parent form's child list names.
rt::RecordDescription ChildListRow() {
  return rt::layOutRecord("ChildListRow", {rt::textField("CHI:CHINAME", "", rt::FieldType::String, 10),
                                           rt::numberField("CHI:PARSYSID", "", rt::FieldType::Long),
                                           rt::numberField("CHI:SYSID", "", rt::FieldType::Long),
                                           rt::numberField("MARK", "", rt::FieldType::Byte), positionColumn()});
}

rt::WindowDefinition ParentBrowseWindow(rt::Queue* rows) {
  using namespace rt::controls;
  using namespace parent_browse;
  rt::WindowDefinition d = window("P1$QUICKWINDOW", "Browse the FILE_Parent File", 171, 200);
  d.help = help_topic::ParentBrowse;
  // Only the browse is an MDI child; both forms keep the default window kind.
  d.kind = rt::WindowKind::MdiChild;
  rt::ControlDefinition listBox =
      list(List, "44L|M~Par Name~L(2)@s10@64L|M~Sys Id~C(0)@n-14@", {8, 20, 143, 124}, rows, KeyTab);
  listBox.status = "Browsing Records";
  // Query, Close and Help sit below the sheet at 12, 61 and 110, so the last ends at 155. That is
  // the sheet's right edge (4 + 151), as is the query line's (8 + 147).
  d.controls = {sheet(Sheet, {4, 4, 151, 162}),
                tab(KeyTab, "FIL:PK_Parent", Sheet),
                listBox,
                button(Insert, "&Insert", {8, 148, 45, 14}, KeyTab),
                button(Change, "&Change", {57, 148, 45, 14}, KeyTab),
                button(Delete, "&Delete", {106, 148, 45, 14}, KeyTab),
                button(Query, "&Query", {12, 170, 45, 14}),
                button(Close, "Close", {61, 170, 45, 14}),
                helpButton(Help, {110, 170, 45, 14}),
                // The query in force, as its filter reads.
                string(QueryResult, "", {8, 188, 147, 10})};
  return d;
}

rt::WindowDefinition ParentFormWindow(rt::Queue* rows) {
  using namespace rt::controls;
  using namespace parent_form;
  rt::WindowDefinition d = window("P1$QUICKWINDOW", "Update the FILE_Parent File", 169, 138);
  d.help = help_topic::ParentForm;
  // The child list and its buttons sit on the "child" tab. The name and number entries sit on the
  // General tab, so only one of the two groups shows at a time.
  rt::ControlDefinition listBox =
      list(ChildList, "44L|M~Chi Name~L(2)@s10@64L|M~Par Sysid~C(0)@n-14@64L|M~Sysid~C(0)@n-14@",
           {8, 20, 143, 74}, rows, ChildTab);
  listBox.status = "Browsing Records";
  d.controls = {sheet(Sheet, {4, 4, 151, 112}),
                tab(GeneralTab, "General", Sheet),
                prompt(NamePrompt, "Par Name:", {8, 20, 0, 0}, GeneralTab),
                entry(NameEntry, "@s10", {61, 20, 44, 10}, field(FILE_Parent_Record, "FIL:PARNAME"), GeneralTab),
                prompt(IdPrompt, "Sys Id:", {8, 34, 0, 0}, GeneralTab),
                numberShown(IdEntry, {61, 34, 64, 10}, field(FILE_Parent_Record, "FIL:SYSID"), GeneralTab),
                tab(ChildTab, "child", Sheet),
                listBox,
                button(Insert, "&Insert", {8, 98, 45, 14}, ChildTab),
                button(Change, "&Change", {57, 98, 45, 14}, ChildTab),
                button(Delete, "&Delete", {106, 98, 45, 14}, ChildTab),
                button(Ok, "OK", {12, 120, 45, 14}),
                button(Cancel, "Cancel", {61, 120, 45, 14}),
                helpButton(Help, {110, 120, 45, 14})};
  return d;
}

rt::WindowDefinition ChildFormWindow() {
  using namespace rt::controls;
  using namespace child_form;
  // Has no list, only the child's three fields and the OK, Cancel and Help row. That row sits at
  // 4, 53 and 102, ending at 147, the sheet's right edge (4 + 143).
  rt::WindowDefinition d = window("P1$QUICKWINDOW", "Update the child File", 151, 84);
  d.help = help_topic::ChildForm;
  d.controls = {sheet(Sheet, {4, 4, 143, 58}),
                tab(GeneralTab, "General", Sheet),
                prompt(NamePrompt, "Chi Name:", {8, 20, 0, 0}, GeneralTab),
                entry(NameEntry, "@s10", {61, 20, 44, 10}, field(child_Record, "CHI:CHINAME"), GeneralTab),
                prompt(ParentPrompt, "Par Sysid:", {8, 34, 0, 0}, GeneralTab),
                entry(ParentEntry, "@n-14", {61, 34, 64, 10}, field(child_Record, "CHI:PARSYSID"), GeneralTab),
                prompt(IdPrompt, "Sysid:", {8, 48, 0, 0}, GeneralTab),
                numberShown(IdEntry, {61, 48, 64, 10}, field(child_Record, "CHI:SYSID"), GeneralTab),
                button(Ok, "OK", {4, 66, 45, 14}),
                button(Cancel, "Cancel", {53, 66, 45, 14}),
                helpButton(Help, {102, 66, 45, 14})};
  return d;
}
