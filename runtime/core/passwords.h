#pragma once
// Keeps passwords out of every text the program shows or writes. A database
// library may quote back what it was given (a malformed URL's token, a host
// name that took in half of a password), so the runtime error is cleaned as
// it is set (runtime_error.h): no message, log line or file built from it
// can carry a password.
#include <string>
#include <string_view>

namespace rt {

// A password to hide from now on, wherever it turns up: the connections
// name theirs before they connect.
void rememberPassword(std::string_view password);

// The text with passwords replaced by "***": every remembered password (and
// every run of four or more of its characters, since a library may split
// it where it sees a separator), every value after "password=" or "pwd="
// (any case, blanks around the "=" allowed; a braced value whole), and the
// password in a URL's user information ("scheme://user:***@host").
std::string withoutPasswords(std::string_view text);

}  // namespace rt
