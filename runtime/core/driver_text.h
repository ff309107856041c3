#pragma once
// Makes a database client's text fit a message box: its tabs, line breaks
// and runs of blanks become one blank, it is trimmed, and empty parentheses
// that stand alone ("text ()") are dropped, while a function's "f()" stays.
// The runtime error tidies every driver text once, after hiding passwords
// (runtime_error.h); the system's own message texts are never touched.
#include <string>
#include <string_view>

namespace rt {

std::string tidiedDriverText(std::string_view text);

}  // namespace rt
