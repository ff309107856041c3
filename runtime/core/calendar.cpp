/*
 * Converts between civil dates and the 4GL's day numbers by shifting a days-since-1970 count so
 * that 28 December 1800 becomes day 1. dayNumber validates its input first and civilDate inverts
 * the same arithmetic; both give zero outside 1800 to 9999.
 */
#include "runtime/core/calendar.h"

namespace rt {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr std::int64_t daysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March so the leap day falls at year's end: January and February belong
  // to the previous year, and doy counts days from 1 March.
  y -= m <= 2;
  // Floor division into 400-year eras of 146097 days, correct for negative years as well.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// One less than 28 December 1800, so that date is day 1: 31 December 1800 gives 3 + 1 = 4.
constexpr std::int64_t kDayZero = daysFromCivil(1800, 12, 28) - 1;
constexpr std::int64_t kLastDay = daysFromCivil(9999, 12, 31) - kDayZero;

}  // namespace

int daysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 1900 is not a leap year (divisible by 100 but not 400); 2000 is.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

std::int64_t dayNumber(int year, int month, int day) {
  if (month < 1 || month > 12 || year > 9999 || year < 1800) return 0;
  if (day < 1 || day > daysInMonth(year, month)) return 0;
  const std::int64_t n = daysFromCivil(year, month, day) - kDayZero;
  // 1 January 1800 passes the year check but lies before day 1, so it gives 0.
  return n >= 1 ? n : 0;
}

CivilDate civilDate(std::int64_t dayNumber) {
  if (dayNumber < 1 || dayNumber > kLastDay) return {};
  // Shifts back to the March-based count, whose day 0 is 1 March of year 0, 719468 days before
  // 1970-01-01.
  std::int64_t z = dayNumber + kDayZero + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Adds the year back for January and February, undoing the March-based year.
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

}  // namespace rt
