#include "runtime/data/expression_sql.h"

#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"

namespace rt {
namespace {

class Translator {
 public:
  Translator(const RecordDescription& fields, const SqlDialect& dialect, bool serverCase = false)
      : fields_(fields), dialect_(dialect), serverCase_(serverCase) {}

  std::optional<TypedSql> value(const ExprNode& n) {
    switch (n.kind) {
      case ExprNode::Kind::Literal: {
        SqlValue v = n.literal;
        // No stored text holds a zero byte (it ends a text in the record),
        // and PostgreSQL's texts cannot carry one: libpq would cut the value
        // there, so 'a<NUL>b' would find "a". The program compares such a value.
        if (v.isText() && v.text.find('\0') != std::string::npos) return std::nullopt;
        // Nor can a server take bytes that are not UTF-8 as text.
        if (v.isText() && !isValidUtf8(v.text)) return std::nullopt;
        if (v.isText()) {
          while (!v.text.empty() && v.text.back() == ' ') v.text.pop_back();
          return TypedSql{SqlFragment::parameter(v), ExprType::Text};
        }
        return TypedSql{SqlFragment::parameter(v), ExprType::Number};
      }
      case ExprNode::Kind::Field: {
        const FieldDescription& f = fields_.fields[static_cast<std::size_t>(n.field)];
        if (f.column.empty()) return std::nullopt;
        return TypedSql{SqlFragment(dialect_.quote(f.column)), isTextField(f.type) ? ExprType::Text : ExprType::Number};
      }
      case ExprNode::Kind::Unary: return unary(n);
      case ExprNode::Kind::Binary: return binary(n);
      case ExprNode::Kind::Call: return call(n);
      default: return std::nullopt;
    }
  }

  // The expression as a condition: numbers are true when not zero, texts when not blank.
  std::optional<SqlFragment> condition(const ExprNode& n) {
    auto v = value(n);
    if (!v) return std::nullopt;
    switch (v->type) {
      case ExprType::Boolean: return v->sql;
      case ExprType::Number: return SqlFragment("(") + v->sql + " <> " + SqlFragment::parameter(SqlValue::ofInteger(0)) + ")";
      case ExprType::Text: return SqlFragment("(") + v->sql + " <> " + SqlFragment::parameter(SqlValue::ofText("")) + ")";
    }
    return std::nullopt;
  }

 private:
  std::optional<TypedSql> unary(const ExprNode& n) {
    if (n.op == "NOT") {
      auto c = condition(*n.args[0]);
      if (!c) return std::nullopt;
      return TypedSql{SqlFragment("(NOT ") + *c + ")", ExprType::Boolean};
    }
    auto v = value(*n.args[0]);
    if (!v || v->type != ExprType::Number) return std::nullopt;
    return TypedSql{SqlFragment("(-") + v->sql + ")", ExprType::Number};
  }

  std::optional<TypedSql> binary(const ExprNode& n) {
    const std::string& op = n.op;
    if (op == "AND" || op == "OR") {
      auto a = condition(*n.args[0]);
      auto b = condition(*n.args[1]);
      if (!a || !b) return std::nullopt;
      return TypedSql{SqlFragment("(") + *a + " " + op + " " + *b + ")", ExprType::Boolean};
    }
    auto a = value(*n.args[0]);
    auto b = value(*n.args[1]);
    if (!a || !b || a->type == ExprType::Boolean || b->type == ExprType::Boolean) return std::nullopt;
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
      if (a->type != b->type) return std::nullopt;  // the 4GL's mixed comparison is done in C++
      SqlFragment compared = SqlFragment("(") + a->sql + " " + op + " " + b->sql + ")";
      // A condition an index can serve, implied by the comparison and put
      // before it: the rows are the same, the index finds them.
      std::optional<SqlFragment> served = op == "=" ? prefixRange(n) : op == "<>" ? containedPattern(n) : std::nullopt;
      if (served) compared = SqlFragment("(") + *served + " AND " + compared + ")";
      return TypedSql{compared, ExprType::Boolean};
    }
    if (op == "&") {
      if (a->type != ExprType::Text || b->type != ExprType::Text) return std::nullopt;
      return TypedSql{spliceEach(dialect_.concat(mark(0), mark(1)), {&a->sql, &b->sql}), ExprType::Text};
    }
    if (a->type != ExprType::Number || b->type != ExprType::Number) return std::nullopt;
    if (op == "/") {
      SqlFragment f;
      std::string text = dialect_.realDivide(std::string(1, '\x02'), std::string(1, '\x03'));
      // splice the operands in where the dialect put them
      std::size_t p1 = text.find('\x02'), p2 = text.find('\x03');
      if (p1 == std::string::npos || p2 == std::string::npos || p2 < p1) return std::nullopt;
      f += text.substr(0, p1);
      f += a->sql;
      f += text.substr(p1 + 1, p2 - p1 - 1);
      f += b->sql;
      f += text.substr(p2 + 1);
      return TypedSql{f, ExprType::Number};
    }
    if (op == "%") return std::nullopt;  // the backends disagree on reals and signs
    return TypedSql{SqlFragment("(") + a->sql + " " + op + " " + b->sql + ")", ExprType::Number};
  }

  std::optional<TypedSql> call(const ExprNode& n) {
    const std::string& f = n.op;
    if (f == "FORMAT") return format(n);
    std::vector<TypedSql> args;
    for (const auto& a : n.args) {
      auto v = value(*a);
      if (!v || v->type == ExprType::Boolean) return std::nullopt;
      args.push_back(std::move(*v));
    }
    auto text = [&](std::size_t i) { return args[i].type == ExprType::Text; };
    if (f == "UPPER" || f == "LOWER") {
      if (!text(0) || !(serverCase_ || dialect_.mapsCaseAsTheProgram())) return std::nullopt;
      return TypedSql{spliceEach(dialect_.caseMapped(mark(0), f == "UPPER"), {&args[0].sql}), ExprType::Text};
    }
    if (f == "CLIP") {
      if (!text(0)) return std::nullopt;
      return TypedSql{SqlFragment("rtrim(") + args[0].sql + ")", ExprType::Text};
    }
    if (f == "SUB") {
      // Only the plain form: a positive start and length given as numbers.
      const ExprNode& start = *n.args[1];
      const ExprNode& length = *n.args[2];
      if (!text(0) || start.kind != ExprNode::Kind::Literal || length.kind != ExprNode::Kind::Literal) return std::nullopt;
      if (!start.literal.isNumber() || !length.literal.isNumber() || start.literal.asInteger() < 1 ||
          length.literal.asInteger() < 0)
        return std::nullopt;
      const SqlFragment part =
          spliceEach(dialect_.substring(mark(0), "CAST(" + mark(1) + " AS INTEGER)", "CAST(" + mark(2) + " AS INTEGER)"),
                     {&args[0].sql, &args[1].sql, &args[2].sql});
      return TypedSql{SqlFragment("rtrim(") + part + ")", ExprType::Text};
    }
    if (f == "INSTRING") {
      // An empty needle is found nowhere in the 4GL; the backends say 1.
      if (n.args[0]->kind == ExprNode::Kind::Literal && n.args[0]->literal.isText() &&
          n.args[0]->literal.text.empty())
        return TypedSql{SqlFragment::parameter(SqlValue::ofInteger(0)), ExprType::Number};
      for (std::size_t i = 2; i < n.args.size(); ++i) {
        const ExprNode& a = *n.args[i];
        if (a.kind != ExprNode::Kind::Literal || !a.literal.isNumber() || a.literal.asInteger() != 1) return std::nullopt;
      }
      if (!text(0) || !text(1)) return std::nullopt;
      // A needle that is not a literal may be empty on some rows.
      if (n.args[0]->kind != ExprNode::Kind::Literal) return std::nullopt;
      std::string shape = dialect_.instring(std::string(1, '\x02'), std::string(1, '\x03'));
      std::size_t p1 = shape.find('\x02'), p2 = shape.find('\x03');
      if (p1 == std::string::npos || p2 == std::string::npos) return std::nullopt;
      SqlFragment out;
      if (p1 < p2) {
        out += shape.substr(0, p1); out += args[0].sql; out += shape.substr(p1 + 1, p2 - p1 - 1); out += args[1].sql;
        out += shape.substr(p2 + 1);
      } else {
        out += shape.substr(0, p2); out += args[1].sql; out += shape.substr(p2 + 1, p1 - p2 - 1); out += args[0].sql;
        out += shape.substr(p1 + 1);
      }
      return TypedSql{out, ExprType::Number};
    }
    if (f == "ABS") {
      if (text(0)) return std::nullopt;
      return TypedSql{SqlFragment("abs(") + args[0].sql + ")", ExprType::Number};
    }
    return std::nullopt;  // LEN (the field's size matters) is evaluated in C++
  }

  // FORMAT with a number picture renders as the evaluator does: the number
  // with the picture's decimals; with a date or time picture, a whole number
  // as its digits. Other forms are left to the evaluator.
  std::optional<TypedSql> format(const ExprNode& n) {
    if (n.args.size() != 2 || n.args[1]->kind != ExprNode::Kind::Picture) return std::nullopt;
    auto v = value(*n.args[0]);
    if (!v || v->type != ExprType::Number) return std::nullopt;
    const std::string& picture = n.args[1]->op;
    const char kind = picture.size() > 1 ? static_cast<char>(picture[1] | 0x20) : 0;
    if (kind == 'n') {
      const int decimals = formatDecimals(picture);
      if (decimals > kFormatMaxDecimals) return std::nullopt;
      return TypedSql{splice(dialect_.formatNumber(std::string(1, '\x02'), decimals), v->sql), ExprType::Text};
    }
    if ((kind == 'd' || kind == 't') && n.args[0]->kind == ExprNode::Kind::Field) {
      const FieldType type = fields_.fields[static_cast<std::size_t>(n.args[0]->field)].type;
      if (type == FieldType::Real || type == FieldType::SReal) return std::nullopt;
      return TypedSql{splice(dialect_.castText(std::string(1, '\x02')), v->sql), ExprType::Text};
    }
    return std::nullopt;
  }

  // The plain text column a node names; null for anything else.
  const FieldDescription* textColumn(const ExprNode& n) const {
    if (n.kind != ExprNode::Kind::Field) return nullptr;
    const FieldDescription& f = fields_.fields[static_cast<std::size_t>(n.field)];
    return f.column.empty() || !isTextField(f.type) ? nullptr : &f;
  }

  // SUB(field,1,n) = 'text' (the form of a typed prefix): the field's
  // values from the text up to the first text after all that begin with it,
  // a range an index on the column serves. Only where texts compare by
  // code point, and where the comparison implies the range: the text (its
  // trailing blanks dropped, as a value is) is not empty and no longer than
  // the n characters compared.
  std::optional<SqlFragment> prefixRange(const ExprNode& n) const {
    const ExprNode* sub = n.args[0].get();
    const ExprNode* text = n.args[1].get();
    if (sub->kind != ExprNode::Kind::Call) std::swap(sub, text);
    if (!dialect_.ordersTextByCodePoint() || sub->kind != ExprNode::Kind::Call || sub->op != "SUB" ||
        sub->args.size() != 3 || !isLiteralText(*text))
      return std::nullopt;
    const FieldDescription* column = textColumn(*sub->args[0]);
    const ExprNode& start = *sub->args[1];
    const ExprNode& length = *sub->args[2];
    if (!column || !isLiteralNumber(start) || start.literal.asInteger() != 1 || !isLiteralNumber(length))
      return std::nullopt;
    const std::string prefix(rtrim(text->literal.text));
    if (prefix.empty() || static_cast<std::int64_t>(characterCount(prefix)) > length.literal.asInteger())
      return std::nullopt;
    const std::string quoted = dialect_.quote(column->column);
    SqlFragment range = SqlFragment("(" + quoted + " >= ") + SqlFragment::parameter(SqlValue::ofText(prefix));
    if (auto end = textsBeginningWithEnd(prefix))
      range += SqlFragment(" AND " + quoted + " < ") + SqlFragment::parameter(SqlValue::ofText(*end));
    return range + ")";
  }

  // INSTRING('text',field,1,1) <> 0 (the form of a typed "*text"): also
  // field LIKE '%text%', which a trigram index serves, where the dialect
  // has one.
  std::optional<SqlFragment> containedPattern(const ExprNode& n) const {
    const ExprNode* found = n.args[0].get();
    const ExprNode* zero = n.args[1].get();
    if (found->kind != ExprNode::Kind::Call) std::swap(found, zero);
    if (!dialect_.indexesContainedText() || found->kind != ExprNode::Kind::Call || found->op != "INSTRING" ||
        found->args.size() < 2 || !isLiteralNumber(*zero) || zero->literal.asInteger() != 0 ||
        !isLiteralText(*found->args[0]))
      return std::nullopt;
    const FieldDescription* column = textColumn(*found->args[1]);
    // The needle as the comparison has it, trailing blanks dropped.
    const std::string_view needle = rtrim(found->args[0]->literal.text);
    if (!column || needle.empty()) return std::nullopt;
    std::string pattern = "%";
    for (char c : needle) {
      if (c == '%' || c == '_' || c == '!') pattern.push_back('!');
      pattern.push_back(c);
    }
    pattern.push_back('%');
    return SqlFragment("(" + dialect_.quote(column->column) + " LIKE ") +
           SqlFragment::parameter(SqlValue::ofText(pattern)) + " ESCAPE '!')";
  }

  static bool isLiteralText(const ExprNode& n) { return n.kind == ExprNode::Kind::Literal && n.literal.isText(); }
  static bool isLiteralNumber(const ExprNode& n) { return n.kind == ExprNode::Kind::Literal && n.literal.isNumber(); }

  // The least text above every text that begins with `prefix`: its last
  // character one code point on (a surrogate's place skipped); none when
  // every character is the last there is.
  static std::optional<std::string> textsBeginningWithEnd(std::string_view prefix) {
    std::u32string characters = codePointsOf(prefix);
    while (!characters.empty() && characters.back() >= 0x10FFFF) characters.pop_back();
    if (characters.empty()) return std::nullopt;
    char32_t& last = characters.back();
    last = last + 1 == 0xD800 ? 0xE000 : last + 1;
    std::string out;
    for (char32_t c : characters) out += utf8Of(c);
    return out;
  }

  // The dialect's shape with its one operand (marked \x02) put in.
  static SqlFragment splice(const std::string& shape, const SqlFragment& operand) {
    const std::size_t at = shape.find('\x02');
    if (at == std::string::npos) return SqlFragment(shape);
    SqlFragment out(shape.substr(0, at));
    out += operand;
    out += shape.substr(at + 1);
    return out;
  }

  // The marker of operand i in a shape the dialect writes.
  static std::string mark(std::size_t i) { return std::string(1, static_cast<char>('\x02' + i)); }

  // The dialect's shape with each operand put in where its marker stands.
  static SqlFragment spliceEach(const std::string& shape, const std::vector<const SqlFragment*>& operands) {
    SqlFragment out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const std::size_t operand = static_cast<std::size_t>(static_cast<unsigned char>(shape[i]) - 2);
      if (operand >= operands.size()) continue;
      out += std::string_view(shape).substr(from, i - from);
      out += *operands[operand];
      from = i + 1;
    }
    out += std::string_view(shape).substr(from);
    return out;
  }

  const RecordDescription& fields_;
  const SqlDialect& dialect_;
  // UPPER and LOWER may be the server's own (an order's terms).
  bool serverCase_;
};

void conjuncts(const ExprNode& n, std::vector<const ExprNode*>& out) {
  if (n.kind == ExprNode::Kind::Binary && n.op == "AND") {
    conjuncts(*n.args[0], out);
    conjuncts(*n.args[1], out);
  } else {
    out.push_back(&n);
  }
}

}  // namespace

std::optional<TypedSql> translateOrderTerm(const ExprNode& node, const RecordDescription& fields,
                                           const SqlDialect& dialect) {
  Translator t(fields, dialect, true);
  return t.value(node);
}

SplitFilter splitFilter(const ExprNode& root, const RecordDescription& fields, const SqlDialect& dialect) {
  SplitFilter out;
  std::vector<const ExprNode*> parts;
  conjuncts(root, parts);
  Translator t(fields, dialect);
  for (const ExprNode* part : parts) {
    auto c = t.condition(*part);
    if (!c) {
      out.residual.push_back(part);
      continue;
    }
    if (!out.sql.empty()) out.sql += " AND ";
    out.sql += *c;
  }
  return out;
}

}  // namespace rt
