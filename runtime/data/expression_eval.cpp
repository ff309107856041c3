/*
 * Evaluates a parsed tree against one record, fetching each field's value through a callback that
 * takes the field's index. evaluate recurses over the tree, sending comparisons to compareValues
 * and arithmetic through asNumber and arithmetic. Whole numbers stay whole until a 64-bit result
 * would overflow, and then continue as reals. Texts that do not spell a number count as 0 in
 * arithmetic, and division or remainder by zero yields 0. isTrue decides truth for NOT, AND and
 * OR.
 */
#include "runtime/data/expression_eval.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"

namespace rt {
namespace {


// Two integers are compared exactly, because converting 64-bit values above 2^53 to double can
// make distinct values equal; any other pair is compared as doubles.
int compareNumbers(const SqlValue& a, const SqlValue& b) {
  if (a.kind == SqlValue::Kind::Integer && b.kind == SqlValue::Kind::Integer)
    return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
  double x = a.asReal(), y = b.asReal();
  return x < y ? -1 : x > y ? 1 : 0;
}

// A null, or a text that is not a number, becomes integer 0, so 'abc' gives 0 and '12' gives 12.
SqlValue asNumber(const SqlValue& v) {
  if (v.isNumber()) return v;
  SqlValue n;
  if (v.isText() && parseNumberText(v.text, n)) return n;
  return SqlValue::ofInteger(0);
}

// Whole numbers stay whole while they fit; a result past the 64-bit range
// goes on as a real, as SQLite does, instead of wrapping round.
SqlValue wholeOrReal(bool overflowed, std::int64_t whole, double real) {
  return overflowed ? SqlValue::ofReal(real) : SqlValue::ofInteger(whole);
}

// Negating the lowest 64-bit integer overflows, so that case returns the real 9.223372036854776e18
// instead.
SqlValue negated(const SqlValue& number) {
  if (number.kind != SqlValue::Kind::Integer) return SqlValue::ofReal(-number.asReal());
  std::int64_t result = 0;
  const bool overflowed = __builtin_sub_overflow(std::int64_t{0}, number.integer, &result);
  return wholeOrReal(overflowed, result, -static_cast<double>(number.integer));
}

SqlValue arithmetic(const std::string& op, const SqlValue& x, const SqlValue& y) {
  // Both operands are converted first. A single real operand makes the whole operation real.
  SqlValue a = asNumber(x), b = asNumber(y);
  bool integers = a.kind == SqlValue::Kind::Integer && b.kind == SqlValue::Kind::Integer;
  std::int64_t whole = 0;
  if (op == "+") {
    if (!integers) return SqlValue::ofReal(a.asReal() + b.asReal());
    const bool overflowed = __builtin_add_overflow(a.integer, b.integer, &whole);
    return wholeOrReal(overflowed, whole, a.asReal() + b.asReal());
  }
  if (op == "-") {
    if (!integers) return SqlValue::ofReal(a.asReal() - b.asReal());
    const bool overflowed = __builtin_sub_overflow(a.integer, b.integer, &whole);
    return wholeOrReal(overflowed, whole, a.asReal() - b.asReal());
  }
  if (op == "*") {
    if (!integers) return SqlValue::ofReal(a.asReal() * b.asReal());
    const bool overflowed = __builtin_mul_overflow(a.integer, b.integer, &whole);
    return wholeOrReal(overflowed, whole, a.asReal() * b.asReal());
  }
  if (op == "/") {
    if (b.asReal() == 0) return SqlValue::ofInteger(0);  // the 4GL answers 0 rather than failing
    if (integers && b.integer == -1) return negated(a);  // the one quotient that can leave the range
    // An exact quotient stays whole, so 6/3 gives integer 2, while 7/2 goes on to give real 3.5.
    if (integers && a.integer % b.integer == 0) return SqlValue::ofInteger(a.integer / b.integer);
    return SqlValue::ofReal(a.asReal() / b.asReal());
  }
  // "%"
  if (integers) {
    // Every number divides by -1 exactly; asking the machine overflows for the lowest one.
    return b.integer == 0 || b.integer == -1 ? SqlValue::ofInteger(0) : SqlValue::ofInteger(a.integer % b.integer);
  }
  // For reals, fmod keeps the sign of the dividend: -7.5 % 2 gives -1.5, just as integer -7 % 2
  // gives -1.
  double d = b.asReal();
  return d == 0 ? SqlValue::ofInteger(0) : SqlValue::ofReal(std::fmod(a.asReal(), d));
}

std::string caseOf(const std::string& s, bool up) { return up ? upperText(s) : lowerText(s); }

// A plain rendering of a value in a picture: texts cut to a @s width,
// numbers with the picture's decimals. Enough for filters; screens format
// through the picture layer.
std::string format(const SqlValue& v, const std::string& picture) {
  // The picture is lower-cased, so "@S20" and "@s20" both select text. For "@s5", atoi reads 5 and
  // the text is cut to its first 5 characters; a width of 0, or one that does not read, leaves the
  // text whole.
  std::string p = caseOf(picture, false);
  if (p.size() > 1 && p[1] == 's') {
    std::string text = v.asText();
    std::size_t width = static_cast<std::size_t>(std::atoi(p.c_str() + 2));
    if (width > 0) text.resize(cutLength(text, width));
    return text;
  }
  if (p.size() > 1 && p[1] == 'n') {
    // A picture cannot ask for more decimals than a picture can have.
    const int decimals = std::min(formatDecimals(p), kFormatMaxDecimals);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, asNumber(v).asReal());
    return buf;
  }
  return v.asText();
}

}  // namespace

// A text is true unless it is empty or all blanks. The text '0' is therefore true, because texts
// are not read as numbers here.
bool isTrue(const SqlValue& v) {
  if (v.isText()) return !rtrim(v.text).empty();
  if (v.isNull()) return false;
  return v.asReal() != 0;
}

// The cases are checked in order. Two numbers compare numerically. Null sorts lowest and equals
// only null. A number against a text that spells one also compares numerically, so '10' is above
// 9. Everything else compares as bytes with trailing blanks dropped, so 'ab ' equals 'ab' and 'ab'
// sorts below 'abc'.
int compareValues(const SqlValue& a, const SqlValue& b) {
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b);
  if (a.isNull() || b.isNull()) {
    if (a.isNull() && b.isNull()) return 0;
    return a.isNull() ? -1 : 1;
  }
  if (a.isNumber() || b.isNumber()) {
    SqlValue n;
    const SqlValue& text = a.isText() ? a : b;
    if (parseNumberText(text.text, n)) return a.isText() ? compareNumbers(n, b) : compareNumbers(a, n);
  }
  std::string x = a.asText(), y = b.asText();
  std::string_view tx = rtrim(x), ty = rtrim(y);
  std::size_t n = std::min(tx.size(), ty.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char cx = static_cast<unsigned char>(tx[i]), cy = static_cast<unsigned char>(ty[i]);
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  return tx.size() < ty.size() ? -1 : tx.size() > ty.size() ? 1 : 0;
}

SqlValue evaluate(const ExprNode& n, const RecordDescription& fields, const FieldValues& values) {
  auto eval = [&](std::size_t i) { return evaluate(*n.args[i], fields, values); };
  switch (n.kind) {
    case ExprNode::Kind::Literal: return n.literal;
    case ExprNode::Kind::Field: return values(n.field);
    case ExprNode::Kind::Picture: return SqlValue::ofText(n.op);
    case ExprNode::Kind::Unary: {
      SqlValue v = eval(0);
      if (n.op == "NOT") return SqlValue::ofInteger(isTrue(v) ? 0 : 1);
      return negated(asNumber(v));
    }
    case ExprNode::Kind::Binary: {
      const std::string& op = n.op;
      // C++ && and || short-circuit, so the right side is not evaluated when the left decides. The
      // result is integer 1 or 0.
      if (op == "AND") return SqlValue::ofInteger(isTrue(eval(0)) && isTrue(eval(1)));
      if (op == "OR") return SqlValue::ofInteger(isTrue(eval(0)) || isTrue(eval(1)));
      SqlValue a = eval(0), b = eval(1);
      // Numbers are joined as their text renderings.
      if (op == "&") return SqlValue::ofText(a.asText() + b.asText());
      if (op == "+" || op == "-" || op == "*" || op == "/" || op == "%") return arithmetic(op, a, b);
      int c = compareValues(a, b);
      // After the parser's normalisation only ">=" remains for the final branch.
      bool r = op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0;
      return SqlValue::ofInteger(r ? 1 : 0);
    }
    case ExprNode::Kind::Call: {
      const std::string& f = n.op;
      if (f == "UPPER" || f == "LOWER") return SqlValue::ofText(caseOf(eval(0).asText(), f == "UPPER"));
      if (f == "CLIP") return SqlValue::ofText(std::string(rtrim(eval(0).asText())));
      if (f == "ABS") {
        SqlValue v = asNumber(eval(0));
        // A negative integer goes through negated, so the lowest 64-bit value becomes a real
        // instead of wrapping.
        if (v.kind == SqlValue::Kind::Integer) return v.integer < 0 ? negated(v) : v;
        return SqlValue::ofReal(std::fabs(v.asReal()));
      }
      // Lengths and positions count characters, as the databases' do.
      if (f == "LEN") {
        const ExprNode& a = *n.args[0];
        // For a String field, the declared length is returned whatever the field holds, and size
        // stands in when characters is 0. Any other argument counts the characters of its value.
        if (a.kind == ExprNode::Kind::Field) {
          const FieldDescription& fd = fields.fields[static_cast<std::size_t>(a.field)];
          if (fd.type == FieldType::String)
            return SqlValue::ofInteger(static_cast<std::int64_t>(fd.characters != 0 ? fd.characters : fd.size));
        }
        return SqlValue::ofInteger(static_cast<std::int64_t>(characterCount(eval(0).asText())));
      }
      if (f == "SUB") {
        std::string s = eval(0).asText();
        const auto count = static_cast<std::int64_t>(characterCount(s));
        std::int64_t start = asNumber(eval(1)).asInteger(), length = asNumber(eval(2)).asInteger();
        // A negative start counts from the end: SUB('hello',-2,2) gives start 5-2+1=4 and returns
        // "lo". A length longer than the rest just returns the rest.
        if (start < 0) start = count + start + 1;
        if (start < 1 || length <= 0 || start > count) return SqlValue::ofText("");
        const std::string_view rest = std::string_view(s).substr(characterOffset(s, static_cast<std::size_t>(start - 1)));
        return SqlValue::ofText(std::string(cutText(rest, static_cast<std::size_t>(length))));
      }
      if (f == "INSTRING") {
        std::string needle = eval(0).asText(), text = eval(1).asText();
        // The optional third and fourth arguments are the step and the start, both defaulting to
        // 1. An empty needle or a step of 0 returns 0.
        std::int64_t step = n.args.size() > 2 ? asNumber(eval(2)).asInteger() : 1;
        std::int64_t start = n.args.size() > 3 ? asNumber(eval(3)).asInteger() : 1;
        if (needle.empty() || step == 0) return SqlValue::ofInteger(0);
        // Where each character of the text begins, and where it ends.
        std::vector<std::size_t> at;
        for (std::size_t b = 0; b < text.size(); b += cutLength(std::string_view(text).substr(b), 1)) at.push_back(b);
        at.push_back(text.size());
        std::int64_t len = static_cast<std::int64_t>(at.size()) - 1;
        std::int64_t nl = static_cast<std::int64_t>(characterCount(needle));
        start = std::max<std::int64_t>(start, 1);
        // Positions run from the start position by step over 1..len-nl+1, and a start below 1 is
        // raised to 1. With step 1 the result is the character position. Otherwise it is the
        // number of the attempt: "cd" in "abcdef" with step 2 is tried at 1 and then matches at 3,
        // giving (3-1)/2+1 = 2.
        for (std::int64_t i = start; i >= 1 && i <= len - nl + 1; i += step) {
          if (text.compare(at[static_cast<std::size_t>(i - 1)], needle.size(), needle) == 0) {
            return SqlValue::ofInteger(step == 1 ? i : (i - start) / step + 1);
          }
          // Stops before a step past either end of the text could overflow.
          if (step < 0 ? i + step < 1 : i > len - step) break;
        }
        return SqlValue::ofInteger(0);
      }
      // The parser guarantees that FORMAT's second argument is a Picture node, whose op holds the
      // picture text.
      if (f == "FORMAT") return SqlValue::ofText(format(eval(0), n.args[1]->op));
      // The parser admits only listed functions, and any name not handled above returns 0.
      return SqlValue::ofInteger(0);
    }
  }
  // Reached only for a kind not handled above, and returns a default SqlValue.
  return {};
}

}  // namespace rt
