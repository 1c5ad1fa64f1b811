#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The class library's date-time value: days since 1899-12-30 00:00, the fraction being the time
// of day. Before that day the integer part (towards zero) is the day and the fraction's absolute
// value the time of day: -1.25 is 1899-12-29 06:00. Valid years are 1 to 9999.
namespace Kelmaride::Platform {

using TDateTime = double;

struct DateTimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool operator==(const DateTimeParts&) const = default;
};

// Throw Exception for an invalid date or time (month 13, 30 February, hour 24, year 0...).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);

// Rounded to the nearest millisecond, so a decoded value gives back what was encoded.
// Throws Exception for a value outside the years 1 to 9999 (or not a number).
DateTimeParts DecodeDateTime(TDateTime value);

// Local time now, read through the installed clock.
TDateTime Now();

// Local time, in the process's time zone. A value in the hour skipped by a daylight-saving change
// is moved the way mktime moves it. A value a time_point cannot hold throws Exception.
TDateTime TimePointToDateTime(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point DateTimeToTimePoint(TDateTime value);

// The same, with the value read as UTC.
TDateTime TimePointToUtcDateTime(std::chrono::system_clock::time_point time);
std::chrono::system_clock::time_point UtcDateTimeToTimePoint(TDateTime value);

// Milliseconds since 1970-01-01 00:00 UTC.
TDateTime UnixMsToUtcDateTime(std::int64_t unixMs);
std::int64_t UtcDateTimeToUnixMs(TDateTime value);

// The log's one format: "yyyy-mm-dd hh:nn:ss", 24-hour, zero-padded, milliseconds dropped.
std::string DateTimeToStr(TDateTime value);

} // namespace Kelmaride::Platform
