// Filter and order texts, as a user or a program may set them: parsed,
// translated for both backends and evaluated on a record. What a text's
// quoted values hold must never change the SQL: with every quote, semicolon,
// control or high byte in them replaced, the statement text stays the same,
// and no such byte ever reaches it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/data/expression.h"
#include "runtime/data/expression_eval.h"
#include "runtime/core/text.h"
#include "runtime/data/expression_sql.h"
#include "runtime/data/postgres/postgres_connection.h"
#include "runtime/data/sqlite/sqlite_connection.h"

namespace {

rt::FieldDescription field(const char* label, const char* column, rt::FieldType type, std::size_t offset,
                           std::size_t size) {
  rt::FieldDescription f;
  f.label = label;
  f.column = column;
  f.type = type;
  f.offset = offset;
  f.size = size;
  return f;
}

// The parent table's fields and one of each other kind a filter may name.
const rt::RecordDescription& record() {
  static const rt::RecordDescription r{"fuzz", 31,
                                       {field("FIL:PARNAME", "ParName", rt::FieldType::CString, 0, 11),
                                        field("FIL:SYSID", "SysId", rt::FieldType::Long, 11, 4),
                                        field("FIL:AMOUNT", "Amount", rt::FieldType::Real, 15, 8),
                                        field("FIL:BORN", "Born", rt::FieldType::Date, 23, 4),
                                        field("FIL:CODE", "Code", rt::FieldType::String, 27, 4)}};
  return r;
}

rt::SqlValue fieldValue(int field) {
  switch (field) {
    case 0: return rt::SqlValue::ofText("O'Brien;\xE9");
    case 1: return rt::SqlValue::ofInteger(-7);
    case 2: return rt::SqlValue::ofReal(12.5);
    case 3: return rt::SqlValue::ofInteger(80000);
    default: return rt::SqlValue::ofText("");
  }
}

// A zero byte stays: it keeps its condition out of SQL altogether.
bool hostile(unsigned char c) {
  return c == '\'' || c == '"' || c == ';' || c == '\\' || (c > 0 && c < 0x20) || c >= 0x7F;
}

// Replaces the hostile bytes of every text value in the tree by a letter:
// the tree then means the same to the translator (same lengths, still not a
// number, still not blank) but carries nothing that could break out of a value.
// Bytes above 127 stay in a text that is not UTF-8: such a value keeps its
// condition out of SQL, as a zero byte does.
void defuse(rt::ExprNode& node) {
  if (node.kind == rt::ExprNode::Kind::Literal && node.literal.isText()) {
    const bool utf8 = rt::isValidUtf8(node.literal.text);
    for (char& c : node.literal.text) {
      const auto b = static_cast<unsigned char>(c);
      if (hostile(b) && (utf8 || b < 0x80)) c = 'q';
    }
  }
  for (auto& arg : node.args) defuse(*arg);
}

void checkStatementText(const std::string& text) {
  for (char c : text) {
    if (c == ';' || c == '\0' || static_cast<unsigned char>(c) >= 0x80) std::abort();
  }
}

std::string translated(const rt::ExprNode& root, const rt::SqlDialect& dialect) {
  const rt::SplitFilter split = rt::splitFilter(root, record(), dialect);
  const std::string text = rt::finishStatement(split.sql, dialect);
  checkStatementText(text);
  for (const rt::ExprNode* part : split.residual) (void)rt::isTrue(rt::evaluate(*part, record(), fieldValue));
  return text;
}

void filter(std::string_view text) {
  std::string error;
  rt::ExprPtr root = rt::parseFilter(text, record(), error);
  if (!root) return;
  (void)rt::isTrue(rt::evaluate(*root, record(), fieldValue));
  const rt::SqliteDialect sqlite;
  const rt::PostgresDialect postgres;
  const std::string forSqlite = translated(*root, sqlite);
  const std::string forPostgres = translated(*root, postgres);
  defuse(*root);
  if (translated(*root, sqlite) != forSqlite || translated(*root, postgres) != forPostgres) std::abort();
}

void order(std::string_view text) {
  std::string error;
  std::vector<rt::OrderItem> items;
  if (!rt::parseOrder(text, record(), items, error)) return;
  const rt::PostgresDialect postgres;
  for (const rt::OrderItem& item : items) {
    (void)rt::evaluate(*item.expr, record(), fieldValue);
    if (auto sql = rt::translateOrderTerm(*item.expr, record(), postgres)) {
      checkStatementText(rt::finishStatement(sql->sql, postgres));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  filter(text);
  order(text);
  return 0;
}
