#pragma once
// Evaluates an expression tree in C++ with the 4GL's rules: numbers by
// value, texts byte by byte with trailing blanks insignificant, a number
// against a text as numbers when the text spells one. Used for the parts of
// a filter that a backend cannot express, and for order values taken from a
// record buffer.
#include <functional>

#include "runtime/core/record_description.h"
#include "runtime/data/expression.h"
#include "runtime/data/sql_value.h"

namespace rt {

using FieldValues = std::function<SqlValue(int field)>;

SqlValue evaluate(const ExprNode& node, const RecordDescription& fields, const FieldValues& values);
bool isTrue(const SqlValue& value);
// -1, 0 or 1 with the rules above.
int compareValues(const SqlValue& a, const SqlValue& b);

}  // namespace rt
