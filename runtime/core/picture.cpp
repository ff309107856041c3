#include "runtime/core/picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "runtime/core/text.h"
#include "runtime/core/fixed_text.h"

namespace rt {
namespace {

constexpr std::size_t kMaxWidth = 255;
constexpr int kMaxPlaces = 30;
constexpr std::int64_t kTicksPerDay = 24LL * 60 * 60 * 100;

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return lowerAscii(c); }


// Reads a run of digits at `pos` as a number (capped to stay small).
std::optional<int> readDigits(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  long long n = 0;
  while (pos < text.size() && isDigit(text[pos])) {
    n = std::min<long long>(n * 10 + (text[pos] - '0'), 1'000'000'000);
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return static_cast<int>(n);
}

std::string padLeft(std::string text, std::size_t width, char fill = ' ') {
  if (text.size() < width) text.insert(0, width - text.size(), fill);
  return text;
}

std::string twoDigits(int n) {
  char out[16];
  std::snprintf(out, sizeof out, "%02d", n);
  return out;
}

int expandYear(int year, std::size_t digits) {
  if (digits > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

}  // namespace

std::optional<Picture> Picture::parse(std::string_view text) {
  std::string s(trimBlanks(text));
  if (!s.empty() && s.front() == '@') s.erase(0, 1);
  if (s.empty()) return std::nullopt;
  std::transform(s.begin(), s.end(), s.begin(), lower);

  Picture p;
  p.text_ = std::string(trimBlanks(text));
  const char letter = s.front();
  std::string_view rest = std::string_view(s).substr(1);
  std::size_t pos = 0;

  if (letter == 's') {
    p.kind_ = Kind::String;
    auto width = readDigits(rest, pos);
    if (pos != rest.size()) return std::nullopt;
    p.width_ = static_cast<std::size_t>(width.value_or(0));
    if (p.width_ > 65535) return std::nullopt;
    return p;
  }

  if (letter == 'd' || letter == 't') {
    p.kind_ = letter == 'd' ? Kind::Date : Kind::Time;
    auto variant = readDigits(rest, pos);
    if (pos != rest.size()) return std::nullopt;
    p.variant_ = variant.value_or(1);
    static constexpr std::size_t dateWidths[] = {8, 10, 12, 18, 8, 10};
    static constexpr std::size_t timeWidths[] = {5, 4, 7, 8};
    if (p.kind_ == Kind::Date) {
      if (p.variant_ < 1 || p.variant_ > 6) return std::nullopt;
      p.width_ = dateWidths[p.variant_ - 1];
    } else {
      if (p.variant_ < 1 || p.variant_ > 4) return std::nullopt;
      p.width_ = timeWidths[p.variant_ - 1];
    }
    return p;
  }

  if (letter != 'n') return std::nullopt;
  p.kind_ = Kind::Number;
  auto at = [&](char c) { return pos < rest.size() && rest[pos] == c; };
  if (at('$')) p.currency_ = true, ++pos;
  if (at('-')) p.leadingSign_ = true, ++pos;
  if (!p.currency_ && at('$')) p.currency_ = true, ++pos;
  if (at('*')) {
    p.fill_ = '*', ++pos;
  } else if (at('0') && pos + 1 < rest.size() && isDigit(rest[pos + 1])) {
    p.fill_ = '0', ++pos;
  }
  p.width_ = static_cast<std::size_t>(readDigits(rest, pos).value_or(0));
  p.grouping_ = p.fill_ == '0' ? '\0' : ',';
  if (at(',')) p.grouping_ = ',', ++pos;
  else if (at('_')) p.grouping_ = '\0', ++pos;
  if (at('.')) {
    ++pos;
    p.places_ = readDigits(rest, pos).value_or(0);
  }
  if (!p.leadingSign_ && at('-')) p.trailingSign_ = true, ++pos;
  if (at('b')) p.blankWhenZero_ = true, ++pos;
  if (pos != rest.size() || p.width_ > kMaxWidth || p.places_ > kMaxPlaces) return std::nullopt;
  return p;
}

std::string Picture::format(const Value& value) const {
  switch (kind_) {
    case Kind::String: {
      std::string text = value.toText();
      if (width_ > 0) text.resize(cutLength(text, width_));
      return text;
    }
    case Kind::Number: return formatNumber(value);
    case Kind::Date: return formatDate(value.toInteger());
    case Kind::Time: return formatTime(value.toInteger());
  }
  return {};
}

std::optional<Value> Picture::deformat(std::string_view typed) const {
  switch (kind_) {
    case Kind::String: {
      std::string_view text = rtrim(typed);
      if (width_ > 0 && characterCount(text) > width_) return std::nullopt;
      return Value(std::string(text));
    }
    case Kind::Number: return deformatNumber(typed);
    case Kind::Date: return deformatDate(typed);
    case Kind::Time: return deformatTime(typed);
  }
  return std::nullopt;
}

std::string Picture::formatNumber(const Value& value) const {
  const Value number = value.toNumber();
  if (blankWhenZero_ && number.isBlank()) return std::string(width_, ' ');

  bool negative = false;
  std::string digits;  // magnitude, with `places_` decimals
  if (number.isInteger()) {
    const std::int64_t v = number.toInteger();
    negative = v < 0;
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    digits = std::to_string(magnitude);
    if (places_ > 0) digits += "." + std::string(static_cast<std::size_t>(places_), '0');
  } else {
    double x = number.toReal();
    if (!std::isfinite(x)) return std::string(std::max<std::size_t>(width_, 1), '#');
    negative = x < 0;
    x = std::fabs(x);
    if (places_ == 0) x = std::round(x);  // half away from zero
    std::string out(static_cast<std::size_t>(kMaxPlaces + 320), '\0');
    const int n = std::snprintf(out.data(), out.size(), "%.*f", places_, x);
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    digits = out;
  }
  if (digits.find_first_not_of("0.") == std::string::npos) negative = false;  // no "-0"

  const std::size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point);
  if (grouping_ != '\0') {
    for (std::size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, 1, grouping_);
  }
  std::string body = whole + fraction;

  std::string front = (negative && !trailingSign_) ? "-" : "";
  if (currency_) front += '$';
  std::string back;
  if (trailingSign_) back = negative ? "-" : " ";

  std::string text;
  if (fill_ == '0' && width_ > 0) {
    const std::size_t used = front.size() + body.size() + back.size();
    if (used < width_) body.insert(0, width_ - used, '0');
    text = front + body + back;
  } else {
    text = padLeft(front + body + back, width_, fill_ == '*' ? '*' : ' ');
  }
  if (width_ > 0 && text.size() > width_) return std::string(width_, '#');
  return text;
}

std::optional<Value> Picture::deformatNumber(std::string_view typed) const {
  std::string_view t = trimBlanks(typed);
  if (t.empty()) return places_ > 0 ? Value(0.0) : Value(0);

  bool negative = false, signSeen = false, currencySeen = false;
  auto takeMarks = [&](bool fromFront) {
    while (!t.empty()) {
      const char c = fromFront ? t.front() : t.back();
      if ((c == '-' || c == '+') && !signSeen) {
        signSeen = true;
        negative = c == '-';
      } else if (c == '$' && !currencySeen) {
        currencySeen = true;
      } else if (c == '*' && fill_ == '*' && fromFront) {
        // the fill shown on display
      } else if (c != ' ') {
        return;
      }
      fromFront ? t.remove_prefix(1) : t.remove_suffix(1);
    }
  };
  takeMarks(true);
  takeMarks(false);

  std::string whole, fraction;
  bool inFraction = false;
  for (char c : t) {
    if (isDigit(c)) {
      (inFraction ? fraction : whole) += c;
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (c == ',' && !inFraction) {
      continue;  // grouping as displayed
    } else {
      return std::nullopt;
    }
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Decimals beyond the picture's would be lost on display: refuse them
  // rather than change what the user typed.
  if (fraction.size() > static_cast<std::size_t>(places_)) {
    if (fraction.find_first_not_of('0', static_cast<std::size_t>(places_)) != std::string::npos)
      return std::nullopt;
    fraction.resize(static_cast<std::size_t>(places_));
  }

  Value value;
  if (places_ == 0) {
    std::uint64_t magnitude = 0;
    if (!whole.empty()) {
      auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), magnitude);
      if (error != std::errc() || magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
      (void)end;
    }
    value = Value(negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude));
  } else {
    const std::string plain = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
    double magnitude = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude);
    if (error != std::errc()) return std::nullopt;
    (void)end;
    value = Value(negative ? -magnitude : magnitude);
  }

  if (negative && !value.isBlank() && !leadingSign_ && !trailingSign_) return std::nullopt;
  if (formatNumber(value).find('#') != std::string::npos) return std::nullopt;
  return value;
}

std::string Picture::formatDate(std::int64_t day) const {
  if (day <= 0) return {};
  const CivilDate date = civilDate(day);
  if (date.year == 0) return std::string(width_, '#');
  const std::string year4 = std::to_string(date.year);
  const std::string year2 = twoDigits(date.year % 100);
  const std::string month = twoDigits(date.month), dayOfMonth = twoDigits(date.day);
  const std::string name = kMonthNames[static_cast<std::size_t>(date.month - 1)];
  switch (variant_) {
    case 1: return month + "/" + dayOfMonth + "/" + year2;
    case 2: return month + "/" + dayOfMonth + "/" + year4;
    case 3: return name.substr(0, 3) + " " + std::to_string(date.day) + ", " + year4;
    case 4: return name + " " + std::to_string(date.day) + ", " + year4;
    case 5: return dayOfMonth + "/" + month + "/" + year2;
    default: return dayOfMonth + "/" + month + "/" + year4;
  }
}

std::optional<Value> Picture::deformatDate(std::string_view typed) const {
  std::string t(trimBlanks(typed));
  if (t.empty()) return Value(0);
  std::transform(t.begin(), t.end(), t.begin(), lower);

  int month = 0;
  std::vector<std::pair<int, std::size_t>> numbers;  // value, digits typed
  std::size_t pos = 0;
  while (pos < t.size()) {
    const char c = t[pos];
    if (isDigit(c)) {
      const std::size_t start = pos;
      const int n = *readDigits(t, pos);
      numbers.emplace_back(n, pos - start);
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      const std::size_t start = pos;
      while (pos < t.size() && std::isalpha(static_cast<unsigned char>(t[pos]))) ++pos;
      const std::string word = t.substr(start, pos - start);
      if (month != 0 || word.size() < 3) return std::nullopt;
      for (std::size_t m = 0; m < kMonthNames.size(); ++m) {
        std::string name = kMonthNames[m];
        std::transform(name.begin(), name.end(), name.begin(), lower);
        if (name.compare(0, word.size(), word) == 0) month = static_cast<int>(m) + 1;
      }
      if (month == 0) return std::nullopt;
    } else if (c == '/' || c == '-' || c == '.' || c == ' ' || c == ',') {
      ++pos;
    } else {
      return std::nullopt;
    }
  }

  // Digits typed without separators: mmddyy, mmddyyyy (or day first).
  // Separators around the run (a slip such as "/01012000") do not count.
  if (month == 0 && numbers.size() == 1 && (numbers[0].second == 6 || numbers[0].second == 8)) {
    const std::string all = t.substr(t.find_first_of("0123456789"), numbers[0].second);
    numbers = {{std::stoi(all.substr(0, 2)), 2},
               {std::stoi(all.substr(2, 2)), 2},
               {std::stoi(all.substr(4)), all.size() - 4}};
  }

  int year = 0, day = 0;
  if (month != 0) {
    if (numbers.size() != 2) return std::nullopt;
    day = numbers[0].first;
    year = expandYear(numbers[1].first, numbers[1].second);
  } else {
    if (numbers.size() != 3) return std::nullopt;
    const bool dayFirst = variant_ == 5 || variant_ == 6;
    month = numbers[dayFirst ? 1 : 0].first;
    day = numbers[dayFirst ? 0 : 1].first;
    year = expandYear(numbers[2].first, numbers[2].second);
  }
  const std::int64_t n = dayNumber(year, month, day);
  if (n == 0) return std::nullopt;
  return Value(n);
}

std::string Picture::formatTime(std::int64_t time) const {
  if (time <= 0) return {};
  const std::int64_t ticks = (time - 1) % kTicksPerDay;
  const int hours = static_cast<int>(ticks / 360000);
  const int minutes = static_cast<int>(ticks / 6000 % 60);
  const int seconds = static_cast<int>(ticks / 100 % 60);
  switch (variant_) {
    case 1: return twoDigits(hours) + ":" + twoDigits(minutes);
    case 2: return twoDigits(hours) + twoDigits(minutes);
    case 3: {
      const int twelve = hours % 12 == 0 ? 12 : hours % 12;
      return padLeft(std::to_string(twelve), 2) + ":" + twoDigits(minutes) + (hours < 12 ? "AM" : "PM");
    }
    default: return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
  }
}

std::optional<Value> Picture::deformatTime(std::string_view typed) const {
  std::string t(trimBlanks(typed));
  if (t.empty()) return Value(0);
  std::transform(t.begin(), t.end(), t.begin(), lower);

  int half = 0;  // 1 morning, 2 afternoon
  for (auto [suffix, which] : {std::pair{"am", 1}, {"pm", 2}, {"a", 1}, {"p", 2}}) {
    const std::string_view s = suffix;
    if (t.size() >= s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0) {
      half = which;
      t.resize(t.size() - s.size());
      break;
    }
  }
  t = std::string(trimBlanks(t));

  std::vector<int> parts;
  std::size_t pos = 0;
  if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) {
    // Digits only: h, hh, hmm, hhmm, hhmmss.
    if (t.size() > 6) return std::nullopt;
    const std::size_t hourDigits = t.size() <= 2 ? t.size() : (t.size() % 2 == 0 ? 2 : 1);
    parts.push_back(std::stoi(t.substr(0, hourDigits)));
    for (std::size_t i = hourDigits; i < t.size(); i += 2) parts.push_back(std::stoi(t.substr(i, 2)));
  } else {
    while (pos < t.size()) {
      auto n = readDigits(t, pos);
      if (!n) return std::nullopt;
      parts.push_back(*n);
      if (pos < t.size()) {
        if (t[pos] != ':' && t[pos] != '.') return std::nullopt;
        if (++pos == t.size()) return std::nullopt;
      }
    }
  }
  if (parts.empty() || parts.size() > 3) return std::nullopt;
  int hours = parts[0];
  const int minutes = parts.size() > 1 ? parts[1] : 0;
  const int seconds = parts.size() > 2 ? parts[2] : 0;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  if (half != 0) {
    if (hours < 1 || hours > 12) return std::nullopt;
    hours = hours % 12 + (half == 2 ? 12 : 0);
  } else if (hours > 23) {
    return std::nullopt;
  }
  return Value((static_cast<std::int64_t>(hours) * 3600 + minutes * 60 + seconds) * 100 + 1);
}

}  // namespace rt
