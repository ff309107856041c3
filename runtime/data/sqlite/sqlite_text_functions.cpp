/*
 * Replaces SQLite's one-argument upper and lower on a connection with functions that map case
 * through the runtime's upperText and lowerText.
 */
#include "runtime/data/sqlite/sqlite_text_functions.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "runtime/core/text.h"

namespace rt {
namespace {

template <bool Upper>
void mapCase(sqlite3_context* context, int /*argc*/, sqlite3_value** argv) {
  // As SQLite's own: null stays null, a number is mapped as its text.
  const unsigned char* text = sqlite3_value_text(argv[0]);
  if (!text) {
    sqlite3_result_null(context);
    return;
  }
  // The byte count is taken after sqlite3_value_text, so it measures the UTF-8 text that call
  // produced.
  const std::string_view in(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
  const std::string out = Upper ? upperText(in) : lowerText(in);
  // SQLITE_TRANSIENT makes SQLite copy the text, because out is destroyed on return.
  sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

bool registerTextFunctions(sqlite3* db) {
  // With DETERMINISTIC and INNOCUOUS set, SQLite also lets the functions appear in index
  // expressions and in the schema.
  constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  return sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, mapCase<true>, nullptr, nullptr, nullptr) ==
             SQLITE_OK &&
         sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, mapCase<false>, nullptr, nullptr, nullptr) ==
             SQLITE_OK;
}

}  // namespace rt
