#pragma once
// A piece of SQL text with its bound values. Values are never written into
// the text: each stands as a marker that the dialect turns into its own
// placeholder when the statement is finished, so fragments can be joined
// freely and user text can never become SQL.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/sql_value.h"

namespace rt {

class SqlDialect;

inline constexpr char kParameterMarker = '\x01';

struct SqlFragment {
  std::string text;
  std::vector<SqlValue> params;

  SqlFragment() = default;
  explicit SqlFragment(std::string sql) : text(std::move(sql)) {}
  static SqlFragment parameter(SqlValue value);

  SqlFragment& operator+=(const SqlFragment& other);
  SqlFragment& operator+=(std::string_view sql);
  bool empty() const { return text.empty(); }
};

SqlFragment operator+(SqlFragment a, const SqlFragment& b);
SqlFragment operator+(SqlFragment a, std::string_view b);

// The statement text in the dialect, its markers numbered from 1.
std::string finishStatement(const SqlFragment& fragment, const SqlDialect& dialect);

}  // namespace rt
