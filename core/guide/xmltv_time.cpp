/*
 * Reads a guide's time from fixed digit positions, turns the date into a day count and then takes
 * the zone offset off. Both date conversions work in eras of 400 years (146097 days) whose years
 * begin on 1 March, so a leap day comes last in its year.
 */
#include "core/guide/xmltv_time.h"

namespace kestro::guide {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number written by `count` digits at `at`, or -1.
int digits(std::string_view text, std::size_t at, std::size_t count) {
  if (at + count > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    // A character below '0' wraps to a huge unsigned value, so one comparison rejects it too.
    const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
    if (digit > 9) return -1;
    value = value * 10 + static_cast<int>(digit);
  }
  return value;
}

}  // namespace

std::int64_t days_from_civil(int year, unsigned month, unsigned day) {
  // Howard Hinnant's algorithm: exact for every Gregorian date.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero; the shift by 399 rounds negative years down, keeping
  // year_of_era in 0..399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 2024-03-01: era 5, year_of_era 24 and day_of_year 0 give 730485 + 8766 - 719468 = 19783.
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

CivilDate civil_from_days(std::int64_t days) {
  // Howard Hinnant's algorithm, as above.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil one: day 0
  // gives era 4, yoe 369 and month 1, hence 1970.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::optional<std::int64_t> parse_xmltv_time(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  const int year = digits(value, 0, 4);
  const int month = digits(value, 4, 2);
  const int day = digits(value, 6, 2);
  const int hour = digits(value, 8, 2);
  const int minute = digits(value, 10, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    return std::nullopt;
  }
  std::size_t at = 12;
  int second = 0;
  // Seconds count only when a digit directly follows the minutes, and then two are required; 60
  // runs into the next minute.
  if (at < value.size() && is_digit(value[at])) {
    second = digits(value, at, 2);
    if (second < 0 || second > 60) return std::nullopt;
    at += 2;
  }
  std::int64_t seconds = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                         std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second;
  while (at < value.size() && value[at] == ' ') ++at;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) {
    const int offset_hours = digits(value, at + 1, 2);
    const int offset_minutes = digits(value, at + 3, 2);
    if (offset_hours >= 0 && offset_minutes >= 0) {
      const std::int64_t offset = offset_hours * 3600 + offset_minutes * 60;
      // A zone ahead of UTC is subtracted: 20240101123000 +0100 is 11:30 UTC, 1704108600 seconds.
      // An offset without four digits is ignored.
      seconds += value[at] == '+' ? -offset : offset;
    }
  }
  return seconds * 1000;
}

}  // namespace kestro::guide
