/*
 * ParentFiles sets up a file manager on the parent file, keyed on FIL:PK_Parent, and a relation
 * manager over it, and tears them down in reverse. ParentBrowse is a window manager. Its Init runs
 * the base class first, opens the relations and then builds a view on the now-open file. It then
 * creates and opens the window from definition() and attaches a sort order, a locator, two columns
 * and, optionally, a query. Kill closes the relations only if Init got as far as opening them,
 * then destroys the window.
 */
#include "bench/parent_browse.h"

#include "runtime/ui/control_definitions.h"

namespace bench {

ParentFiles::ParentFiles(ErrorManager& errors) {
  manager.Init(file, errors);
  manager.CREATE = 0;
  manager.AddKey(0, "FIL:PK_Parent");
  relations.Init(manager, true);
}

ParentFiles::~ParentFiles() {
  relations.Kill();
  while (!manager.INFO->empty() && manager.SelectThread().OPENED) manager.Close();
  manager.Kill();
}

rt::RecordDescription ParentBrowse::rowRecord() {
  // Queue field 0 holds the name and field 1 the SysId. Field 2 holds the view position, which
  // Init passes to the browse.
  return rt::layOutRecord("ParentRow", {rt::textField("ROW:NAME", "", rt::FieldType::String, 10),
                                        rt::numberField("ROW:SYSID", "", rt::FieldType::Long),
                                        rt::FieldDescription{"ROW:POSITION", "", rt::FieldType::String, 0, 1024, ""}});
}

ParentBrowse::ParentBrowse(ParentFiles& files, ErrorManager& errors, std::string title, bool withQuery)
    : files_(files), errors_(errors), title_(std::move(title)), withQuery_(withQuery) {}

ParentBrowse::~ParentBrowse() = default;

rt::WindowDefinition ParentBrowse::definition() {
  namespace c = rt::controls;
  rt::WindowDefinition d;
  d.title = title_;
  d.position = {rt::DefaultPosition, rt::DefaultPosition, 160, 230};
  // A header and twenty rows.
  d.controls.push_back(c::list(ParentList, "60L(2)|M~Name~@s10@60R(2)|M~System Id~@n-14@",
                               {4, 4, 150, 2 + 10 + 9 * ParentRows}, &queue_));
  d.controls.push_back(c::button(ParentClose, "Close", {124, 208, 30, 14}));
  if (withQuery_) {
    d.controls.push_back(c::button(ParentQuery, "&Query", {90, 208, 30, 14}));
    d.controls.push_back(c::string(ParentQueryResult, "", {4, 224, 150, 10}));
    // The window's height grows from 230 to 246, because the result string at y 224 with height 10
    // would otherwise end at 234, past the window's edge.
    d.position.height += 16;
  }
  return d;
}

ErrorLevel ParentBrowse::Init() {
  // On a non-silent level nothing here is set up, so filesOpened_ stays false and Kill leaves the
  // relations alone.
  if (ErrorLevel level = WindowManager::Init(); level != LevelSilent) return level;
  ERRORS = &errors_;
  AddCloseButton(ParentClose, RequestCancelled);
  files_.relations.Open(false);
  // Set immediately after Open, so Kill closes the relations only when this Init opened them.
  filesOpened_ = true;
  view_ = std::make_unique<rt::View>(files_.file);
  // queue_.field(2) is the ROW:POSITION field of rowRecord.
  browse.Init(ParentList, queue_.field(2), *this, files_.relations, queue_, *view_);
  window_ = std::make_unique<rt::Window>(definition());
  window_->open();
  browse.AddSortOrder(&step_, 0);
  // The list is in SysId order, so the locator types digits of SysId.
  locator.Init(0, browse.ORDER->active()->FREEELEMENT, 0, browse);
  browse.SetLocator(&locator);
  browse.AddColumn(rt::AnyRef::field(files_.record, "FIL:PARNAME"), queue_.field(0));
  browse.AddColumn(rt::AnyRef::field(files_.record, "FIL:SYSID"), queue_.field(1));
  if (withQuery_) {
    query_.Init(errors_, "Parents", nullptr);
    query_.AddItem("FIL:PARNAME", "Name", "@s10");
    query_.AddItem("FIL:SYSID", "System Id", "@n-14");
    // These are attached only when withQuery_ is set, matching the ParentQuery and
    // ParentQueryResult controls that definition() adds only in that case.
    browse.QUERY = &query_;
    browse.QUERYCONTROL = ParentQuery;
    browse.QUERYRESULT = ParentQueryResult;
  }
  RegisterAlertKeys();
  return LevelSilent;
}

ErrorLevel ParentBrowse::Kill() {
  // The base class's Kill runs first, and its level is returned whatever happens to the files.
  ErrorLevel level = WindowManager::Kill();
  if (filesOpened_) files_.relations.Close(false);
  filesOpened_ = false;
  window_.reset();
  return level;
}

}  // namespace bench
