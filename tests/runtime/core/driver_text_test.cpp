// A database client's text is tidied for a message box, and the runtime
// error tidies every driver text it is given, after hiding passwords.
#include "runtime/core/driver_text.h"

#include <gtest/gtest.h>

#include "runtime/core/passwords.h"
#include "runtime/core/runtime_error.h"

namespace rt {
namespace {

TEST(DriverText, FoldsBlanksAndDropsEmptyParentheses) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"ERROR:\tduplicate key value\nDETAIL:  Key (\"SysId\")=(3) already exists.\n",
       "ERROR: duplicate key value DETAIL: Key (\"SysId\")=(3) already exists."},
      {"connection refused ()", "connection refused"},
      {"no such table: x ())", "no such table: x)"},
      {"(()) nothing", "() nothing"},
      {"function upper() does not exist", "function upper() does not exist"},
      {"\r\n  \t", ""},
      {"Straße\tДа 😀", "Straße Да 😀"},
  };
  for (const Case& c : cases) EXPECT_EQ(tidiedDriverText(c.text), c.expected) << c.text;
}

TEST(DriverText, TheRuntimeErrorTidiesAfterHidingPasswords) {
  rememberPassword("Tidy-Secret-77");
  setError(FileDriverError, "Tidy-Secret-77\tfailed", "08001\n", "password=abc\n()  host\tdown");
  EXPECT_EQ(errorText(), "*** failed");
  EXPECT_EQ(fileErrorCode(), "08001");
  EXPECT_EQ(fileErrorText(), "password=*** host down");
  clearError();
}

}  // namespace
}  // namespace rt
