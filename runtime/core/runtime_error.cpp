/*
 * Keeps one RuntimeError per thread in a thread_local. The accessors read it, setError replaces
 * all four parts at once, and clearError resets them. Texts are stripped of passwords and tidied
 * before being stored, so every reader sees them cleaned. Codes without text get their standard
 * text.
 */
#include "runtime/core/runtime_error.h"

#include "runtime/core/driver_text.h"
#include "runtime/core/passwords.h"

namespace rt {
namespace {
// thread_local gives each thread its own error, so an operation on one thread never overwrites
// another thread's result.
thread_local RuntimeError current;
}

const RuntimeError& lastError() { return current; }
int errorCode() { return current.code; }
const std::string& errorText() { return current.text; }
const std::string& fileErrorCode() { return current.fileCode; }
const std::string& fileErrorText() { return current.fileText; }

void setError(int code, std::string text, std::string fileCode, std::string fileText) {
  current.code = code;
  // The drivers' texts are cleaned and tidied here, once for every driver,
  // before any message can be made of them.
  current.text = text.empty() ? standardErrorText(code) : tidiedDriverText(withoutPasswords(text));
  // The file code is tidied but not searched for passwords.
  current.fileCode = tidiedDriverText(fileCode);
  current.fileText = tidiedDriverText(withoutPasswords(fileText));
}

// Returns to code 0 with all texts empty.
void clearError() { current = RuntimeError{}; }

std::string standardErrorText(int code) {
  switch (code) {
    case NoError: return {};
    case FileNotFound: return "File Not Found";
    case AccessDenied: return "Access Denied";
    // 30 is the queue's EntryNotFound code.
    case 30: return "Entry Not Found";
    case RecordNotAvailable: return "Record Not Available";
    case RecordNotFound: return "Record Not Found";
    case FileNotOpen: return "File Not Open";
    case DuplicateKey: return "Creates Duplicate Key";
    case RecordHeld: return "Record Is Already Held";
    case KeyFileInvalid: return "Invalid Key File";
    case FileAlreadyOpen: return "File Already Open";
    case NotSupported: return "Function Not Supported";
    case RecordChangedElsewhere: return "Record Changed By Another Station";
    case FileDriverError: return "File System Error";
    // Codes without a text read as, for example, "Error 7".
    default: return "Error " + std::to_string(code);
  }
}

}  // namespace rt
