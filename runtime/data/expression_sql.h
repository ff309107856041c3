#pragma once
// Turns an expression tree into SQL for one backend. Literals become bound
// values, fields become quoted columns. Whatever has no faithful SQL form
// (LEN, a number compared with a text, ...) is left for the C++ evaluator:
// a filter is split at its top-level ANDs and each part goes to whichever
// side can take it.
#include <optional>
#include <vector>

#include "runtime/core/record_description.h"
#include "runtime/data/connection.h"
#include "runtime/data/expression.h"
#include "runtime/data/sql_fragment.h"

namespace rt {

enum class ExprType { Boolean, Number, Text };

struct TypedSql {
  SqlFragment sql;
  ExprType type = ExprType::Number;
};

// An order's term. Its UPPER and LOWER are the server's own where the
// server maps case otherwise than the program: the order agrees for ASCII.
std::optional<TypedSql> translateOrderTerm(const ExprNode& node, const RecordDescription& fields,
                                           const SqlDialect& dialect);

struct SplitFilter {
  SqlFragment sql;                       // empty when nothing went to SQL
  std::vector<const ExprNode*> residual; // parts the evaluator checks
};

SplitFilter splitFilter(const ExprNode& root, const RecordDescription& fields, const SqlDialect& dialect);

}  // namespace rt
