// Times as XMLTV guides write them: "YYYYMMDDhhmmss +zzzz".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestro::guide {

// Milliseconds since the epoch (UTC). Seconds may be left out
// ("YYYYMMDDhhmm"); the offset may follow with or without a blank; a zone
// name instead of an offset ("GMT", "BST") counts as UTC. Nothing when the
// value is not a time.
std::optional<std::int64_t> parse_xmltv_time(std::string_view value);

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(int year, unsigned month, unsigned day);

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};
// The date of a day counted from 1970-01-01 (the inverse of days_from_civil).
CivilDate civil_from_days(std::int64_t days);

}  // namespace kestro::guide
