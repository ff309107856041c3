// Passwords are hidden from every text a driver hands back: the ones the
// program was given, values after a password keyword, and a URL's password.
#include "runtime/core/passwords.h"

#include <gtest/gtest.h>

namespace rt {
namespace {

TEST(Passwords, AreHiddenFromTheTextsADriverHandsBack) {
  rememberPassword("Rw@Secret-4821");
  rememberPassword("Secr%ZZet-4821");
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // A library that splits a password where it sees a separator shows a piece of it.
      {"could not translate host name \"Secret-4821@127.0.0.1\" to address",
       "could not translate host name \"***@127.0.0.1\" to address"},
      {"invalid percent-encoded token: \"Secr%ZZet-4821\"", "invalid percent-encoded token: \"***\""},
      // Runs of fewer than four of its characters say nothing about it.
      {"Secure Server 4", "Secure Server 4"},
      // Connection strings and URLs, whoever's password they carry.
      {"Driver=FreeTDS;UID=sa;PWD=other-pw;Database=x", "Driver=FreeTDS;UID=sa;PWD=***;Database=x"},
      {"DSN=MSSQL;pwd = {a;b};UID=sa", "DSN=MSSQL;pwd = ***;UID=sa"},
      {"Servername=db;Password=hunter22", "Servername=db;Password=***"},
      {"host=db password='two words' user=me", "host=db password=*** user=me"},
      {"postgresql://me:hunter22@db1:5432/office?sslmode=disable",
       "postgresql://me:***@db1:5432/office?sslmode=disable"},
      {"postgresql://db1/office?user=me&password=hunter22&x=1", "postgresql://db1/office?user=me&password=***&x=1"},
      // What is no password stays as it is.
      {"postgresql://me@db1/office", "postgresql://me@db1/office"},
      {"a keyword without a value: password = ;", "a keyword without a value: password = ;"},
      {"oldpwd=abc mypassword=def", "oldpwd=abc mypassword=def"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withoutPasswords(c.text), c.expected);
  }
}

}  // namespace
}  // namespace rt
