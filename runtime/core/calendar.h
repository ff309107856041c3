#pragma once
// The 4GL's calendar: dates are day numbers counted from day 1 = 28 December
// 1800 (so day 4 is 31 December 1800 and day 0 means "no date"), on the
// proleptic Gregorian calendar, for the years 1800 to 9999.
#include <cstdint>

namespace rt {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// 0 for an impossible date or one outside the years counted.
std::int64_t dayNumber(int year, int month, int day);
// All zero for a day number outside the years counted.
CivilDate civilDate(std::int64_t dayNumber);
int daysInMonth(int year, int month);

}  // namespace rt
