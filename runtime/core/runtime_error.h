#pragma once
// The error left by the last runtime operation on the calling thread: the
// runtime's own code and text, and, when the code is 90, the file driver's
// code and text. Every table, view and queue operation sets it (0 after
// success); callers read it at once.
#include <string>

namespace rt {

// Codes the framework distinguishes.
enum ErrorCode : int {
  NoError = 0,
  FileNotFound = 2,
  AccessDenied = 5,
  RecordNotAvailable = 33,      // end of file, empty file, nothing to read
  RecordNotFound = 35,          // no record with these key values or this position
  FileNotOpen = 37,
  DuplicateKey = 40,
  RecordHeld = 43,              // held by another station
  KeyFileInvalid = 46,
  FileAlreadyOpen = 52,
  NotSupported = 80,            // also: a filter or order text that does not parse
  RecordChangedElsewhere = 89,  // since it was watched
  FileDriverError = 90,         // the driver's own code and text carry the detail
};

struct RuntimeError {
  int code = 0;
  std::string text;
  std::string fileCode;  // the driver's own code, as text
  std::string fileText;  // the driver's own text
};

// The calling thread's last error.
const RuntimeError& lastError();
int errorCode();
const std::string& errorText();
const std::string& fileErrorCode();
const std::string& fileErrorText();

// Set by runtime operations. An empty text takes the standard text of the
// code. Passwords in the texts are hidden (passwords.h) and the texts are
// tidied for a message box (driver_text.h).
void setError(int code, std::string text = {}, std::string fileCode = {}, std::string fileText = {});
void clearError();

// The standard text of a runtime code ("No Records Found" for 33, ...).
std::string standardErrorText(int code);

}  // namespace rt
