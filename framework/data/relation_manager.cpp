/*
 * Keeps one file's relations to other files' managers and carries out what they demand when a
 * record is changed or deleted. Open and Close walk the relation graph once per call, marking each
 * manager with the current cascade stamp so that cycles end. Update and delete open the files,
 * enlist them and start a transaction when USELOGOUT is set, then write or remove the record. Each
 * related file's matching records are walked through UpdateSecondary or DeleteSecondary, which
 * recurse through that manager's own relations and roll back on failure. Every top-level update or
 * delete attempt closes the cascade again afterwards.
 */
#include "framework/data/relation_manager.h"

#include "framework/errors/error_manager.h"
#include "runtime/core/runtime_error.h"
#include "runtime/data/transaction.h"
#include "runtime/core/busy.h"

// Shared by all managers: a top-level walk bumps it, and every manager reached stores it in
// LASTTOUCHED, so a second visit in the same walk does nothing.
std::int32_t RelationManager::cascadeStamp = 0;

namespace {

constexpr int TransactionWaitSeconds = 2;
// Bit of SetQuickScan's propagate argument that marks a call made from inside a walk; the low
// seven bits choose which relations it follows.
constexpr std::uint8_t NestedWalk = 128;

bool actsOn(std::uint8_t mode) {
  return mode == RelationManager::ModeClear || mode == RelationManager::ModeRestrict ||
         mode == RelationManager::ModeCascade;
}

// Restores a file's saved state however a walk over its records ends.
class SavedFileState {
 public:
  // SaveFile on construction and RestoreFile with restore true on destruction, so an early return
  // from a walk still puts the record and position back.
  explicit SavedFileState(FileManager& file) : file_(file), id_(file.SaveFile()) {}
  ~SavedFileState() { file_.RestoreFile(id_, true); }
  SavedFileState(const SavedFileState&) = delete;
  SavedFileState& operator=(const SavedFileState&) = delete;

 private:
  FileManager& file_;
  std::uint16_t id_;
};

// A relation to a file whose records refer to this one (this file is the
// "one" side).
bool refersHere(const RelationEntry& r) { return r.FIELDS && r.HISKEY != NoKey; }

// The failure just recorded was the database refusing this station the
// write (read before a message lets another thread record its own): asking
// whether to try again would only bring the same answer.
bool refusedAccess(const FileManager& file) {
  return file.ERRORS && file.ERRORS->SAVEERRORCODE == rt::AccessDenied;
}

// After a failed walk the related file's record is back as it was before
// the walk, so the old linking values are taken from the pairs' buffers,
// where they were saved before the change.
void restoreLinks(BufferedPairs& pairs) { pairs.AssignBufferToLeft(); }

}  // namespace

void RelationManager::Init(FileManager& fileManager, bool useLogout) {
  ME = &fileManager;
  RELATIONS = std::make_unique<std::vector<RelationEntry>>();
  USELOGOUT = useLogout ? 1 : 0;
  LASTTOUCHED = 0;
}

void RelationManager::Kill() {
  if (RELATIONS)
    for (RelationEntry& r : *RELATIONS)
      if (r.FIELDS) r.FIELDS->Kill();
  RELATIONS.reset();
}

void RelationManager::AddRelation(RelationManager& relatedManager) {
  // A bare relation has no linking pairs, no key and modes 0, so the update and delete walks skip
  // it; ListLinkingFields then looks for the links on the other manager.
  RELATIONS->push_back(RelationEntry{&relatedManager, nullptr, NoKey, 0, 0});
}

void RelationManager::AddRelation(RelationManager& relatedManager, std::uint8_t updateMode,
                                  std::uint8_t deleteMode, FileKey hisKey) {
  auto pairs = std::make_unique<BufferedPairs>();
  pairs->Init();
  RELATIONS->push_back(RelationEntry{&relatedManager, std::move(pairs), hisKey, updateMode, deleteMode});
}

void RelationManager::AddRelationLink(const rt::AnyRef& myField, const rt::AnyRef& hisField) {
  if (RELATIONS->empty() || !RELATIONS->back().FIELDS) return;
  RELATIONS->back().FIELDS->AddPair(myField, hisField);
}

void RelationManager::ListLinkingFields(RelationManager& relatedManager, FieldPairs& targetPairs) {
  for (const RelationEntry& r : *RELATIONS) {
    if (r.FILE != &relatedManager) continue;
    if (r.FIELDS && r.FIELDS->REALLIST) {
      // Only the first relation to relatedManager is used; either way targetPairs gets the related
      // file's field first and this file's field second.
      for (const BufferedPair& p : *r.FIELDS->REALLIST) targetPairs.AddPair(p.RIGHT, p.LEFT);
      return;
    }
    // A bare relation: the links live on the relation the other way round.
    for (const RelationEntry& back : *relatedManager.RELATIONS) {
      if (back.FILE != this || !back.FIELDS || !back.FIELDS->REALLIST) continue;
      for (const BufferedPair& p : *back.FIELDS->REALLIST) targetPairs.AddPair(p.LEFT, p.RIGHT);
      return;
    }
    return;
  }
}

// --- Opening and closing the cascade

bool RelationManager::visited(bool nested) {
  // A non-nested call starts a new walk; a nested one reports an earlier visit in the current
  // walk, and otherwise marks this manager as visited.
  if (!nested) ++cascadeStamp;
  else if (LASTTOUCHED == cascadeStamp) return true;
  LASTTOUCHED = cascadeStamp;
  return false;
}

ErrorLevel RelationManager::Open(bool nested) {
  if (visited(nested)) return LevelSilent;
  ErrorLevel result = ME->Open();
  // A form needs its own file physically open, even when it opens lazily.
  if (!nested && result == LevelSilent) result = ME->UseFile(2);
  for (RelationEntry& r : *RELATIONS) {
    if (result != LevelSilent) break;
    // Related files are opened nested, and the loop stops at the first result that is not silent,
    // leaving the remaining files unopened.
    result = r.FILE->Open(true);
  }
  return result;
}

ErrorLevel RelationManager::Close(bool nested) {
  if (visited(nested)) return LevelSilent;
  ErrorLevel result = ME->Close();
  for (RelationEntry& r : *RELATIONS) {
    if (result != LevelSilent) break;
    result = r.FILE->Close(true);
  }
  return result;
}

void RelationManager::SetQuickScan(std::uint8_t on, std::uint8_t propagate) {
  ME->FILE->send(on == 1 ? "QUICKSCAN=on" : "QUICKSCAN=off");
  if (propagate == 0) return;
  if (propagate & NestedWalk) {
    if (LASTTOUCHED == cascadeStamp) return;
  } else {
    ++cascadeStamp;
    propagate |= NestedWalk;
  }
  LASTTOUCHED = cascadeStamp;
  // A value of 1 follows only relations without a key on the other side, 2 only relations with
  // one, and any other value follows all of them.
  const std::uint8_t which = propagate & 127;
  for (RelationEntry& r : *RELATIONS) {
    const bool pointsDown = r.HISKEY != NoKey;
    if ((which == 1 && pointsDown) || (which == 2 && !pointsDown)) continue;
    r.FILE->SetQuickScan(on, propagate);
  }
}

void RelationManager::SaveLinkingFields() {
  for (RelationEntry& r : *RELATIONS)
    if (r.FIELDS) r.FIELDS->AssignLeftToBuffer();
}

ErrorLevel RelationManager::CancelAutoInc() { return ME->CancelAutoInc(this); }

// --- Transactions

void RelationManager::EnlistRuntimeFile() { ME->FILE->enlist(); }

ErrorLevel RelationManager::EnlistFile() {
  ME->UseFile(2);
  if (!USELOGOUT) return LevelSilent;
  EnlistRuntimeFile();
  switch (rt::errorCode()) {
    case rt::NoError:
      return LevelSilent;
    case rt::NotSupported:
      USELOGOUT = 0;  // this driver cannot frame the file: go on without
      return LevelSilent;
    default:
      ME->RaiseError(ErrTransactionFailed);
      return LevelInform;
  }
}

ErrorLevel RelationManager::EnlistForUpdate() {
  ErrorLevel result = EnlistFile();
  for (RelationEntry& r : *RELATIONS) {
    if (result != LevelSilent) break;
    // Only files whose linking fields this update may rewrite are enlisted; a restricting relation
    // is not.
    if (r.UPDATEMODE == ModeClear || r.UPDATEMODE == ModeCascade) result = r.FILE->EnlistForUpdate();
  }
  return result;
}

ErrorLevel RelationManager::EnlistForDelete(bool withDependants) {
  ErrorLevel result = EnlistFile();
  for (RelationEntry& r : *RELATIONS) {
    if (result != LevelSilent) break;
    // A cascaded delete, or any dependant file when dependants go too, is enlisted for deletion; a
    // clearing relation is enlisted only for update, since its records are rewritten rather than
    // removed.
    if (r.DELETEMODE == ModeCascade || (withDependants && refersHere(r))) result = r.FILE->EnlistForDelete();
    else if (r.DELETEMODE == ModeClear) result = r.FILE->EnlistForUpdate();
  }
  return result;
}

ErrorLevel RelationManager::beginTransaction() {
  // Waits up to two seconds to start the transaction over the enlisted files.
  rt::logout(TransactionWaitSeconds);
  if (rt::errorCode() == 0) return LevelSilent;
  ME->RaiseError(ErrTransactionFailed);
  return LevelInform;
}

void RelationManager::rollbackIfFramed() {
  if (USELOGOUT) rt::rollback();
}

ErrorLevel RelationManager::commitIfFramed(MessageId failure) {
  if (!USELOGOUT) return LevelSilent;
  rt::commit();
  if (rt::errorCode() == 0) return LevelSilent;
  // Nothing of the transaction is kept (the server went away, or the
  // database refused the commit): the save did not land, so the user hears.
  ME->RaiseError(failure);
  return LevelInform;
}

// --- Update

ErrorLevel RelationManager::Update(bool fromForm) {
  ErrorLevel result = update(fromForm);
  // Close runs whatever update returned, including when its own Open failed.
  Close(false);
  return result;
}

ErrorLevel RelationManager::update(bool fromForm) {
  if (ErrorLevel opened = Open(false); opened != LevelSilent) return opened;
  if (USELOGOUT) {
    if (ErrorLevel enlisted = EnlistForUpdate(); enlisted != LevelSilent) return enlisted;
    // USELOGOUT is checked again because enlisting may have switched it off for a driver that
    // cannot frame the file; the update then runs without a transaction.
    if (USELOGOUT && beginTransaction() != LevelSilent) return LevelInform;
  }
  ErrorLevel written = ME->TryUpdate();
  if (written != LevelSilent) {
    const bool refused = written == LevelInform && refusedAccess(*ME);
    rollbackIfFramed();
    FileInfoEntry& info = ME->SelectThread();
    // A form caller gets the shown variant of the changed-elsewhere error before the error is
    // raised.
    if (fromForm && info.LASTERROR == ErrChangedElsewhere) info.LASTERROR = ErrChangedElsewhereShown;
    if (written == LevelInform) ME->RaiseLastError();
    const auto last = ME->SelectThread().LASTERROR;
    // Inform for a change by another station or a refused write, where trying again would not
    // help; LevelAsk for any other failure.
    if (last == ErrChangedElsewhere || last == ErrChangedElsewhereShown || refused) return LevelInform;
    return LevelAsk;
  }
  for (RelationEntry& r : *RELATIONS) {
    // A related file is visited only when its relation acts on updates and this record's linking
    // fields differ from the values saved before the change.
    if (!actsOn(r.UPDATEMODE) || !r.FIELDS || r.FIELDS->EqualLeftBuffer()) continue;
    ErrorLevel result = r.FILE->UpdateSecondary(r.HISKEY, *r.FIELDS, r.UPDATEMODE);
    if (result != LevelSilent) {
      restoreLinks(*r.FIELDS);
      return result;
    }
  }
  return commitIfFramed(ErrUpdateFailed);
}

ErrorLevel RelationManager::UpdateSecondary(FileKey hisKey, BufferedPairs& pairs, std::uint8_t mode) {
  ME->UseFile(2);
  SavedFileState saved(*ME);
  ME->BUFFER->clear();
  pairs.AssignBufferToRight();
  // With 2 linking pairs, components 3 onward are cleared, so the key read starts at the first
  // record whose linking fields hold the old values.
  ME->ClearKey(hisKey, static_cast<int>(pairs.Count()) + 1, MaxKeyComponents);
  ME->FILE->setFromBuffer(hisKey);
  for (;;) {
    if (ME->TryNext() == LevelFatal) {
      rollbackIfFramed();
      ME->RaiseLastError();
      return LevelInform;
    }
    // The walk ends quietly at end of file or at the first record whose linking fields no longer
    // equal the old values.
    if (ME->GetEOF() || !pairs.EqualRightBuffer()) return LevelSilent;
    // The child's own linking values are saved before it is changed, so the cascade in
    // PutWithCascade can tell which of them moved.
    SaveLinkingFields();
    switch (mode) {
      case ModeRestrict:
        ME->SetError(ErrUpdateRestricted);
        rollbackIfFramed();
        ME->RaiseLastError();
        // The parent's linking fields go back to their old values, since the change is refused.
        pairs.AssignBufferToLeft();
        return LevelInform;
      case ModeClear:
        pairs.ClearRight();
        break;
      case ModeCascade:
        pairs.AssignLeftToRight();
        break;
      default:
        return LevelSilent;
    }
    // Any failure while writing the child ends the walk with Inform.
    if (PutWithCascade() != LevelSilent) return LevelInform;
  }
}

ErrorLevel RelationManager::PutWithCascade() {
  for (RelationEntry& r : *RELATIONS) {
    // Same test as in update: the children of this child are handled first, and the child is
    // written only after all of them succeed.
    if (!actsOn(r.UPDATEMODE) || !r.FIELDS || r.FIELDS->EqualLeftBuffer()) continue;
    if (r.FILE->UpdateSecondary(r.HISKEY, *r.FIELDS, r.UPDATEMODE) != LevelSilent) {
      restoreLinks(*r.FIELDS);
      return LevelInform;
    }
  }
  if (ME->TryUpdate() == LevelSilent) return LevelSilent;
  rollbackIfFramed();
  return ME->RaiseLastError();
}

// --- Delete

ErrorLevel RelationManager::Delete(bool ask) { return deleteRecord(ask, false); }

ErrorLevel RelationManager::DeleteWithDependants() { return deleteRecord(false, true); }

ErrorLevel RelationManager::deleteRecord(bool ask, bool withDependants) {
  // Any answer to the confirmation other than silent cancels the delete before a file is opened.
  if (ask && ME->RaiseError(ErrConfirmDelete) != LevelSilent) return LevelInform;
  for (;;) {
    bool final = false;
    ErrorLevel result = deleteOnce(final, withDependants);
    Close(false);
    if (result == LevelSilent || final) return result;
    // A retry is offered only when deleteOnce left final false, which happens only when the
    // runtime's remove failed for a reason other than refused access.
    if (ME->RaiseError(ErrDeleteRetry) != LevelSilent) return LevelInform;
  }
}

ErrorLevel RelationManager::deleteOnce(bool& final, bool withDependants) {
  final = true;
  rt::BusyScope busy;  // until the walk is over, however it ends
  // The position is taken before opening and enlisting, so the same record can be read again
  // inside the transaction.
  const std::string position = ME->GetPosition();
  if (ErrorLevel opened = Open(false); opened != LevelSilent) return opened;
  if (USELOGOUT) {
    if (ErrorLevel enlisted = EnlistForDelete(withDependants); enlisted != LevelSilent) return enlisted;
    if (USELOGOUT && beginTransaction() != LevelSilent) return LevelInform;
  }
  // Read again inside the transaction: what is deleted is what is stored now.
  if (ErrorLevel reread = ME->Reget(position); reread != LevelSilent) {
    rollbackIfFramed();
    ME->RaiseError(ErrDeleteFailed);
    return LevelInform;
  }
  for (RelationEntry& r : *RELATIONS) {
    // When dependants go too, each relation to a file that refers here deletes in cascade,
    // whatever its own delete mode.
    const std::uint8_t mode = withDependants && refersHere(r) ? std::uint8_t{ModeCascade} : r.DELETEMODE;
    if (!actsOn(mode) || !r.FIELDS) continue;
    // A failing dependant returns before remove, so this record stays.
    if (ErrorLevel result = r.FILE->DeleteSecondary(r.HISKEY, *r.FIELDS, mode); result != LevelSilent) return result;
  }
  ME->FILE->remove();
  if (rt::errorCode() != 0) {
    ME->SetError(ErrDeleteFailed);
    final = refusedAccess(*ME);
    rollbackIfFramed();
    ME->RaiseLastError();
    return LevelInform;
  }
  return commitIfFramed(ErrDeleteFailed);
}

ErrorLevel RelationManager::DeleteSecondary(FileKey hisKey, BufferedPairs& pairs, std::uint8_t mode) {
  ME->UseFile(2);
  SavedFileState saved(*ME);
  ME->BUFFER->clear();
  // Deleting leaves this file's linking values unchanged, so the current values, not the saved
  // buffers, select the related records.
  pairs.AssignLeftToRight();
  ME->ClearKey(hisKey, static_cast<int>(pairs.Count()) + 1, MaxKeyComponents);
  ME->FILE->setFromBuffer(hisKey);
  for (;;) {
    if (ME->TryNext() == LevelFatal) {
      rollbackIfFramed();
      ME->RaiseLastError();
      return LevelInform;
    }
    if (ME->GetEOF() || !pairs.Equal()) return LevelSilent;
    switch (mode) {
      case ModeRestrict:
        ME->SetError(ErrDeleteRestricted);
        rollbackIfFramed();
        ME->RaiseLastError();
        return LevelInform;
      case ModeClear:
        SaveLinkingFields();
        pairs.ClearRight();
        // Clearing the child's links means rewriting it, with its own update cascade.
        if (PutWithCascade() != LevelSilent) return LevelInform;
        break;
      case ModeCascade:
        // The child's dependants are deleted by their own delete modes before the child itself is
        // removed.
        for (RelationEntry& r : *RELATIONS) {
          if (!actsOn(r.DELETEMODE) || !r.FIELDS) continue;
          if (ErrorLevel result = r.FILE->DeleteSecondary(r.HISKEY, *r.FIELDS, r.DELETEMODE);
              result != LevelSilent)
            return result;
        }
        ME->FILE->remove();
        if (rt::errorCode() != 0) {
          ME->SetError(ErrDeleteFailed);
          rollbackIfFramed();
          ME->RaiseLastError();
          return LevelInform;
        }
        break;
      default:
        return LevelSilent;
    }
  }
}
