/*
 * Wraps one runtime file and its record buffer with per-thread open state, key descriptions, saved
 * record copies and error reporting. Init binds the file and error manager and allocates the
 * lists, and AddKey then describes each key. Reading and writing calls go through UseFile, which
 * with LAZYOPEN opens the file physically on first use after Open has counted it. SelectThread
 * gives each thread its own FileInfoEntry and names the file to the error manager. Most operations
 * come in pairs: the plain form raises errors through the ErrorManager, while the Try form only
 * records them. An aliased manager routes priming and validation through its real file.
 */
#include "framework/data/file_manager.h"

#include <algorithm>
#include <cstring>

#include "framework/data/relation_manager.h"
#include "framework/data/file_registry.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_number.h"

namespace {

// The number of failed adds primeAutoInc tries before it reports ErrAutoIncFailed.
constexpr int AutoIncAttempts = 3;
constexpr std::size_t KeyPrefixCapacity = 2000;
constexpr std::size_t FieldNameCapacity = 1000;
constexpr std::uint8_t AccessBits = 3;

// Returns at most capacity characters; a shorter text is returned whole.
std::string cut(std::string_view text, std::size_t capacity) {
  return std::string(text.substr(0, std::min(text.size(), capacity)));
}

}  // namespace

// --- Set-up and tear-down

void FileManager::Init(rt::File& file, ErrorManager& errorManager) {
  // Each list is made anew, so calling Init again drops earlier keys, per-thread state and saved
  // copies. CREATE 1 lets a missing file be created, and LAZYOPEN 1 defers the physical open to
  // UseFile.
  ERRORS = &errorManager;
  FILE = &file;
  BUFFER = &file.record();
  INFO = std::make_unique<std::map<std::int32_t, FileInfoEntry>>();
  KEYS = std::make_unique<std::vector<KeyEntry>>();
  BUFFERS = std::make_unique<std::vector<SavedBufferEntry>>();
  SAVED = std::make_unique<std::vector<SavedFileEntry>>();
  SKIPHELDRECORDS = 0;
  OPENMODE = DefaultOpenMode;
  CREATE = 1;
  LOCKRECOVER = 10;
  PRIMARYKEY = 0;
  LAZYOPEN = 1;
  HASAUTOINC = 0;
  FILENAMEVALUE = file.name();
  GlobalFileRegistry.Register(*this);
}

void FileManager::AddKey(FileKey key, std::string_view description, std::uint8_t autoIncComponent) {
  // Calls before Init, and key numbers outside the table's keys, are ignored.
  if (!KEYS || !FILE || key < 0 || key >= static_cast<int>(FILE->table().keys.size())) return;
  const rt::KeyDescription& runtimeKey = FILE->table().keys[static_cast<std::size_t>(key)];
  KeyEntry entry;
  entry.KEY = key;
  entry.DESCRIPTION = cut(description, DescriptionCapacity);
  entry.AUTOINC = autoIncComponent;
  // Any auto-numbered key sets HASAUTOINC; nothing here clears it again.
  if (autoIncComponent != 0) HASAUTOINC = 1;
  entry.DUPS = runtimeKey.allowsDuplicates() ? 1 : 0;
  entry.NOCASE = runtimeKey.noCase ? 1 : 0;
  const auto& fields = BUFFER->description().fields;
  for (const rt::KeyComponent& c : runtimeKey.components) {
    KeyComponentEntry component;
    component.ASCEND = c.ascending ? 1 : 0;
    component.FIELD = rt::AnyRef::field(*BUFFER, c.field);
    std::string name = cut(fields[static_cast<std::size_t>(c.field)].label, FieldNameCapacity);
    // Components of a case-insensitive key that hold text are named UPPER(...), so a field
    // labelled NAME reads as UPPER(NAME) in GetFieldName and KeyOrderText.
    if (entry.NOCASE && rt::isTextType(component.FIELD.type())) name = "UPPER(" + name + ")";
    component.FIELDNAME = NewString(name);
    entry.FIELDS.push_back(std::move(component));
  }
  KEYS->push_back(std::move(entry));
  // PRIMARYKEY is the 1-based position in KEYS, not the key number, and 0 means none. A primary
  // key added third gives 3, and GetPosition then reads (*KEYS)[2].KEY.
  if (runtimeKey.primary) PRIMARYKEY = static_cast<std::uint8_t>(KEYS->size());
}

void FileManager::Kill() {
  // Unregistering happens only when Init has bound a file.
  if (FILE) GlobalFileRegistry.Unregister(*this);
  INFO.reset();
  KEYS.reset();
  BUFFERS.reset();
  SAVED.reset();
}

FileKey FileManager::KeyByLabel(std::string_view label) const {
  if (!FILE) return NoKey;
  const auto& keys = FILE->table().keys;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Labels match case-insensitively. The result is the table's key index, whether or not AddKey
    // described that key.
    if (rt::equalsNoCase(keys[i].label, label)) return static_cast<FileKey>(i);
  }
  return NoKey;
}

std::string FileManager::NewString(std::string_view text) { return rt::newString(text); }

// --- Threads, use and errors

FileInfoEntry& FileManager::SelectThread() {
  // A threaded record keeps state per thread number; otherwise every thread shares entry 1.
  const std::int32_t id = BUFFER && BUFFER->threaded() ? rt::currentThreadNumber() : 1;
  auto [it, added] = INFO->try_emplace(id);
  // try_emplace adds a default entry on a thread's first use, and its ID is set only then.
  if (added) it->second.ID = id;
  ERRORS->SetFileName(GetName());
  return it->second;
}

std::string FileManager::GetName() const { return FILENAME ? *FILENAME : FILENAMEVALUE; }

void FileManager::SetError(MessageId id) {
  // The runtime's error is captured first, so the error manager holds it alongside the message.
  ERRORS->CaptureRuntimeError();
  SelectThread().LASTERROR = static_cast<std::uint8_t>(id);
}

ErrorLevel FileManager::RaiseError(MessageId id) {
  SetError(id);
  return RaiseLastError();
}

ErrorLevel FileManager::RaiseLastError() { return ERRORS->Raise(SelectThread().LASTERROR); }

ErrorLevel FileManager::RaiseErrorWithText(MessageId id, std::string_view text) {
  return ERRORS->RaiseWithText(id, text);
}

ErrorLevel FileManager::reportOr(bool report, ErrorLevel silent) { return report ? RaiseLastError() : silent; }

void FileManager::registerUse(std::uint8_t level) { GlobalFileRegistry.NoteUse(*this, level); }
void FileManager::registerOpen() { GlobalFileRegistry.NoteOpen(*this); }
void FileManager::registerClose() { GlobalFileRegistry.NoteClose(*this); }

ErrorLevel FileManager::UseFile(std::uint8_t level) {
  FileInfoEntry& info = SelectThread();
  registerUse(level);
  // There is nothing to do when the file is not lazily opened, because Open already opened it, or
  // when this thread has already used it. Use before any Open is an error.
  if (LAZYOPEN == 0 || info.USED) return LevelSilent;
  if (info.OPENED == 0) return RaiseError(ErrFileNotOpen);
  // Opening must not lose what the caller already put in the record.
  std::int32_t saved = SaveBuffer();
  ErrorLevel result = PhysicalOpen(true);
  // The caller's record is put back whether or not the open worked.
  RestoreBuffer(saved, true);
  return result;
}

// --- Opening and closing

void FileManager::OpenRuntimeFile(int mode) { FILE->open(mode); }

ErrorLevel FileManager::PhysicalOpen(bool report) {
  FileInfoEntry* info = &SelectThread();
  // Records ErrOpenFailed, raising it only when report is set.
  auto fail = [&]() -> ErrorLevel {
    SetError(ErrOpenFailed);
    return reportOr(report, LevelInform);
  };
  // There are two passes at most. Falling back on the access bits, creating the file or rebuilding
  // its keys each lead to one more open, and a second such case ends in fail().
  for (int attempt = 0; attempt < 2; ++attempt) {
    OpenRuntimeFile(OPENMODE);
    if (rt::errorCode() == rt::AccessDenied) {
      // A denied open is retried once at once, after sending LOCKRECOVER as the file's Recover
      // setting.
      FILE->send("Recover=" + std::to_string(LOCKRECOVER));
      OpenRuntimeFile(OPENMODE);
    }
    switch (rt::errorCode()) {
      case rt::NoError:
      case rt::FileAlreadyOpen:
        info = &SelectThread();
        info->USED = 1;
        info->ATEOF = 0;
        info->AUTOINCDONE = 0;
        return LevelSilent;
      case rt::AccessDenied:
        // When the low access bits are already zero, a denied open fails. Otherwise the mask 240
        // clears bits 0 to 3, the fallback is raised whatever report says, and the next pass opens
        // again.
        if ((OPENMODE & AccessBits) == 0) return fail();
        OPENMODE &= 240;
        RaiseError(ErrReadOnlyFallback);
        continue;
      case rt::FileNotFound:
        if (CREATE == 0) return fail();
        FILE->create();
        // After a successful create, the next pass opens the new file.
        if (rt::errorCode() == 0) continue;
        SetError(ErrCreateFailed);
        return reportOr(report, LevelInform);
      case rt::KeyFileInvalid:
        SetError(ErrKeyInvalid);
        // A silent caller gets no key rebuild. When reporting, the error is raised, the keys are
        // built and the open is retried.
        if (!report) return LevelInform;
        RaiseLastError();
        FILE->build();
        if (rt::errorCode() == 0) continue;
        return RaiseError(ErrKeyRepairFailed);
      default:
        return fail();
    }
  }
  return fail();
}

ErrorLevel FileManager::openCounted(bool report) {
  FileInfoEntry& info = SelectThread();
  registerOpen();
  BindFields();
  // Only a file that is not lazily opened opens on its first count here. A failed open returns
  // before counting, so no Close is owed.
  if (LAZYOPEN == 0 && info.OPENED == 0) {
    ErrorLevel result = PhysicalOpen(report);
    if (result != LevelSilent) return result;
  }
  // Each Open or TryOpen adds to this thread's count, and Close must be called as often.
  ++SelectThread().OPENED;
  return LevelSilent;
}

ErrorLevel FileManager::Open() { return openCounted(true); }
ErrorLevel FileManager::TryOpen() { return openCounted(false); }

ErrorLevel FileManager::Close() {
  FileInfoEntry& info = SelectThread();
  registerClose();
  if (info.OPENED == 0) return LevelSilent;
  // The physical close happens when the count reaches 0. Clearing USED makes UseFile open the file
  // again on a later lazy use.
  if (--info.OPENED == 0) {
    FILE->close();
    info.USED = 0;
  }
  return LevelSilent;
}

// The runtime's expression layer reads record fields through the record's
// description, so there is nothing to bind field by field.
void FileManager::BindFields() {}

// --- Reading

ErrorLevel FileManager::TryFetch(FileKey key) {
  if (UseFile(2) != LevelSilent) return LevelFatal;
  FILE->get(key);
  return rt::errorCode() == 0 ? LevelSilent : LevelInform;
}

ErrorLevel FileManager::Fetch(FileKey key) {
  ErrorLevel result = TryFetch(key);
  // Any failed fetch blanks the record, so no earlier record's values are left in the buffer.
  if (result != LevelSilent) BUFFER->clear();
  return result;
}

ErrorLevel FileManager::read(bool forward, bool report) {
  if (UseFile(2) != LevelSilent) return LevelFatal;
  for (;;) {
    // ATEOF is cleared on each read and set only when no record is left in that direction.
    SelectThread().ATEOF = 0;
    if (forward) FILE->next();
    else FILE->previous();
    switch (rt::errorCode()) {
      case rt::NoError:
        return LevelSilent;
      case rt::RecordNotAvailable:
        SelectThread().ATEOF = 1;
        return LevelInform;
      case rt::RecordHeld:
        // A held record is skipped by reading on in the same direction.
        if (SKIPHELDRECORDS) continue;
        SetError(ErrRecordHeld);
        return reportOr(report, LevelInform);
      default:
        SetError(ErrRetrieveFailed);
        // Other read errors count as fatal for a silent caller.
        return reportOr(report, LevelFatal);
    }
  }
}

ErrorLevel FileManager::Next() { return read(true, true); }
ErrorLevel FileManager::TryNext() { return read(true, false); }
ErrorLevel FileManager::Previous() { return read(false, true); }
ErrorLevel FileManager::TryPrevious() { return read(false, false); }

bool FileManager::GetEOF() {
  // A file that cannot be used reports no end of file.
  if (UseFile(2) != LevelSilent) return false;
  return SelectThread().ATEOF != 0;
}

bool FileManager::GetAutoIncDone() { return SelectThread().AUTOINCDONE != 0; }
void FileManager::SetAutoIncDone(bool flag) { SelectThread().AUTOINCDONE = flag ? 1 : 0; }

std::string FileManager::GetPosition() {
  if (UseFile(2) != LevelSilent) return {};
  // The position is taken by the primary key when one was described, else by NoKey.
  FileKey key = PRIMARYKEY ? (*KEYS)[PRIMARYKEY - 1u].KEY : NoKey;
  return cut(FILE->position(key), PositionCapacity);
}

ErrorLevel FileManager::Reget(std::string_view position) {
  if (UseFile(2) != LevelSilent) return LevelFatal;
  FILE->reget(position);
  return rt::errorCode() == 0 ? LevelSilent : LevelInform;
}

// --- New records

ErrorLevel FileManager::PrimeRecord(bool keepBuffer) {
  // An alias primes through its real file.
  if (ALIASEDFILE) return primeAlias(keepBuffer);
  if (!keepBuffer) BUFFER->clear();
  PrimeFields();
  // With keepBuffer the caller's values stay. Auto-numbered files then clear the number components
  // and PrimeAutoInc, which adds the record.
  if (!HASAUTOINC) return LevelSilent;
  SelectThread().AUTOINCDONE = 0;
  ClearAutoIncFields();
  return PrimeAutoInc();
}

void FileManager::ClearAutoIncFields() {
  if (!KEYS) return;
  for (const KeyEntry& key : *KEYS)
    if (key.AUTOINC != 0 && key.AUTOINC <= key.FIELDS.size()) key.FIELDS[key.AUTOINC - 1u].FIELD.clear();
}

void FileManager::PrimeFields() {}

std::string FileManager::keyPrefix(const KeyEntry& key, int upTo) {
  std::string prefix;
  // Joins the first upTo component values, each followed by "|". Components "A" and "7" with upTo
  // 2 give "A|7|".
  for (int i = 0; i < upTo && i < static_cast<int>(key.FIELDS.size()); ++i)
    prefix += key.FIELDS[static_cast<std::size_t>(i)].FIELD.get().toText() + "|";
  return cut(prefix, KeyPrefixCapacity);
}

int FileManager::numberKey(const KeyEntry& key) {
  // Finds the next number for the key's numbered component. It saves the record, positions at the
  // highest number of the group sharing the earlier components, reads that record, and takes its
  // number plus 1 when the record is in the same group, else 1. It then restores the record and
  // sets only the component, returning 0 or the runtime's error code.
  std::int32_t saved = SaveBuffer();
  const int k = key.AUTOINC;
  const KeyComponentEntry& component = key.FIELDS[static_cast<std::size_t>(k - 1)];
  rt::Value number = 1;
  std::string groupWanted;
  if (key.FIELDS.size() == 1) {
    FILE->set(key.KEY);
  } else {
    // The wanted group comes from the caller's record before the numbered component is
    // overwritten.
    groupWanted = keyPrefix(key, k - 1);
    // The highest possible number stands at the group's end in an
    // ascending key and at its start in a descending one; either way the
    // read below (PREVIOUS or NEXT) meets the highest number in use first.
    component.FIELD.clear(1);
    FILE->setFromBuffer(key.KEY);
  }
  if (rt::errorCode() == 0) {
    // The highest number in use comes last in the key's order.
    if (component.ASCEND) FILE->previous();
    else FILE->next();
  }
  const int code = rt::errorCode();
  if (code == 0) {
    // A record from another group means the wanted group is empty. With prefix "A|", finding
    // "B|..." gives 1, while finding "A|" with number 41 gives 42.
    bool sameGroup = key.FIELDS.size() == 1 || keyPrefix(key, k - 1) == groupWanted;
    if (sameGroup) number = component.FIELD.get().toNumber().toInteger() + 1;
  } else if (code != rt::RecordNotAvailable) {
    RestoreBuffer(saved, true);
    return code;
  }
  RestoreBuffer(saved, true);
  // The read above has replaced the record, so it is restored first and only the new number is set
  // on it.
  component.FIELD.set(number);
  return 0;
}

ErrorLevel FileManager::primeAutoInc(bool report) {
  if (UseFile(2) != LevelSilent) return LevelFatal;
  // There is nothing to do without numbered keys, or when this thread has already numbered and
  // added the record.
  if (!HASAUTOINC || SelectThread().AUTOINCDONE) return LevelSilent;
  int failures = 0;
  for (;;) {
    for (const KeyEntry& key : *KEYS) {
      if (key.AUTOINC == 0 || key.AUTOINC > key.FIELDS.size()) continue;
      if (numberKey(key) != 0) {
        SetError(ErrRetrieveFailed);
        return reportOr(report, LevelInform);
      }
    }
    // Every numbered key is numbered before one add. A failed add, such as another station taking
    // the number first, renumbers and tries again.
    FILE->add();
    if (rt::errorCode() == 0) {
      SelectThread().AUTOINCDONE = 1;
      return LevelSilent;
    }
    if (++failures < AutoIncAttempts) continue;
    SetError(ErrAutoIncFailed);
    // After AutoIncAttempts failures a silent caller stops. When the raised error comes back
    // silent, counting restarts for another round.
    if (!report || RaiseLastError() != LevelSilent) return LevelInform;
    failures = 0;
  }
}

ErrorLevel FileManager::PrimeAutoInc() { return primeAutoInc(true); }
ErrorLevel FileManager::TryPrimeAutoInc() { return primeAutoInc(false); }

ErrorLevel FileManager::insert(bool report) {
  int failed = 0;
  // Validation runs first, and the failed field number is not passed on.
  if (ValidateRecord(failed) != LevelSilent) return LevelInform;
  if (UseFile(3) != LevelSilent) return LevelFatal;
  // Without numbering the record is added. A record already added by priming is overwritten with
  // put. Otherwise priming numbers and adds it now.
  if (!HASAUTOINC) {
    FILE->add();
  } else if (SelectThread().AUTOINCDONE) {
    FILE->put();
  } else {
    ClearAutoIncFields();
    ErrorLevel primed = report ? PrimeAutoInc() : TryPrimeAutoInc();
    if (primed != LevelSilent) return LevelInform;
  }
  switch (rt::errorCode()) {
    case rt::NoError:
      // Clearing the flag makes the next prime number a fresh record.
      SelectThread().AUTOINCDONE = 0;
      return LevelSilent;
    case rt::DuplicateKey: {
      if (!report) {
        SetError(ErrDuplicateKey);
        return LevelInform;
      }
      ERRORS->CaptureRuntimeError();
      // With no current record, no record is left out of the test below.
      if (!HASAUTOINC) FILE->getAt("");
      for (const KeyEntry& key : *KEYS) {
        if (FILE->duplicate(key.KEY)) {
          // Only the first key found duplicated is reported, by its description.
          RaiseErrorWithText(ErrDuplicateKey, key.DESCRIPTION);
          break;
        }
      }
      return LevelInform;
    }
    default:
      SetError(ErrInsertFailed);
      return reportOr(report, LevelInform);
  }
}

ErrorLevel FileManager::Insert() { return insert(true); }
ErrorLevel FileManager::TryInsert() { return insert(false); }

ErrorLevel FileManager::update(bool report) {
  int failed = 0;
  // A record that fails validation gives LevelAsk here, where insert gives LevelInform.
  if (ValidateRecord(failed) != LevelSilent) return LevelAsk;
  if (UseFile(3) != LevelSilent) return LevelFatal;
  // The position is taken before put, so Reget can reload this record after a conflict.
  std::string position = GetPosition();
  FILE->put();
  switch (rt::errorCode()) {
    case rt::NoError:
      return LevelSilent;
    case rt::RecordChangedElsewhere:
      SetError(ErrChangedElsewhere);
      if (report) RaiseLastError();
      // Show the other station's version, and test the next PUT against it.
      FILE->watch();
      Reget(position);
      return LevelInform;
    default:
      SetError(ErrUpdateFailed);
      return reportOr(report, LevelInform);
  }
}

ErrorLevel FileManager::Update() { return update(true); }
ErrorLevel FileManager::TryUpdate() { return update(false); }

ErrorLevel FileManager::CancelAutoInc(RelationManager* relationManager) {
  if (UseFile(2) != LevelSilent) return LevelSilent;
  // Only a record that priming numbered and added for this thread is removed.
  if (!HASAUTOINC || !SelectThread().AUTOINCDONE) return LevelSilent;
  ErrorLevel result = LevelSilent;
  if (relationManager) {
    // What was added under the numbered record goes with it.
    result = relationManager->DeleteWithDependants();
  } else {
    FILE->remove();
  }
  // The flag stays set when the delete failed, so the cancel can be tried again.
  if (result == LevelSilent) SelectThread().AUTOINCDONE = 0;
  return result;
}

// --- Validation

ErrorLevel FileManager::ValidateField(int fieldNumber) {
  // A manager without an alias accepts every field here.
  if (!ALIASEDFILE) return LevelSilent;
  FileManager& real = *ALIASEDFILE;
  std::int32_t saved = real.SaveBuffer();
  // The alias's bytes are copied over the real buffer, up to the shorter size, validated there,
  // and the real record is then restored.
  std::memcpy(real.BUFFER->data(), BUFFER->data(), std::min(BUFFER->size(), real.BUFFER->size()));
  ErrorLevel result = real.ValidateField(fieldNumber);
  real.RestoreBuffer(saved, true);
  return result;
}

ErrorLevel FileManager::ValidateFields(int first, int last, int& failedField) {
  if (ALIASEDFILE) {
    FileManager& real = *ALIASEDFILE;
    std::int32_t saved = real.SaveBuffer();
    std::memcpy(real.BUFFER->data(), BUFFER->data(), std::min(BUFFER->size(), real.BUFFER->size()));
    ErrorLevel result = real.ValidateFields(first, last, failedField);
    real.RestoreBuffer(saved, true);
    return result;
  }
  // Fields are checked from first to last and checking stops at the first failure, which sets
  // failedField. On success failedField is left as it was.
  for (int field = first; field <= last; ++field) {
    ErrorLevel result = ValidateField(field);
    if (result != LevelSilent) {
      failedField = field;
      return result;
    }
  }
  return LevelSilent;
}

ErrorLevel FileManager::ValidateRecord(int& failedField) {
  // The whole record is fields 1 to the field count.
  return ValidateFields(1, static_cast<int>(BUFFER->description().fields.size()), failedField);
}

// --- Saved copies of the record and of the file state

std::int32_t FileManager::SaveBuffer() {
  // Ids follow the last entry's id, so once the last entry is released its id can be given out
  // again.
  std::int32_t id = BUFFERS->empty() ? 1 : BUFFERS->back().ID + 1;
  auto bytes = BUFFER->bytes();
  BUFFERS->push_back({id, NewString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))});
  return id;
}

void FileManager::RestoreBuffer(std::int32_t& id, bool restore) { RestoreBuffer(*this, id, restore); }

void FileManager::RestoreBuffer(FileManager& source, std::int32_t& id, bool restore) {
  // An id of 0 is ignored, so releasing twice does nothing.
  if (id == 0) return;
  auto& list = *source.BUFFERS;
  auto it = std::find_if(list.begin(), list.end(), [&](const SavedBufferEntry& e) { return e.ID == id; });
  if (it != list.end()) {
    if (restore) {
      auto bytes = BUFFER->bytes();
      // The buffer is blanked with spaces before the copy, so a shorter saved copy leaves a blank
      // tail.
      std::memset(bytes.data(), ' ', bytes.size());
      std::memcpy(bytes.data(), it->BUFFER.data(), std::min(bytes.size(), it->BUFFER.size()));
    }
    list.erase(it);
  }
  // The entry goes whether or not it was restored, and the caller's id is zeroed.
  id = 0;
}

bool FileManager::EqualBuffer(std::int32_t id) {
  if (UseFile(2) != LevelSilent) return false;
  auto it = std::find_if(BUFFERS->begin(), BUFFERS->end(), [&](const SavedBufferEntry& e) { return e.ID == id; });
  // An unknown id compares unequal. A found entry stays saved.
  if (it == BUFFERS->end()) return false;
  auto bytes = BUFFER->bytes();
  std::string padded = it->BUFFER;
  // The saved copy is padded with spaces to the buffer's length, as RestoreBuffer fills it.
  padded.resize(bytes.size(), ' ');
  return std::memcmp(bytes.data(), padded.data(), bytes.size()) == 0;
}

std::uint16_t FileManager::SaveFile() {
  SavedFileEntry entry;
  entry.ID = SAVED->empty() ? 1 : static_cast<std::uint16_t>(SAVED->back().ID + 1);
  // The record copy travels with the state and is released by RestoreFile.
  entry.BUFFER = static_cast<std::uint16_t>(SaveBuffer());
  // The file layer does not say which key a sequence runs in; the position
  // by the primary key finds the record again in any order.
  entry.KEY = 0;
  entry.POS = cut(FILE->position(), PositionCapacity);
  entry.WHELD = FILE->held() ? 1 : 0;
  entry.WWATCH = FILE->watched() ? 1 : 0;
  entry.AUTOINCDONE = SelectThread().AUTOINCDONE;
  SAVED->push_back(std::move(entry));
  return SAVED->back().ID;
}

void FileManager::RestoreFile(std::uint16_t& id, bool restore) { RestoreFile(*this, id, restore); }

void FileManager::RestoreFile(FileManager& source, std::uint16_t& id, bool restore) {
  // The result of UseFile is not checked. An unknown id only zeroes the caller's id.
  UseFile(2);
  auto& list = *source.SAVED;
  auto it = std::find_if(list.begin(), list.end(), [&](const SavedFileEntry& e) { return e.ID == id; });
  if (it == list.end()) {
    id = 0;
    return;
  }
  SavedFileEntry entry = *it;
  list.erase(it);
  if (restore) {
    // KEY is a 1-based KEYS position; SaveFile always stores 0, so this uses NoKey.
    FileKey key = entry.KEY ? (*KEYS)[entry.KEY - 1u].KEY : NoKey;
    FILE->reset(key, entry.POS);
    const int resetCode = rt::errorCode();
    if (entry.WHELD) FILE->hold();
    if (entry.WWATCH) FILE->watch();
    // Held and watched states are applied again, and the record is read at the position only when
    // the reset worked.
    if (resetCode == 0) FILE->next();
  }
  std::int32_t buffer = entry.BUFFER;
  // The saved bytes overwrite what the read brought in.
  RestoreBuffer(source, buffer, restore);
  if (restore) SelectThread().AUTOINCDONE = entry.AUTOINCDONE;
  id = 0;
}

// --- Key descriptions

KeyEntry* FileManager::FindKey(FileKey key) {
  if (!KEYS) return nullptr;
  // Finds a key by its runtime key number, not its position in KEYS.
  for (KeyEntry& entry : *KEYS)
    if (entry.KEY == key) return &entry;
  return nullptr;
}

int FileManager::GetComponents(FileKey key) {
  KeyEntry* entry = FindKey(key);
  return entry ? static_cast<int>(entry->FIELDS.size()) : 0;
}

rt::AnyRef FileManager::GetField(FileKey key, int n) {
  KeyEntry* entry = FindKey(key);
  if (!entry || n < 1 || n > static_cast<int>(entry->FIELDS.size())) return {};
  return entry->FIELDS[static_cast<std::size_t>(n - 1)].FIELD;
}

std::string FileManager::GetFieldName(FileKey key, int n) {
  KeyEntry* entry = FindKey(key);
  if (!entry || n < 1 || n > static_cast<int>(entry->FIELDS.size())) return {};
  return entry->FIELDS[static_cast<std::size_t>(n - 1)].FIELDNAME;
}

std::string FileManager::KeyOrderText(FileKey key, int firstComponent) {
  KeyEntry* entry = FindKey(key);
  if (!entry) return {};
  std::string text;
  // A firstComponent below 1 counts as 1, and descending components get a "-". NAME ascending and
  // DATE descending give "NAME,-DATE", or "-DATE" from component 2.
  for (std::size_t i = static_cast<std::size_t>(std::max(firstComponent, 1)) - 1; i < entry->FIELDS.size(); ++i) {
    if (!text.empty()) text += ",";
    text += (entry->FIELDS[i].ASCEND ? "" : "-") + entry->FIELDS[i].FIELDNAME;
  }
  return text;
}

void FileManager::ClearKey(FileKey key, int first, int last, bool high) {
  KeyEntry* entry = FindKey(key);
  if (!entry) return;
  const int count = static_cast<int>(entry->FIELDS.size());
  // The range is clipped to the key's components 1 to count.
  for (int n = std::max(first, 1); n <= last && n <= count; ++n) {
    const KeyComponentEntry& c = entry->FIELDS[static_cast<std::size_t>(n - 1)];
    // The end of the key's order that was asked for. A number at the low
    // end takes its type's lowest value, so that no record (a negative
    // number) sorts before it; a text takes its blank, which sorts first.
    const bool toHighest = high == (c.ASCEND != 0);
    if (toHighest) c.FIELD.clear(1);
    else c.FIELD.clear(rt::isTextType(c.FIELD.type()) ? 0 : -1);
  }
}

// --- Aliases

ErrorLevel FileManager::primeAlias(bool keepBuffer) {
  // Opens the real file, saves its state and, with keepBuffer, gives it the alias's record before
  // priming it there. On success the real file's new state is restored into this alias, so this
  // manager's file stands on the primed record and its buffer holds those bytes. The real file's
  // earlier state is then restored and the file closed.
  FileManager& real = *ALIASEDFILE;
  real.Open();
  std::uint16_t realState = real.SaveFile();
  if (keepBuffer)
    std::memcpy(real.BUFFER->data(), BUFFER->data(), std::min(BUFFER->size(), real.BUFFER->size()));
  ErrorLevel result = real.PrimeRecord(keepBuffer);
  if (result == LevelSilent) {
    // Stand this alias on the record just primed in the real file.
    std::uint16_t primed = real.SaveFile();
    RestoreFile(real, primed, true);
  }
  real.RestoreFile(realState, true);
  real.Close();
  return result;
}
