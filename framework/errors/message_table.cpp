/*
 * Holds the built-in messages as readable constants and packs them into the byte block that
 * BuiltInMessageTable hands out, while compiling. packedSize and pack walk the same entries with
 * the same field widths, so the array is filled exactly. Changing one layout without the other
 * would either make the build fail or leave unused zero bytes at the array's end.
 */
#include "framework/errors/message_table.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "framework/errors/error_constants.h"

namespace {

// One message as written in source. It is read only by packedSize and pack and never leaves this
// file in this form.
struct MessageSource {
  MessageId id;
  // Packed into one byte, so only its low eight bits are kept.
  ErrorLevel level;
  // The title and the text are each prefixed by a one-byte length, so neither may exceed 255
  // characters. Placeholders such as %File and %ErrorText are stored as written, and nothing here
  // replaces them.
  std::string_view title;
  std::string_view text;
};

// In load order: a later entry with the same identifier would override an
// earlier one, so the order is part of the table.
constexpr MessageSource Messages[] = {
    {ErrKeyInvalid, LevelInform, "Invalid Key",
     "%File key file is invalid. Key must be rebuilt."},
    {ErrKeyRepairFailed, LevelFatal, "Key was not built",
     "Error: (%ErrorText) repairing key for %File."},
    {ErrCreateFailed, LevelFatal, "File Creation Error",
     "Error: (%ErrorText) creating %File."},
    {ErrProcedureUndefined, LevelInform, "Procedure not defined",
     "The Procedure %Message has not been defined."},
    {ErrTooHigh, LevelInform, "Range Error",
     "The value of %Field must be lower than %Message."},
    {ErrTooLow, LevelInform, "Range Error",
     "The value of %Field must be higher than %Message."},
    {ErrNotInRange, LevelInform, "Range Error",
     "The value of %Field must be between %Message."},
    {ErrNotInFile, LevelInform, "Field contents error",
     "The value of %Field must be found in the %Message file."},
    {ErrUpdateRestricted, LevelInform, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from change and have been reset to original values."},
    {ErrDeleteRestricted, LevelInform, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these references exist."},
    {ErrInsertFailed, LevelInform, "Record Insert Error",
     "An error was experienced during the creation of a record. Error: %ErrorText."},
    {ErrChangedElsewhere, LevelInform, "Record Was Not Updated",
     "This record was changed by another station."},
    {ErrChangedElsewhereShown, LevelInform, "Record Was Not Updated",
     "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or Ctrl+' to recall your changes."},
    {ErrUpdateRetry, LevelAsk, "Record Update Error",
     "An error was experienced changing this record. Do you want to try to save again?"},
    {ErrDeleteRetry, LevelAsk, "Record Delete Error",
     "An error was experienced deleting this record. Do you want to try to delete it again?"},
    {ErrInsertNotAllowed, LevelInform, "Invalid Request",
     "This form cannot be used to insert a record"},
    {ErrUpdateNotAllowed, LevelInform, "Invalid Request",
     "This form cannot be used to update a record"},
    {ErrDeleteNotAllowed, LevelInform, "Invalid Request",
     "This form cannot be used to delete a record"},
    {ErrConfirmCancel, LevelAsk, "Changes will be lost!",
     "Are you sure you want to cancel?"},
    {ErrDuplicateKey, LevelInform, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message"},
    {ErrAutoIncFailed, LevelAsk, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?"},
    {ErrLoadFailed, LevelInform, "File Load Error",
     "%File File Load Error.  Error: %ErrorText."},
    {ErrBeginningOfFile, LevelAsk, "Beginning of File Error",
     "The beginning of the file was encountered. Do you want to start again from the end of the file?"},
    {ErrEndOfFile, LevelAsk, "End of File Error",
     "The end of the file was encountered. Do you want to start again from the beginning?"},
    {ErrOpenFailed, LevelFatal, "File Access Error",
     "File (%File) could not be opened.  Error: %ErrorText."},
    {ErrUpdateFailed, LevelInform, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file."},
    {ErrDeleteFailed, LevelInform, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file."},
    {ErrConfirmDelete, LevelAsk, "Confirm Delete",
     "Are you sure you want to delete the highlighted record?"},
    {ErrSaveChanges, LevelAsk, "Save Record",
     "Do you want to save the changes to this record?"},
    {ErrTransactionFailed, LevelInform, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File."},
    {ErrRetrieveFailed, LevelInform, "Record Retrieval Error",
     "Error: (%ErrorText) attempting to access a record from the %File file.  Returning to previous window."},
    {ErrViewOpenFailed, LevelInform, "View Open Error",
     "Error: (%ErrorText) attempting to open the current VIEW. Filter and Range Limits ignored."},
    {ErrAddAnother, LevelAsk, "Record Added",
     "This record has been added to the file. Do you want to add another record?"},
    {ErrRecordHeld, LevelInform, "Record not read",
     "A record held by another station was encountered reading from the %File file."},
    {ErrAddNewPrompt, LevelInform, "Add New Record?",
     "Record match not found, do you wish to add a new one?"},
    {ErrNotInList, LevelInform, "Value Error",
     "The value of %Field must be in the list : %Message."},
    {ErrNoRecords, LevelInform, "No Records",
     "There are no records available to process."},
    {ErrReadOnlyFallback, LevelInform, "Access Denied",
     "Could not get write access to %File so trying read-only."},
    {ErrFileNotOpen, LevelInternal, "File Usage Error",
     "Attempt to use file (%File) before it was opened"},
    {ErrQbeColumnUnsupported, LevelInform, "Unsupported QBE Column",
     "The saved QBE column, %Field is not supported. It will be dropped from the query."},
    {ErrQbeTooLong, LevelInform, "QBE Too Long",
     "The query is too long to be applied. Shorten or remove some of its values."},
};

// Counts the bytes pack writes: two for the entry count, then for each entry two for the
// identifier, one for the level, a length byte plus the title, and a length byte plus the text.
// For example, the first entry has an 11-character title and a 47-character text, so it takes
// 2+1+1+11+1+47 = 63 bytes.
constexpr std::size_t packedSize() {
  std::size_t size = 2;
  for (const auto& message : Messages) size += 2 + 1 + 1 + message.title.size() + 1 + message.text.size();
  return size;
}

// Runs during compilation because Packed is constexpr, so every write below happens in a constant
// evaluation.
constexpr std::array<unsigned char, packedSize()> pack() {
  std::array<unsigned char, packedSize()> packed{};
  std::size_t at = 0;
  // Keeps only the low eight bits of whatever value it is given.
  auto putByte = [&](std::size_t value) { packed[at++] = static_cast<unsigned char>(value & 0xFF); };
  // Writes the low byte first, so an identifier of 300 becomes the bytes 44 and 1.
  auto putWord = [&](std::size_t value) {
    putByte(value);
    putByte(value >> 8);
  };
  auto putCounted = [&](std::string_view text) {
    // A throw reached during constant evaluation is not allowed. A title or text over 255
    // characters therefore stops the build instead of writing a length byte that wraps.
    if (text.size() > 255) throw "a title or text of the message table is longer than 255 characters";
    putByte(text.size());
    for (char c : text) putByte(static_cast<unsigned char>(c));
  };
  // The count comes first so that a reader knows how many entries follow; like each identifier, it
  // takes two bytes.
  putWord(std::size(Messages));
  for (const auto& message : Messages) {
    putWord(message.id);
    // One byte, read back as the entry's level, which decides how the message is shown.
    putByte(message.level);
    putCounted(message.title);
    putCounted(message.text);
  }
  // Every byte has been written by now, because the array was sized by the same walk over the same
  // entries.
  return packed;
}

// Built once while compiling and kept in static storage, so the span returned below stays valid
// for the whole program.
constexpr auto Packed = pack();

}  // namespace

std::span<const unsigned char> BuiltInMessageTable() { return Packed; }
