#pragma once
// The data dictionary: the parent and child tables and the identity file
// "dummy" (record layouts, keys, where they live), their file and relation
// managers, and server-side numbering: a new record is stored as soon as
// it is primed and the number the server gave it is read back through
// "SELECT @@identity" on the identity file.
#include <cstdint>

#include "framework/data/file_manager.h"
#include "framework/data/relation_manager.h"
#include "runtime/core/record.h"
#include "runtime/data/file.h"

// The owner string of both tables: server, database, login, password.
extern char OwnerString[200];

// Record buffers (one copy per thread) and the files over them.
extern rt::Record FILE_Parent_Record;  // 15 bytes: FIL:PARNAME, FIL:SYSID
extern rt::Record child_Record;        // 18 bytes: CHI:CHINAME, CHI:PARSYSID, CHI:SYSID
extern rt::Record dummy_Record;        // 4 bytes: INCFLD
extern rt::File FILE_Parent;
extern rt::File child;
extern rt::File dummy;

// Keys of the two tables, as the runtime numbers them.
inline constexpr FileKey FIL_PK_PARENT = 0;
inline constexpr FileKey CHI_PK_CHILD = 0;
inline constexpr FileKey CHI_K_CHILD = 1;
inline constexpr FileKey CHI_FK_CHILD_PARENT = 2;

// A table whose primary key the server numbers.
class ServerNumberedFileManager : public FileManager {
 public:
  ErrorLevel Open() override;
  ErrorLevel PrimeAutoInc() override;
  ErrorLevel TryPrimeAutoInc() override;
  // Reads the number the server gave this thread's last added record into
  // AUTOINCFIELD and reads the record again by it; 0, or 5.
  virtual ErrorLevel FetchServerNumber();

  std::uint8_t HASSERVERAUTOINC = 0;
  rt::AnyRef AUTOINCFIELD;
  FileKey AUTOINCKEY = NoKey;

 protected:
  // The field and key this table is numbered by.
  virtual void BindAutoInc() = 0;

 private:
  ErrorLevel numberOnServer(bool report);
};

class FileParentFileManager : public ServerNumberedFileManager {
 protected:
  void BindAutoInc() override;
};

class ChildFileManager : public ServerNumberedFileManager {
 protected:
  void BindAutoInc() override;
};

// The identity file's manager: set up and opened on first use.
class IdentityFileManager : public FileManager {
 public:
  std::uint8_t FILEOPEN = 0;
};

// Kills its own file manager (clearing that manager's reference) before
// itself, and clears its own reference.
class DictionaryRelationManager : public RelationManager {
 public:
  DictionaryRelationManager(FileManager*& fileReference, RelationManager*& ownReference)
      : fileReference_(fileReference), ownReference_(ownReference) {}
  void Kill() override;

 private:
  FileManager*& fileReference_;
  RelationManager*& ownReference_;
};

extern IdentityFileManager IdentityManager;

// Set by DictionaryInit, null before it and after DictionaryKill.
extern FileManager* FileParentManager;
extern FileManager* ChildManager;
extern RelationManager* FileParentRelations;
extern RelationManager* ChildRelations;

void DictionaryInit();
void DictionaryKill();
