#pragma once
// One file's relations to other files: opens and closes the file together
// with its related files, and keeps referential integrity when a record's
// linking fields change or the record is deleted (restrict, clear or
// cascade, per relation and separately for update and delete), framed in
// one transaction so that a failure part-way leaves nothing changed.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data/field_pairs.h"
#include "framework/data/file_manager.h"

class RelationManager;

struct RelationEntry {
  RelationManager* FILE = nullptr;
  std::unique_ptr<BufferedPairs> FIELDS;  // left: this file's field, right: the related file's
  FileKey HISKEY = NoKey;                 // the related key beginning with the links; NoKey on bare relations
  std::uint8_t UPDATEMODE = 0;
  std::uint8_t DELETEMODE = 0;
};

class RelationManager {
 public:
  // What a change of linking fields, or a delete, does to related records.
  enum Mode : std::uint8_t { ModeClear = 1, ModeRestrict = 2, ModeCascade = 3 };
  // Leading key components that may follow the linking ones.
  static constexpr int MaxKeyComponents = 22;

  RelationManager() = default;
  RelationManager(const RelationManager&) = delete;
  RelationManager& operator=(const RelationManager&) = delete;
  virtual ~RelationManager() = default;

  // Override points, in slot order.
  virtual ErrorLevel CancelAutoInc();
  virtual ErrorLevel Close(bool nested = false);
  virtual ErrorLevel Delete(bool ask = true);
  virtual ErrorLevel DeleteSecondary(FileKey hisKey, BufferedPairs& pairs, std::uint8_t mode);
  virtual void Kill();
  virtual ErrorLevel Open(bool nested = false);
  virtual void SaveLinkingFields();
  virtual void SetQuickScan(std::uint8_t on, std::uint8_t propagate = 0);
  virtual ErrorLevel Update(bool fromForm = false);
  virtual ErrorLevel UpdateSecondary(FileKey hisKey, BufferedPairs& pairs, std::uint8_t mode);

  void Init(FileManager& fileManager, bool useLogout);
  void AddRelation(RelationManager& relatedManager);
  void AddRelation(RelationManager& relatedManager, std::uint8_t updateMode, std::uint8_t deleteMode,
                   FileKey hisKey);
  void AddRelationLink(const rt::AnyRef& myField, const rt::AnyRef& hisField);
  void ListLinkingFields(RelationManager& relatedManager, FieldPairs& targetPairs);
  // Deletes the current record, without asking, together with every record
  // that refers to it, whatever the relations' delete modes say, in one
  // transaction: a record numbered for an insert that was then abandoned
  // takes along what was added under it meanwhile (below those, the
  // relations' own modes apply, as for any delete of them).
  ErrorLevel DeleteWithDependants();

  FileManager* ME = nullptr;
  std::unique_ptr<std::vector<RelationEntry>> RELATIONS;
  RelationManager* ALIASFILE = nullptr;
  std::uint8_t USELOGOUT = 0;
  std::int32_t LASTTOUCHED = 0;

  // Shared by every manager: a top-level walk takes a new stamp, and a
  // manager that already carries it is not visited again.
  static std::int32_t cascadeStamp;

 protected:
  // The runtime's enlisting of this manager's file in the next transaction,
  // on its own so that a test can stand for a driver that cannot frame it.
  virtual void EnlistRuntimeFile();

 private:
  ErrorLevel EnlistFile();
  ErrorLevel EnlistForUpdate();
  // withDependants: every relation to records that refer to this one is
  // walked as a cascade (DeleteWithDependants).
  ErrorLevel EnlistForDelete(bool withDependants = false);
  ErrorLevel beginTransaction();
  void rollbackIfFramed();
  // Ends the transaction; when the COMMIT fails, raises `failure` (LevelInform).
  ErrorLevel commitIfFramed(MessageId failure);
  ErrorLevel PutWithCascade();
  ErrorLevel update(bool fromForm);
  ErrorLevel deleteRecord(bool ask, bool withDependants);
  // One pass of a delete: 0, the result of a step that ends the delete at
  // once (`final` set, also after a DELETE the database refused this
  // station), or 5 after a failed DELETE (the retry is offered).
  ErrorLevel deleteOnce(bool& final, bool withDependants);
  bool visited(bool nested);
};
