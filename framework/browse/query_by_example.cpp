// The query's entries and the filter text built from them.
#include "framework/browse/query_by_example.h"

#include <algorithm>

#include "framework/browse/query_window.h"
#include "framework/errors/error_manager.h"
#include "runtime/core/fixed_text.h"
#include "runtime/core/text.h"
#include "runtime/core/picture.h"

namespace {

constexpr const char* Contains = "Contains";
constexpr const char* Begins = "Begins";

// Keeps at most `capacity` bytes; shorter text passes unchanged.
std::string cut(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

bool isStringPicture(std::string_view picture) { return !picture.empty() && rt::upperAscii(picture[0]) == 'S'; }

// Matches a column expression such as "UPPER(ITM:NAME)" in any case; such a column already
// compares without regard to case.
bool containsUpper(std::string_view name) { return rt::upperText(name).find("UPPER(") != std::string::npos; }

// A value that may stand bare in a filter: a plain decimal number. Anything
// else - a number that did not fit its picture, a text under an empty
// picture - is quoted, so that no typed text is ever read as filter syntax.
bool isPlainNumber(std::string_view v) {
  std::size_t i = 0;
  if (i < v.size() && v[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
  if (i < v.size() && v[i] == '.') {
    ++i;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') ++i, ++digits;
  }
  // For example, "-12.5" counts three digits and ends at its last character, so it is plain. "."
  // has no digits, and "1e3" stops at the "e"; both are quoted.
  return digits > 0 && i == v.size();
}

}  // namespace

QueryByExample::~QueryByExample() = default;

rt::RecordDescription QueryByExample::FieldDescription() {
  rt::RecordDescription d;
  d.name = "QueryFieldQueue";
  // 1741 is the last field's offset, 1740, plus its one byte.
  d.size = 1741;
  d.fields = {{"NAME", "", rt::FieldType::CString, 0, 100, ""},
              {"TITLE", "", rt::FieldType::CString, 100, 100, ""},
              {"PICTURE", "", rt::FieldType::CString, 200, 40, ""},
              {"LOW", "", rt::FieldType::CString, 240, 500, ""},
              {"MIDDLE", "", rt::FieldType::CString, 740, 500, ""},
              {"HIGH", "", rt::FieldType::CString, 1240, 500, ""},
              {"FORCEEDITPICTURE", "", rt::FieldType::Byte, 1740, 1, ""}};
  return d;
}

void QueryByExample::Init(ErrorManager& errors, std::string_view family, IniManager* settings) {
  Errors = &errors;
  Family = cut(family, NameCapacity);
  Settings = settings;
  FieldList = std::make_unique<rt::Queue>(FieldDescription());
  MenuItems = std::make_unique<std::vector<QueryMenuItem>>();
}

void QueryByExample::AddItem(std::string_view name, std::string_view title, std::string_view picture,
                             bool forceEditPicture) {
  // The field list holds pictures without their "@"; BuildFilter puts it back where a picture is
  // needed.
  if (!picture.empty() && picture.front() == '@') picture.remove_prefix(1);
  QueryField f;
  f.NAME = std::string(rt::rtrim(name));
  f.TITLE = std::string(title);
  f.PICTURE = std::string(picture);
  f.FORCEEDITPICTURE = forceEditPicture ? 1 : 0;
  // The buffer is cleared before adding, so the new entry starts blank; PutField then fills the
  // entry just appended, the last one.
  FieldList->clearBuffer();
  FieldList->add();
  PutField(FieldList->count(), f);
}

void QueryByExample::Kill() {
  FieldList.reset();
  MenuItems.reset();
}

bool QueryByExample::Ask(std::uint8_t) {
  // The flag lasts for one call, so the next Ask opens the window again.
  if (choicePending_) {
    choicePending_ = false;
    return FilterFits();
  }
  QueryWindow window(*this);
  return window.Run();
}

std::size_t QueryByExample::Fields() const { return FieldList ? FieldList->count() : 0; }

QueryField QueryByExample::Field(std::size_t n) const {
  QueryField f;
  const auto entry = FieldList->entry(n);
  // A position with no entry, such as 0 or one past the end, yields an all-empty field.
  if (entry.empty()) return f;
  const auto& d = FieldList->description().fields;
  auto text = [&](int i) { return std::string(rt::rtrim(rt::readField(entry, d[static_cast<std::size_t>(i)]).toText())); };
  f.NAME = text(0);
  f.TITLE = text(1);
  f.PICTURE = text(2);
  f.LOW = text(3);
  f.MIDDLE = text(4);
  f.HIGH = text(5);
  f.FORCEEDITPICTURE = static_cast<std::uint8_t>(rt::readField(entry, d[6]).toInteger());
  return f;
}

void QueryByExample::PutField(std::size_t n, const QueryField& f) {
  FieldList->get(n);
  // When the entry cannot be fetched, nothing is written.
  if (FieldList->pointer() != n) return;
  FieldList->field(0).set(rt::Value(f.NAME));
  FieldList->field(1).set(rt::Value(f.TITLE));
  FieldList->field(2).set(rt::Value(f.PICTURE));
  FieldList->field(3).set(rt::Value(f.LOW));
  FieldList->field(4).set(rt::Value(f.MIDDLE));
  FieldList->field(5).set(rt::Value(f.HIGH));
  FieldList->field(6).set(rt::Value(static_cast<std::int64_t>(f.FORCEEDITPICTURE)));
  FieldList->put();
}

void QueryByExample::ClearValues() {
  // Only the values are cleared; names, titles and pictures stay.
  for (std::size_t n = 1; n <= Fields(); ++n) {
    QueryField f = Field(n);
    f.LOW.clear();
    f.MIDDLE.clear();
    f.HIGH.clear();
    PutField(n, f);
  }
}

std::string QueryByExample::QuoteText(std::string_view text) {
  // Cut before quoting, never after: a cut quoted text would lose its
  // closing quote, or half of a doubled one, and so change the filter.
  // Nor inside a character.
  std::string out = "'";
  for (std::string_view rest = text; !rest.empty();) {
    const std::string_view c = rt::cutText(rest, 1);
    const std::size_t needed = c == "'" ? 2 : c.size();
    // The extra 1 keeps room for the closing quote. For example, "it's" becomes "'it''s'", 7
    // bytes; a quote that does not fit in full is dropped together with everything after it.
    if (out.size() + needed + 1 > QuotedCapacity) break;
    out += c;
    if (c == "'") out += '\'';
    rest.remove_prefix(c.size());
  }
  out += '\'';
  return out;
}

bool QueryByExample::FilterFits() {
  // An empty query builds "" and always fits.
  if (BuildFilter().size() <= FilterCapacity) return true;
  if (Errors) Errors->Raise(ErrQbeTooLong);
  return false;
}

// --- Building the filter

void QueryByExample::MergeOperator(const QueryField& field, std::string& picture, Condition& c) const {
  // A middle value makes the bounds inclusive: LOW's ">" becomes ">=" and HIGH's "<" becomes "<=".
  // A middle value alone gets "=".
  if (!field.MIDDLE.empty()) c.op += "=";
  std::size_t split = 0;
  while (split < c.value.size() && split < OperatorCapacity &&
         std::string_view("=<>~").find(c.value[split]) != std::string_view::npos)
    ++split;
  // The leading run of operator characters, at most OperatorCapacity of them, moves from the value
  // to the operator. For example, a middle value "<5" gives raw "<=" and value "5", which ends as
  // "<="; "~<5" gives raw "~<=", which ends as "~<".
  const std::string raw = c.value.substr(0, split) + c.op;
  c.value.erase(0, split);
  // Whatever order the characters came in, the operator is one the filter
  // language reads: "<" with ">" is "<>", a "~" (not) leads, and "~" with "<"
  // or ">" takes no "=" ("~<" is ">=" already). "~" with "<>" is "not
  // unequal", which the language says as "=".
  auto has = [&raw](char ch) { return raw.find(ch) != std::string::npos; };
  std::string op;
  if (has('<') && has('>')) {
    op = has('~') ? "=" : "<>";
  } else {
    if (has('~')) op += '~';
    if (has('<')) op += '<';
    if (has('>')) op += '>';
    if (has('=') && !(has('~') && (has('<') || has('>')))) op += '=';
  }
  c.op = op;
  // A leading "^" asks for a comparison that ignores case.
  if (!c.value.empty() && c.value.front() == '^') {
    c.upper = true;
    c.value = rt::upperText(std::string_view(c.value).substr(1));
  }
  if (containsUpper(field.NAME)) {
    c.upper = true;
    c.value = rt::upperText(c.value);
  }
  // When the value must be typed in its stored form, the picture neither deformats it nor wraps
  // the column in FORMAT.
  if (field.FORCEEDITPICTURE && !isStringPicture(picture)) {
    c.upper = false;
    picture.clear();
  }
}

void QueryByExample::Deformat(std::string& picture, Condition& c) {
  // Text pictures, and entries with no picture, keep their value as typed.
  if (picture.empty() || isStringPicture(picture)) return;
  if (!c.value.empty()) {
    // A value that does not fit the picture stays as typed; it is then
    // quoted rather than left bare (isPlainNumber).
    if (auto p = rt::Picture::parse("@" + picture))
      if (auto v = p->deformat(rt::trimBlanks(c.value))) c.value = v->toText();
  }
  // Once deformatted, the value is compared in stored form, so case and picture no longer apply.
  c.upper = false;
  picture.clear();
}

bool QueryByExample::NextCondition(const QueryField& field, bool second, std::string& picture, Condition& c) const {
  c = {};
  bool more = false;
  // LOW comes first; when HIGH is also set, `more` makes BuildFilter call again with `second` set
  // for the upper bound. MIDDLE is used only when both bounds are empty.
  if (!field.LOW.empty() && !second) {
    c.op = ">";
    c.value = field.LOW;
    more = !field.HIGH.empty();
    MergeOperator(field, picture, c);
    Deformat(picture, c);
  } else if (!field.HIGH.empty()) {
    c.op = "<";
    c.value = field.HIGH;
    MergeOperator(field, picture, c);
    Deformat(picture, c);
  } else {
    c.value = field.MIDDLE;
    MergeOperator(field, picture, c);
    // A leading "*" wins over a trailing one: "*ab*" becomes Contains with the value "ab*".
    if (!c.value.empty() && c.value.front() == '*') {
      c.op = Contains;
      c.value.erase(0, 1);
    } else if (!c.value.empty() && c.value.back() == '*') {
      c.op = Begins;
      c.value.pop_back();
    }
    if (!c.value.empty() && c.value.front() == '^') {
      c.upper = true;
      c.value = rt::upperText(std::string_view(c.value).substr(1));
    }
    // Contains and Begins compare against the formatted text, so their values are not deformatted.
    if (!picture.empty() && !field.FORCEEDITPICTURE && c.op != Contains && c.op != Begins) Deformat(picture, c);
  }
  c.value = cut(c.value, ConditionValueCapacity);
  return more;
}

std::string QueryByExample::BuildFilter() {
  std::string result;
  // Conditions of all entries, and both bounds of one entry, are joined with AND.
  for (std::size_t n = 1; n <= Fields(); ++n) {
    const QueryField field = Field(n);
    for (bool second = false;; second = true) {
      // The picture is taken fresh on each pass, because NextCondition may clear it.
      std::string picture = cut(field.PICTURE, WorkingPictureCapacity);
      Condition c;
      const bool more = NextCondition(field, second, picture, c);
      // An entry with neither operator nor value adds nothing.
      if (!c.value.empty() || !c.op.empty()) {
        std::string expression = field.NAME;
        // Contains and Begins on a picture that is not text match the column's formatted text,
        // without regard to case.
        if ((c.op == Contains || c.op == Begins) && !picture.empty() && !isStringPicture(picture)) {
          expression = "FORMAT(" + field.NAME + ",@" + picture + ")";
          c.upper = true;
        }
        // An empty value after "<>" on a numeric column compares with zero.
        if (c.op == "<>" && c.value.empty() && !isStringPicture(picture)) c.value = "0";
        if (c.upper) {
          c.value = rt::upperText(c.value);
          if (!c.value.empty() && c.value.front() == '^') c.value.erase(0, 1);
          if (!containsUpper(expression)) expression = "UPPER(" + expression + ")";
        }
        const std::string q = QuoteText(c.value);
        std::string condition;
        if (c.op == Contains) {
          condition = "INSTRING(" + q + "," + expression + ",1,1) <> 0";
        } else if (c.op == Begins) {
          // The length passed to SUB counts characters, not bytes, of the unquoted value, so "ab"
          // gives SUB(expression,1,2).
          condition = "SUB(" + expression + ",1," + std::to_string(rt::characterCount(c.value)) + ") = " + q;
        } else {
          // Text pictures are always quoted; other values stay bare only when they are plain
          // decimal numbers.
          const bool quoted = isStringPicture(picture) || !isPlainNumber(c.value);
          condition = "(" + expression + " " + c.op + " " + (quoted ? q : c.value) + ")";
        }
        if (!result.empty()) result += " AND ";
        result += condition;
      }
      if (!more) break;
    }
  }
  return result;
}
