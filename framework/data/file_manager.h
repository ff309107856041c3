#pragma once
// The framework's object for one table: opening with use counts per thread
// and deferred opening, reading by key and in sequence, priming new records
// (auto-numbering by adding the record early), inserting, updating with
// detection of other stations' changes, saved copies of the record and of
// the whole file state, key descriptions for views, and errors recorded at
// the failing call and raised later through the error manager.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/errors/error_constants.h"
#include "runtime/core/any_ref.h"
#include "runtime/core/record.h"
#include "runtime/data/file.h"

class ErrorManager;
class RelationManager;

// A key of the runtime file: its number in the file's key list, from 0.
using FileKey = int;
inline constexpr FileKey NoKey = -1;

// This thread's state of the file.
struct FileInfoEntry {
  std::int32_t ID = 0;
  std::uint8_t USED = 0;
  std::uint16_t OPENED = 0;
  std::uint8_t ATEOF = 0;
  std::uint8_t AUTOINCDONE = 0;
  std::uint8_t LASTERROR = 0;
};

struct KeyComponentEntry {
  rt::AnyRef FIELD;
  std::string FIELDNAME;  // as filter and order texts name it; "UPPER(...)" on case-insensitive text keys
  std::uint8_t ASCEND = 1;
};

struct KeyEntry {
  FileKey KEY = NoKey;
  std::string DESCRIPTION;  // 80 characters at most
  std::vector<KeyComponentEntry> FIELDS;
  std::uint8_t AUTOINC = 0;  // number of the auto-numbered component, 0 = none
  std::uint8_t DUPS = 0;
  std::uint8_t NOCASE = 0;
};

struct SavedBufferEntry {
  std::int32_t ID = 0;
  std::string BUFFER;  // stored without trailing spaces
};

struct SavedFileEntry {
  std::uint16_t BUFFER = 0;
  std::uint16_t ID = 0;
  std::uint8_t WHELD = 0;
  std::uint8_t WWATCH = 0;
  std::uint8_t AUTOINCDONE = 0;
  std::string POS;
  std::uint8_t KEY = 0;  // 1-based key the position belongs to; 0 = record order
};

class FileManager {
 public:
  static constexpr std::size_t DescriptionCapacity = 80;
  static constexpr std::size_t PositionCapacity = 512;
  static constexpr std::uint8_t DefaultOpenMode = 66;  // read and write, deny none

  FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;
  virtual ~FileManager() = default;

  // Override points, in slot order.
  virtual void BindFields();
  virtual ErrorLevel CancelAutoInc(RelationManager* relationManager);
  virtual ErrorLevel Close();
  virtual bool EqualBuffer(std::int32_t id);
  virtual ErrorLevel Fetch(FileKey key);
  virtual ErrorLevel Insert();
  virtual ErrorLevel Next();
  virtual ErrorLevel Open();
  virtual ErrorLevel Previous();
  virtual ErrorLevel PrimeAutoInc();
  virtual void PrimeFields();
  virtual ErrorLevel PrimeRecord(bool keepBuffer = false);
  virtual ErrorLevel RaiseError(MessageId id);
  virtual ErrorLevel RaiseLastError();
  virtual ErrorLevel RaiseErrorWithText(MessageId id, std::string_view text);
  virtual ErrorLevel TryFetch(FileKey key);
  virtual ErrorLevel TryInsert();
  virtual ErrorLevel TryNext();
  virtual ErrorLevel TryOpen();
  virtual ErrorLevel TryPrevious();
  virtual ErrorLevel TryPrimeAutoInc();
  virtual ErrorLevel TryUpdate();
  virtual ErrorLevel Update();
  virtual ErrorLevel ValidateField(int fieldNumber);
  virtual ErrorLevel ValidateFields(int first, int last, int& failedField);
  virtual ErrorLevel ValidateRecord(int& failedField);

  void Init(rt::File& file, ErrorManager& errorManager);
  void AddKey(FileKey key, std::string_view description, std::uint8_t autoIncComponent = 0);
  void Kill();

  // Clears the numbered component of every auto-numbered key. A record is
  // numbered afresh after it: a number left in the buffer by an earlier
  // record is never sent with ADD, so a column the database numbers always
  // takes the database's next number.
  void ClearAutoIncFields();

  // 2 = use for reading, 3 = use for update.
  ErrorLevel UseFile(std::uint8_t level = 2);
  FileInfoEntry& SelectThread();
  ErrorLevel PhysicalOpen(bool report);
  void SetError(MessageId id);

  std::int32_t SaveBuffer();
  void RestoreBuffer(std::int32_t& id, bool restore);
  std::uint16_t SaveFile();
  void RestoreFile(std::uint16_t& id, bool restore);
  // Take a state saved by another manager (aliases of one file).
  void RestoreBuffer(FileManager& source, std::int32_t& id, bool restore);
  void RestoreFile(FileManager& source, std::uint16_t& id, bool restore);

  std::string GetPosition();
  ErrorLevel Reget(std::string_view position);
  std::string GetName() const;
  bool GetEOF();
  bool GetAutoIncDone();
  void SetAutoIncDone(bool flag);

  // Key descriptions, for relations and views.
  KeyEntry* FindKey(FileKey key);
  int GetComponents(FileKey key);
  rt::AnyRef GetField(FileKey key, int n);
  std::string GetFieldName(FileKey key, int n);
  std::string KeyOrderText(FileKey key, int firstComponent = 1);
  void ClearKey(FileKey key, int first = 1, int last = 255, bool high = false);
  // The runtime key with this label (e.g. "CHI:FK_CHILD_PARENT"), or NoKey.
  FileKey KeyByLabel(std::string_view label) const;

  static std::string NewString(std::string_view text);

  FileManager* ALIASEDFILE = nullptr;
  rt::Record* BUFFER = nullptr;
  std::unique_ptr<std::vector<SavedBufferEntry>> BUFFERS;
  std::uint8_t CREATE = 1;
  ErrorManager* ERRORS = nullptr;
  rt::File* FILE = nullptr;
  const std::string* FILENAME = nullptr;
  std::string FILENAMEVALUE;
  std::uint8_t HASAUTOINC = 0;
  // Per thread number; a map, so that an entry stays where it is while
  // another thread adds its own.
  std::unique_ptr<std::map<std::int32_t, FileInfoEntry>> INFO;
  std::unique_ptr<std::vector<KeyEntry>> KEYS;
  std::uint8_t LAZYOPEN = 1;
  std::int16_t LOCKRECOVER = 10;
  std::uint8_t OPENMODE = DefaultOpenMode;
  std::uint8_t PRIMARYKEY = 0;
  std::unique_ptr<std::vector<SavedFileEntry>> SAVED;
  std::uint8_t SKIPHELDRECORDS = 0;

 protected:
  // The runtime's OPEN, on its own so that a test can stand for a driver
  // that refuses access or reports a damaged key file.
  virtual void OpenRuntimeFile(int mode);

 private:
  ErrorLevel openCounted(bool report);
  ErrorLevel read(bool forward, bool report);
  ErrorLevel insert(bool report);
  ErrorLevel update(bool report);
  ErrorLevel primeAutoInc(bool report);
  // Computes and stores the next number of one auto-numbered key; 0, or
  // the runtime's error code of the failed read.
  int numberKey(const KeyEntry& key);
  std::string keyPrefix(const KeyEntry& key, int upTo);
  ErrorLevel reportOr(bool report, ErrorLevel silent);
  void registerUse(std::uint8_t level);
  void registerOpen();
  void registerClose();
  FileManager& aliasTarget() { return ALIASEDFILE ? *ALIASEDFILE : *this; }
  ErrorLevel primeAlias(bool keepBuffer);
};
