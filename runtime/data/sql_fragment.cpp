/*
 * Joins SQL text and bound values while keeping the markers and the values in the same order, then
 * replaces each marker with the dialect's placeholder.
 */
#include "runtime/data/sql_fragment.h"

#include "runtime/data/connection.h"

namespace rt {

SqlFragment SqlFragment::parameter(SqlValue value) {
  SqlFragment f;
  f.text.push_back(kParameterMarker);
  f.params.push_back(std::move(value));
  return f;
}

SqlFragment& SqlFragment::operator+=(const SqlFragment& other) {
  text += other.text;
  params.insert(params.end(), other.params.begin(), other.params.end());
  return *this;
}

SqlFragment& SqlFragment::operator+=(std::string_view sql) {
  text += sql;
  return *this;
}

SqlFragment operator+(SqlFragment a, const SqlFragment& b) { return a += b; }
SqlFragment operator+(SqlFragment a, std::string_view b) { return a += b; }

std::string finishStatement(const SqlFragment& fragment, const SqlDialect& dialect) {
  std::string out;
  out.reserve(fragment.text.size() + 16);
  int n = 0;
  for (char c : fragment.text) {
    // Markers are numbered in text order, so two markers become $1 and $2 on native PostgreSQL and
    // "?" twice through ODBC.
    if (c == kParameterMarker) out += dialect.placeholder(++n);
    else out.push_back(c);
  }
  return out;
}

}  // namespace rt
