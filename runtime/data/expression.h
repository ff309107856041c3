#pragma once
// The 4GL expression language of filter and order texts, parsed once into a
// tree: field labels, numbers, quoted texts (quotes doubled inside),
// comparisons (= <> ~= < > <= >= =< => ~< ~> and NOT =), AND, OR, NOT (or ~),
// arithmetic (+ - * / %), concatenation (&), parentheses and the functions
// UPPER, LOWER, CLIP, SUB, INSTRING, LEN, ABS and FORMAT. A text that does
// not parse gives an error text instead of a tree.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/record_description.h"
#include "runtime/data/sql_value.h"

namespace rt {

struct ExprNode {
  enum class Kind { Literal, Field, Unary, Binary, Call, Picture };
  Kind kind = Kind::Literal;
  SqlValue literal;      // Literal
  int field = -1;        // Field: 0-based index in the record description
  std::string op;        // Unary: "NOT", "-"; Binary: "AND", "OR", "=", "<>", "<", ">", "<=", ">=",
                         // "+", "-", "*", "/", "%", "&"; Call: the function, upper case;
                         // Picture: the picture text, e.g. "@n-14"
  std::vector<std::unique_ptr<ExprNode>> args;
};

using ExprPtr = std::unique_ptr<ExprNode>;

struct OrderItem {
  ExprPtr expr;
  bool ascending = true;
};

// Both set `error` and return null/false when the text does not parse or
// names a field the record does not have.
ExprPtr parseFilter(std::string_view text, const RecordDescription& fields, std::string& error);
bool parseOrder(std::string_view text, const RecordDescription& fields, std::vector<OrderItem>& items,
                std::string& error);

// The decimals a FORMAT number picture asks for: the digits after its point.
// More than kFormatMaxDecimals (the most a picture can have) reads as one more.
inline constexpr int kFormatMaxDecimals = 30;
int formatDecimals(std::string_view picture);

}  // namespace rt
