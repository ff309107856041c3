/*
 * Turns filter and order texts into expression trees in two passes. lex splits the text into
 * tokens and ends the list with an End token. Parser then descends through the tokens by
 * precedence: OR binds loosest, then AND, NOT, a single comparison, additive and multiplicative
 * operators, signs, and primaries. The parser and its caller share one error string, where only
 * the first failure message is kept, and a null tree carries the failure upward. parseFilter and
 * parseOrder run both passes, require that every token is used, and then check that pictures stand
 * only where FORMAT takes them.
 */
#include "runtime/data/expression.h"

#include <algorithm>
#include <cctype>

#include "runtime/core/text.h"

namespace rt {
namespace {

// One lexical unit. text holds a name, operator or picture as written, and value holds a number's
// or quoted text's parsed value; End is the default type, so Token{} marks the end of the list.
struct Token {
  enum class Type { End, Number, Text, Name, Op, LParen, RParen, Comma, Picture };
  Type type = Type::End;
  std::string text;
  SqlValue value;
};

// Keywords and function names match in any case through this, so "and" and "Upper" work.
std::string upper(std::string_view s) { return upperText(s); }

// Parsing, translating and evaluating all recurse over the tree, whose depth
// the number of words and signs bounds; parentheses, signs and NOTs cost the
// parser several calls a level. Both limits lie far beyond any real filter
// (the framework's hold 5,000 characters) and keep a thread's stack safe
// from a text made to exhaust it.
constexpr std::size_t kMaxTokens = 5000;
constexpr int kMaxNesting = 100;

// Fills out with tokens followed by one End token. At the first unreadable spot it sets error and
// returns false, and out may then hold a partial list.
bool lex(std::string_view s, std::vector<Token>& out, std::string& error) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) { ++i; continue; }
    Token t;
    if (c == '\'') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '\'') {
          // Two quotes inside a text stand for one, so 'it''s' gives it's; a single quote closes
          // the text.
          if (i + 1 < s.size() && s[i + 1] == '\'') { text.push_back('\''); i += 2; continue; }
          ++i;
          closed = true;
          break;
        }
        text.push_back(s[i++]);
      }
      if (!closed) { error = "unterminated text"; return false; }
      t.type = Token::Type::Text;
      t.value = SqlValue::ofText(std::move(text));
    } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      std::size_t b = i;
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
      if (!parseNumberText(std::string(s.substr(b, i - b)), t.value)) { error = "bad number"; return false; }
      // A letter or underscore right after the digits, as in 12abc, is refused rather than split
      // into a number and a name.
      if (i < s.size() && (std::isalpha(static_cast<unsigned char>(s[i])) || s[i] == '_')) {
        error = "bad number";
        return false;
      }
      t.type = Token::Type::Number;
    } else if (std::isalpha(c) || c == '_') {
      std::size_t b = i;
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == ':')) ++i;
      t.type = Token::Type::Name;
      t.text = std::string(s.substr(b, i - b));
    } else if (c == '@') {
      // A picture runs to the next comma, closing parenthesis or blank, so "@n-14" is one token
      // whatever it contains.
      std::size_t b = i;
      while (i < s.size() && s[i] != ',' && s[i] != ')' && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      t.type = Token::Type::Picture;
      t.text = std::string(s.substr(b, i - b));
    } else if (c == '(') { t.type = Token::Type::LParen; ++i; }
    else if (c == ')') { t.type = Token::Type::RParen; ++i; }
    else if (c == ',') { t.type = Token::Type::Comma; ++i; }
    else {
      // Two-character operators are tried first, so "<=" is not read as "<" followed by "=". The
      // reversed forms such as "=<" are accepted here and normalised by the parser.
      static const char* two[] = {"<>", "<=", ">=", "=<", "=>", "~=", "~<", "~>"};
      t.type = Token::Type::Op;
      for (const char* op : two)
        if (s.substr(i, 2) == op) t.text = op;
      if (t.text.empty()) {
        if (std::string_view("=<>~+-*/%&").find(static_cast<char>(c)) == std::string_view::npos) {
          error = std::string("unexpected character '") + static_cast<char>(c) + "'";
          return false;
        }
        t.text = std::string(1, static_cast<char>(c));
      }
      i += t.text.size();
    }
    out.push_back(std::move(t));
    // The limit is checked after each push, so the 5,001st token fails; the End token is not
    // counted.
    if (out.size() > kMaxTokens) {
      error = "expression too long";
      return false;
    }
  }
  // The End sentinel lets peek run past the last real token, because peek clamps to it.
  out.push_back(Token{});
  return true;
}

ExprPtr node(ExprNode::Kind kind, std::string op = {}) {
  auto n = std::make_unique<ExprNode>();
  n->kind = kind;
  n->op = std::move(op);
  return n;
}

ExprPtr binary(std::string op, ExprPtr a, ExprPtr b) {
  auto n = node(ExprNode::Kind::Binary, std::move(op));
  n->args.push_back(std::move(a));
  n->args.push_back(std::move(b));
  return n;
}

// Bounds on the argument count of each function, checked by Parser::call once the closing
// parenthesis is read.
struct FunctionShape {
  const char* name;
  std::size_t minArgs, maxArgs;
};
constexpr FunctionShape kFunctions[] = {
    {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"CLIP", 1, 1},     {"SUB", 3, 3},
    {"INSTRING", 2, 4}, {"LEN", 1, 1}, {"ABS", 1, 1},     {"FORMAT", 2, 2},
};

// Recursive descent with p_ as the cursor into t_. Each level returns null after fail has recorded
// a message, and every caller passes that null up without parsing further.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const RecordDescription& fields, std::string& error)
      : t_(std::move(tokens)), fields_(fields), error_(error) {}

  // Entered once for the whole text, once for each parenthesised group and once for each function
  // argument. Each entry costs one level, so it stops when 101 levels are open.
  ExprPtr expression() {
    const Nested nested(*this);
    if (depth_ > kMaxNesting) return fail("expression nested too deeply"), nullptr;
    return orExpr();
  }
  bool atEnd() const { return peek().type == Token::Type::End; }
  // Clamping to the last token, which is End, means any look past the end reads End. This relies
  // on lex having succeeded, so that t_ is not empty.
  const Token& peek(std::size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  bool acceptComma() {
    if (peek().type != Token::Type::Comma) return false;
    ++p_;
    return true;
  }
  // A leading "-" makes the term descending and "+" ascending. With no sign, ascending is left as
  // it was; the result is true either way.
  bool acceptSign(bool& ascending) {
    if (peek().type == Token::Type::Op && (peek().text == "-" || peek().text == "+")) {
      ascending = peek().text == "+";
      ++p_;
    }
    return true;
  }

 private:
  // One level deeper for as long as it lives.
  struct Nested {
    explicit Nested(Parser& p) : parser(p) { ++parser.depth_; }
    ~Nested() { --parser.depth_; }
    Parser& parser;
  };

  bool isKeyword(const Token& t, const char* word) const {
    return t.type == Token::Type::Name && upper(t.text) == word;
  }

  // Left-associative: "a OR b OR c" becomes ((a OR b) OR c). andExpr below builds AND chains the
  // same way.
  ExprPtr orExpr() {
    ExprPtr left = andExpr();
    while (left && isKeyword(peek(), "OR")) {
      ++p_;
      ExprPtr right = andExpr();
      if (!right) return nullptr;
      left = binary("OR", std::move(left), std::move(right));
    }
    return left;
  }

  ExprPtr andExpr() {
    ExprPtr left = notExpr();
    while (left && isKeyword(peek(), "AND")) {
      ++p_;
      ExprPtr right = notExpr();
      if (!right) return nullptr;
      left = binary("AND", std::move(left), std::move(right));
    }
    return left;
  }

  ExprPtr notExpr() {
    // Each NOT nests another Unary node and costs a depth level, so a long run of NOTs fails with
    // a message instead of exhausting the stack.
    if (isKeyword(peek(), "NOT") || (peek().type == Token::Type::Op && peek().text == "~")) {
      ++p_;
      const Nested nested(*this);
      if (depth_ > kMaxNesting) return fail("expression nested too deeply"), nullptr;
      ExprPtr operand = notExpr();
      if (!operand) return nullptr;
      auto n = node(ExprNode::Kind::Unary, "NOT");
      n->args.push_back(std::move(operand));
      return n;
    }
    return comparison();
  }

  // The comparison operator at the cursor, normalised, or empty.
  std::string comparisonOperator() {
    const Token& t = peek();
    bool negate = false;
    std::size_t used = 1;
    std::string op;
    if (isKeyword(t, "NOT") && peek(1).type == Token::Type::Op) {
      negate = true;
      used = 2;
      op = peek(1).text;
    } else if (t.type == Token::Type::Op) {
      op = t.text;
    } else {
      return {};
    }
    if (op == "=<") op = "<=";
    else if (op == "=>") op = ">=";
    else if (op == "~=") op = "<>";
    else if (op == "~<") op = ">=";
    else if (op == "~>") op = "<=";
    if (op != "=" && op != "<>" && op != "<" && op != ">" && op != "<=" && op != ">=") return {};
    if (negate) {
      if (op == "=") op = "<>";
      else if (op == "<>") op = "=";
      else if (op == "<") op = ">=";
      else if (op == ">") op = "<=";
      else if (op == "<=") op = ">";
      else op = "<";
    }
    // The cursor moves only once the operator is known to be valid, over one token or over two
    // with NOT.
    p_ += used;
    return op;
  }

  // At most one comparison is parsed per level. In "a = b = c" the second "= c" is left unread, so
  // the caller rejects it as extra text.
  ExprPtr comparison() {
    ExprPtr left = additive();
    if (!left) return nullptr;
    std::string op = comparisonOperator();
    if (op.empty()) return left;
    ExprPtr right = additive();
    if (!right) return nullptr;
    return binary(op, std::move(left), std::move(right));
  }

  // "&" shares the precedence of "+" and "-", so 'a' & 1 + 2 groups as ('a' & 1) + 2.
  ExprPtr additive() {
    ExprPtr left = multiplicative();
    while (left && peek().type == Token::Type::Op &&
           (peek().text == "+" || peek().text == "-" || peek().text == "&")) {
      std::string op = peek().text;
      ++p_;
      ExprPtr right = multiplicative();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  ExprPtr multiplicative() {
    ExprPtr left = unary();
    while (left && peek().type == Token::Type::Op &&
           (peek().text == "*" || peek().text == "/" || peek().text == "%")) {
      std::string op = peek().text;
      ++p_;
      ExprPtr right = unary();
      if (!right) return nullptr;
      left = binary(op, std::move(left), std::move(right));
    }
    return left;
  }

  // A "+" sign is simply dropped and a "-" becomes a Unary node. "--5" nests two of them, and each
  // sign costs a depth level.
  ExprPtr unary() {
    if (peek().type == Token::Type::Op && (peek().text == "-" || peek().text == "+")) {
      std::string op = peek().text;
      ++p_;
      const Nested nested(*this);
      if (depth_ > kMaxNesting) return fail("expression nested too deeply"), nullptr;
      ExprPtr operand = unary();
      if (!operand) return nullptr;
      if (op == "+") return operand;
      auto n = node(ExprNode::Kind::Unary, "-");
      n->args.push_back(std::move(operand));
      return n;
    }
    return primary();
  }

  ExprPtr primary() {
    const Token t = peek();
    switch (t.type) {
      case Token::Type::Number:
      case Token::Type::Text: {
        ++p_;
        auto n = node(ExprNode::Kind::Literal);
        n->literal = t.value;
        return n;
      }
      case Token::Type::Picture: {
        ++p_;
        return node(ExprNode::Kind::Picture, t.text);
      }
      // Parentheses leave no node of their own; the inner tree is returned as it is.
      case Token::Type::LParen: {
        ++p_;
        ExprPtr inner = expression();
        if (!inner) return nullptr;
        if (peek().type != Token::Type::RParen) return fail("')' expected"), nullptr;
        ++p_;
        return inner;
      }
      case Token::Type::Name: {
        ++p_;
        // A name followed by "(" is a function call, looked up in upper case. Otherwise the name
        // must be a field of the record description, and the node keeps its index.
        if (peek().type == Token::Type::LParen) return call(upper(t.text));
        int index = fields_.indexOf(t.text);
        if (index < 0) return fail("unknown field " + t.text), nullptr;
        auto n = node(ExprNode::Kind::Field);
        n->field = index;
        return n;
      }
      default:
        return fail(t.type == Token::Type::End ? "unexpected end" : "unexpected '" + t.text + "'"), nullptr;
    }
  }

  // Called with the cursor on "(". Arguments are full expressions separated by commas. Empty
  // parentheses give no arguments, which every function refuses because its minimum is at least
  // one. Only FORMAT's second argument may be a picture, so FORMAT(x, @n8.2) passes and
  // FORMAT(@n8, x) fails.
  ExprPtr call(std::string name) {
    const FunctionShape* shape = nullptr;
    for (const auto& f : kFunctions)
      if (name == f.name) shape = &f;
    if (!shape) return fail("unknown function " + name), nullptr;
    ++p_;  // '('
    auto n = node(ExprNode::Kind::Call, name);
    if (peek().type != Token::Type::RParen) {
      while (true) {
        ExprPtr arg = expression();
        if (!arg) return nullptr;
        n->args.push_back(std::move(arg));
        if (peek().type == Token::Type::Comma) { ++p_; continue; }
        break;
      }
    }
    if (peek().type != Token::Type::RParen) return fail("')' expected"), nullptr;
    ++p_;
    if (n->args.size() < shape->minArgs || n->args.size() > shape->maxArgs)
      return fail("wrong number of arguments to " + name), nullptr;
    for (std::size_t i = 0; i < n->args.size(); ++i) {
      bool picture = n->args[i]->kind == ExprNode::Kind::Picture;
      if (picture != (name == "FORMAT" && i == 1)) return fail("misplaced picture"), nullptr;
    }
    return n;
  }

  std::vector<Token> t_;
  std::size_t p_ = 0;
  int depth_ = 0;  // expressions, signs and NOTs open at the cursor
  const RecordDescription& fields_;
  // Both references belong to the caller, so the Parser must not outlive fields or the error
  // string.
  std::string& error_;
};

// A picture stands only as the second argument of FORMAT.
bool misplacedPicture(const ExprNode& n) {
  // Parser::call only checks the direct arguments of calls. This walk covers the rest of the tree,
  // so a bare "@n8" or "x = @n8" fails. The one allowed slot is skipped rather than descended
  // into, so any Picture the walk does reach is misplaced.
  if (n.kind == ExprNode::Kind::Picture) return true;
  for (std::size_t i = 0; i < n.args.size(); ++i) {
    bool allowed = n.kind == ExprNode::Kind::Call && n.op == "FORMAT" && i == 1;
    if (!(allowed && n.args[i]->kind == ExprNode::Kind::Picture) && misplacedPicture(*n.args[i])) return true;
  }
  return false;
}

}  // namespace

ExprPtr parseFilter(std::string_view text, const RecordDescription& fields, std::string& error) {
  // error is cleared first, so an empty error after a call means success. An empty text still
  // fails, with "unexpected end", because primary finds only End.
  error.clear();
  std::vector<Token> tokens;
  if (!lex(text, tokens, error)) return nullptr;
  Parser p(std::move(tokens), fields, error);
  ExprPtr e = p.expression();
  if (!e) {
    if (error.empty()) error = "syntax error";
    return nullptr;
  }
  // In "a b", the parse succeeds on "a" and leaves "b" unread, which this check turns into an
  // error.
  if (!p.atEnd()) {
    error = "unexpected text after the expression";
    return nullptr;
  }
  if (misplacedPicture(*e)) {
    error = "misplaced picture";
    return nullptr;
  }
  return e;
}

// Comma-separated terms, each with an optional sign. An empty text gives no items and succeeds. On
// failure, items keeps the terms that were parsed before the bad one.
bool parseOrder(std::string_view text, const RecordDescription& fields, std::vector<OrderItem>& items,
                std::string& error) {
  error.clear();
  items.clear();
  std::vector<Token> tokens;
  if (!lex(text, tokens, error)) return false;
  Parser p(std::move(tokens), fields, error);
  if (p.atEnd()) return true;
  while (true) {
    OrderItem item;
    p.acceptSign(item.ascending);
    item.expr = p.expression();
    if (!item.expr) {
      if (error.empty()) error = "syntax error";
      return false;
    }
    if (misplacedPicture(*item.expr)) {
      error = "misplaced picture";
      return false;
    }
    items.push_back(std::move(item));
    if (p.acceptComma()) continue;
    if (!p.atEnd()) {
      error = "unexpected text in the order";
      return false;
    }
    return true;
  }
}

// Reads the digits after the first point. The loop stops at a non-digit, or once the value passes
// 30, which keeps a long run of digits from overflowing. "@n8.2" gives 2, "@n8" with no point
// gives 0, and "@n-14.100" reads 100 and returns 31.
int formatDecimals(std::string_view picture) {
  const std::size_t dot = picture.find('.');
  int decimals = 0;
  for (std::size_t i = dot == std::string_view::npos ? picture.size() : dot + 1;
       i < picture.size() && picture[i] >= '0' && picture[i] <= '9' && decimals <= kFormatMaxDecimals; ++i)
    decimals = decimals * 10 + (picture[i] - '0');
  return std::min(decimals, kFormatMaxDecimals + 1);
}

}  // namespace rt
