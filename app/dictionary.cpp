/*
 * Defines the record layouts, tables and global buffers of the parent, child and identity files,
 * and wires their file and relation managers in DictionaryInit. ServerNumberedFileManager numbers
 * a record by adding it at once and reading the server's identity value back through the dummy
 * file, then fetching the row by its primary key. DictionaryRelationManager nulls the global
 * pointers as it is killed, so DictionaryKill can be called safely more than once.
 */
#include "app/dictionary.h"

#include <cstring>

#include "app/globals.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/runtime_error.h"

namespace {

constexpr int LockRecover = 10;

// Field numbers here are zero-based positions in the record layout; each component gets the flag
// true.
rt::KeyDescription key(const char* label, const char* name, std::vector<int> fields, bool primary, bool unique) {
  rt::KeyDescription k;
  k.label = label;
  k.name = name;
  for (int f : fields) k.components.push_back({f, true});
  k.primary = primary;
  k.unique = unique;
  return k;
}

rt::RecordDescription parentRecord() {
  return rt::layOutRecord("FILE_Parent", {rt::textField("FIL:PARNAME", "ParName", rt::FieldType::CString, 10, "@s10"),
                                          rt::numberField("FIL:SYSID", "SysId", rt::FieldType::Long, "@n-14")});
}

rt::RecordDescription childRecord() {
  return rt::layOutRecord("child", {rt::textField("CHI:CHINAME", "ChiName", rt::FieldType::String, 10, "@s10"),
                                    rt::numberField("CHI:PARSYSID", "ParSysid", rt::FieldType::Long, "@n-14"),
                                    rt::numberField("CHI:SYSID", "Sysid", rt::FieldType::Long, "@n-14")});
}

rt::RecordDescription dummyRecord() {
  return rt::layOutRecord("dummy", {rt::numberField("INCFLD", "dummy_col", rt::FieldType::Long)});
}

// OwnerString is blank-padded to its full 200 bytes with no terminator, so it is read by size and
// its trailing blanks are trimmed.
std::string owner() { return std::string(rt::rtrim(std::string_view(OwnerString, sizeof OwnerString))); }

rt::TableDescription parentTable() {
  rt::TableDescription t;
  t.name = "dbo.Parent";
  t.owner = owner();
  t.keys = {key("FIL:PK_PARENT", "PK_Parent", {1}, true, true)};
  return t;
}

rt::TableDescription childTable() {
  rt::TableDescription t;
  t.name = "dbo.child";
  t.owner = owner();
  // For the child: the primary key is CHI:SYSID (2). K_child orders by parent number, then name,
  // then CHI:SYSID, which makes it unique. The foreign key is CHI:PARSYSID (1) alone and may
  // repeat.
  t.keys = {key("CHI:PK_CHILD", "PK_child", {2}, true, true), key("CHI:K_CHILD", "K_child", {1, 0, 2}, false, true),
            key("CHI:FK_CHILD_PARENT", "FK_child_Parent", {1}, false, false)};
  return t;
}

rt::TableDescription dummyTable() {
  rt::TableDescription t;
  t.name = "dummy";
  return t;
}

// Spaces first, then the text without its terminating NUL, so the rest of the 200 bytes stays
// blank.
char* blankPadded(char (&buffer)[200], const char* text) {
  std::memset(buffer, ' ', sizeof buffer);
  std::memcpy(buffer, text, std::strlen(text));
  return buffer;
}

FileParentFileManager fileParentManager;
ChildFileManager childManager;
// The managers hold references to the global pointers below, so Kill can set them back to null.
DictionaryRelationManager fileParentRelations(FileParentManager, FileParentRelations);
DictionaryRelationManager childRelations(ChildManager, ChildRelations);

}  // namespace

char OwnerString[200];
// Initialisers within one file run in order of definition, so OwnerString is filled before
// parentTable and childTable read it at the definitions below.
static const char* const ownerInitialised = blankPadded(OwnerString, "(LOCAL),SQL7Test,sa,");

rt::Record FILE_Parent_Record{parentRecord()};
rt::Record child_Record{childRecord()};
rt::Record dummy_Record{dummyRecord()};
rt::File FILE_Parent{parentTable(), FILE_Parent_Record};
rt::File child{childTable(), child_Record};
rt::File dummy{dummyTable(), dummy_Record};

IdentityFileManager IdentityManager;

FileManager* FileParentManager = nullptr;
FileManager* ChildManager = nullptr;
RelationManager* FileParentRelations = nullptr;
RelationManager* ChildRelations = nullptr;

// --- Server numbering

ErrorLevel ServerNumberedFileManager::Open() {
  // The base open runs first. Server numbering is then switched on and the subclass binds its
  // field and key whatever the open returned.
  ErrorLevel result = FileManager::Open();
  HASSERVERAUTOINC = 1;
  BindAutoInc();
  return result;
}

ErrorLevel ServerNumberedFileManager::PrimeAutoInc() {
  return HASSERVERAUTOINC ? numberOnServer(true) : FileManager::PrimeAutoInc();
}

ErrorLevel ServerNumberedFileManager::TryPrimeAutoInc() {
  return HASSERVERAUTOINC ? numberOnServer(false) : FileManager::TryPrimeAutoInc();
}

ErrorLevel ServerNumberedFileManager::numberOnServer(bool report) {
  if (UseFile(2) != LevelSilent) return LevelFatal;
  // The record is stored as soon as it is primed so that the server assigns its number. report
  // separates PrimeAutoInc, which raises the error, from TryPrimeAutoInc, which only returns
  // LevelInform.
  if (GetAutoIncDone()) return LevelSilent;  // this record is numbered already
  FILE->add();
  if (rt::errorCode() != 0) {
    SetError(ErrInsertFailed);
    return report ? RaiseLastError() : LevelInform;
  }
  if (FetchServerNumber() != LevelSilent) {
    SetError(ErrRetrieveFailed);
    return report ? RaiseLastError() : LevelInform;
  }
  SetAutoIncDone(true);
  return LevelSilent;
}

ErrorLevel ServerNumberedFileManager::FetchServerNumber() {
  // On first use the identity manager is set up over dummy and dummy_Record, with CREATE and
  // LAZYOPEN off, and marked open.
  if (!IdentityManager.FILEOPEN) {
    IdentityManager.Init(dummy, *ERRORS);
    IdentityManager.BUFFER = &dummy_Record;
    IdentityManager.CREATE = 0;
    IdentityManager.LAZYOPEN = 0;
    IdentityManager.Open();
    IdentityManager.FILEOPEN = 1;
  } else if (IdentityManager.SelectThread().OPENED == 0) {
    // The number is this thread's connection's own, so the identity file
    // must be open on every thread that numbers records.
    IdentityManager.Open();
  }
  // The identity value is read into dummy_Record by TryNext and copied into AUTOINCFIELD. The
  // record is then fetched again by AUTOINCKEY so that the buffer holds the stored row.
  dummy.sendSql("SELECT @@identity");
  if (rt::errorCode() != 0) {
    IdentityManager.SetError(ErrRetrieveFailed);
    return LevelInform;
  }
  if (IdentityManager.TryNext() != LevelSilent) return LevelInform;
  AUTOINCFIELD.assign(rt::AnyRef::field(dummy_Record, "INCFLD"));
  if (TryFetch(AUTOINCKEY) != LevelSilent) {
    SetError(ErrRetrieveFailed);
    return LevelInform;
  }
  return LevelSilent;
}

void FileParentFileManager::BindAutoInc() {
  AUTOINCFIELD = rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID");
  AUTOINCKEY = FIL_PK_PARENT;
}

void ChildFileManager::BindAutoInc() {
  AUTOINCFIELD = rt::AnyRef::field(child_Record, "CHI:SYSID");
  AUTOINCKEY = CHI_PK_CHILD;
}

// The file manager is killed first and its global nulled, then the relation manager itself, then
// its own global.
void DictionaryRelationManager::Kill() {
  if (ME) {
    ME->Kill();
    fileReference_ = nullptr;
  }
  RelationManager::Kill();
  ownReference_ = nullptr;
}

// --- Start and end

void DictionaryInit() {
  ChildRelations = &childRelations;
  FileParentRelations = &fileParentRelations;

  childManager.Init(child, GlobalErrors);
  childManager.BUFFER = &child_Record;
  childManager.CREATE = 0;
  childManager.LOCKRECOVER = LockRecover;
  childManager.AddKey(CHI_PK_CHILD, "chi:PK_child", 1);
  childManager.AddKey(CHI_K_CHILD, "chi:K_child");
  childManager.AddKey(CHI_FK_CHILD_PARENT, "chi:FK_child_Parent");
  ChildManager = &childManager;
  childRelations.Init(childManager, true);
  childRelations.AddRelation(fileParentRelations);

  fileParentManager.Init(FILE_Parent, GlobalErrors);
  fileParentManager.BUFFER = &FILE_Parent_Record;
  fileParentManager.CREATE = 0;
  fileParentManager.LOCKRECOVER = LockRecover;
  fileParentManager.AddKey(FIL_PK_PARENT, "FIL:PK_Parent", 1);
  FileParentManager = &fileParentManager;
  fileParentRelations.Init(fileParentManager, true);
  // Mode 5 on update and 0 on delete: the children are left as they are.
  fileParentRelations.AddRelation(childRelations, 5, 0, CHI_FK_CHILD_PARENT);
  // Joins the parent's FIL:SYSID to the child's CHI:PARSYSID, the field that CHI_FK_CHILD_PARENT
  // indexes.
  fileParentRelations.AddRelationLink(rt::AnyRef::field(FILE_Parent_Record, "FIL:SYSID"),
                                      rt::AnyRef::field(child_Record, "CHI:PARSYSID"));
}

// Each Kill nulls its global, so a second DictionaryKill finds both pointers null and does
// nothing.
void DictionaryKill() {
  if (ChildRelations) ChildRelations->Kill();
  if (FileParentRelations) FileParentRelations->Kill();
}
