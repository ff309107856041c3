/*
 * Raise picks a handler by the level stored in a message's table entry, found by its identifier;
 * the title and text with placeholders come from that table.
 */
#pragma once
// Severity levels and message identifiers shared by the whole framework. A
// level is both how a message is shown and what raising it returns, which is
// why most framework operations return these same values (0 done, 4
// declined, 5 not done, 3 unusable).

using ErrorLevel = unsigned char;

// Raised at this level, nothing is shown.
inline constexpr ErrorLevel LevelSilent = 0;
// Ask and Cancel both show a Yes/No question; Yes returns LevelSilent, No returns LevelCancel.
inline constexpr ErrorLevel LevelAsk = 1;
// Like any level not listed here, handled as fatal.
inline constexpr ErrorLevel LevelInternal = 2;
// Shows the text with an end-of-application note, then halts, writing title and text to the error
// stream.
inline constexpr ErrorLevel LevelFatal = 3;
inline constexpr ErrorLevel LevelCancel = 4;
// Shown with only an OK button; the raise then returns 5.
inline constexpr ErrorLevel LevelInform = 5;

using MessageId = unsigned short;

inline constexpr MessageId ErrRetrieveFailed = 1;
inline constexpr MessageId ErrReadOnlyFallback = 2;
inline constexpr MessageId ErrAddAnother = 3;
inline constexpr MessageId ErrInsertFailed = 4;
inline constexpr MessageId ErrAddNewPrompt = 5;
inline constexpr MessageId ErrChangedElsewhere = 6;
inline constexpr MessageId ErrChangedElsewhereShown = 7;
inline constexpr MessageId ErrConfirmCancel = 8;
inline constexpr MessageId ErrConfirmDelete = 9;
inline constexpr MessageId ErrCreateFailed = 10;
inline constexpr MessageId ErrDeleteFailed = 11;
inline constexpr MessageId ErrDeleteNotAllowed = 12;
inline constexpr MessageId ErrDuplicateKey = 13;
inline constexpr MessageId ErrNotInFile = 14;
inline constexpr MessageId ErrNotInList = 15;
inline constexpr MessageId ErrNotInRange = 16;
inline constexpr MessageId ErrTooHigh = 17;
inline constexpr MessageId ErrTooLow = 18;
inline constexpr MessageId ErrLoadFailed = 19;
inline constexpr MessageId ErrInsertNotAllowed = 20;
inline constexpr MessageId ErrTransactionFailed = 21;
inline constexpr MessageId ErrNoRecords = 22;
inline constexpr MessageId ErrOpenFailed = 23;
inline constexpr MessageId ErrProcedureUndefined = 24;
inline constexpr MessageId ErrUpdateFailed = 25;
inline constexpr MessageId ErrKeyRepairFailed = 26;
inline constexpr MessageId ErrKeyInvalid = 27;
inline constexpr MessageId ErrRecordHeld = 28;
inline constexpr MessageId ErrDeleteRestricted = 30;
inline constexpr MessageId ErrUpdateRestricted = 31;
inline constexpr MessageId ErrAutoIncFailed = 32;
inline constexpr MessageId ErrDeleteRetry = 33;
inline constexpr MessageId ErrUpdateRetry = 34;
inline constexpr MessageId ErrSaveChanges = 35;
inline constexpr MessageId ErrBeginningOfFile = 36;
inline constexpr MessageId ErrEndOfFile = 37;
inline constexpr MessageId ErrUpdateNotAllowed = 38;
inline constexpr MessageId ErrFileNotOpen = 39;
// ViewManager raises this on any runtime error after opening, positioning, filtering or ordering a
// view.
inline constexpr MessageId ErrViewOpenFailed = 40;
inline constexpr MessageId ErrQbeColumnUnsupported = 41;
inline constexpr MessageId ErrQbeTooLong = 42;
