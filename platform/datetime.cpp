/*
 * Converts between the TDateTime double, calendar parts, Unix milliseconds and system clock time
 * points. Conversions meet in a signed count of linear milliseconds, where day and time of day can
 * be split and added with plain integer arithmetic. ToLinearMs and FromLinearMs are the two places
 * that know the double's odd form before its origin. Values that do not fit the target raise
 * Exception instead of being clamped, and the local-time functions differ from the UTC ones by
 * going through the C library's time zone rules.
 */
#include "platform/datetime.h"

#include <cerrno>
#include <cmath>
#include <cstdio>

#include <time.h>

#include "platform/clock.h"
#include "platform/exception.h"

namespace Kelmaride::Platform {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// 1899-12-30 to 1970-01-01.
constexpr std::int64_t kUnixEpochDays = 25569;
// Added to Unix milliseconds to get linear ones, and subtracted for the way back.
constexpr std::int64_t kUnixEpochMs = kUnixEpochDays * kMsPerDay;
// 0001-01-01 and 9999-12-31, the class library's range.
constexpr std::int64_t kFirstDay = -693593;
constexpr std::int64_t kLastDay = 2958465;
constexpr std::int64_t kFirstMs = kFirstDay * kMsPerDay;
// The first millisecond after the last valid day, so range tests against it are exclusive.
constexpr std::int64_t kEndMs = (kLastDay + 1) * kMsPerDay;

// Values are handled as "linear" milliseconds since 1899-12-30 00:00, where time always runs
// forwards; only the TDateTime double carries the class library's rule for negative days.
[[noreturn]] void ThrowOutOfRange(TDateTime value)
{
    throw Exception("Invalid date-time value: " + std::to_string(value));
}

// The fraction's absolute value is added to the day even when the day is negative: -1.25 gives
// -86400000 + 21600000 = -64800000, which is 06:00 on the day before the origin.
std::int64_t ToLinearMs(TDateTime value)
{
    if (!std::isfinite(value))
        ThrowOutOfRange(value);
    const double dayPart = std::trunc(value);
    // Checked while still a double, because converting a value too large for the integer type is
    // undefined.
    if (dayPart < static_cast<double>(kFirstDay) || dayPart > static_cast<double>(kLastDay))
        ThrowOutOfRange(value);
    const double timePart = std::fabs(value - dayPart);
    const std::int64_t linear =
        static_cast<std::int64_t>(dayPart) * kMsPerDay + std::llround(timePart * static_cast<double>(kMsPerDay));
    // Rounding 23:59:59.9996 of 9999-12-31 runs past the last day.
    if (linear >= kEndMs)
        ThrowOutOfRange(value);
    return linear;
}

// Rounds down where the language's division rounds towards zero. For -64800000 ms and a day of
// 86400000 ms, plain division gives 0, but the moment belongs to day -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

TDateTime FromLinearMs(std::int64_t linear)
{
    const std::int64_t day = FloorDiv(linear, kMsPerDay);
    const double timePart = static_cast<double>(linear - day * kMsPerDay) / static_cast<double>(kMsPerDay);
    // The time of day is never negative here, so on a negative day it is subtracted to move the
    // double away from zero: day -1 with 0.25 gives -1.25, not -0.75.
    return day >= 0 ? static_cast<double>(day) + timePart : static_cast<double>(day) - timePart;
}

TDateTime FromUnixMs(std::int64_t unixMs)
{
    if (unixMs < kFirstMs - kUnixEpochMs || unixMs >= kEndMs - kUnixEpochMs)
        throw Exception("Date-time out of range: " + std::to_string(unixMs) + " ms since 1970");
    return FromLinearMs(unixMs + kUnixEpochMs);
}

// system_clock counts nanoseconds on this platform, which covers only the years 1678 to 2262.
std::chrono::system_clock::time_point TimePointFromUnixMs(std::int64_t unixMs)
{
    using std::chrono::milliseconds;
    using std::chrono::system_clock;
    // Rounding the lower limit up and the upper one down keeps both limits representable, so the
    // conversion to the clock's finer unit below cannot overflow.
    constexpr std::int64_t kMinMs =
        std::chrono::ceil<milliseconds>(system_clock::time_point::min().time_since_epoch()).count();
    constexpr std::int64_t kMaxMs =
        std::chrono::floor<milliseconds>(system_clock::time_point::max().time_since_epoch()).count();
    if (unixMs < kMinMs || unixMs > kMaxMs)
        throw Exception("Date-time out of the system clock's range: " + std::to_string(unixMs) + " ms since 1970");
    return system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(milliseconds(unixMs))};
}

std::int64_t UnixMsOf(std::chrono::system_clock::time_point time)
{
    // Floor instead of truncation, so half a millisecond before 1970 becomes -1 and not 0.
    return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

[[noreturn]] void ThrowInvalidDate(int year, int month, int day)
{
    throw Exception("Invalid date: year " + std::to_string(year) + ", month " + std::to_string(month) + ", day " +
                    std::to_string(day));
}

std::int64_t DayIndex(int year, int month, int day)
{
    // The calendar types keep month and day in a byte, so the ranges are checked before they are built.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        ThrowInvalidDate(year, month, day);
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // Catches days that pass the range test but are missing from the month, such as 30 February or
    // 29 February in a common year.
    if (!date.ok())
        ThrowInvalidDate(year, month, day);
    return std::chrono::sys_days{date}.time_since_epoch().count() + kUnixEpochDays;
}

// The result lies between 0 and 86399999, so adding it to a day's start never reaches the next
// day. A second of 60 is refused, so leap seconds cannot be encoded.
std::int64_t TimeOfDayMs(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw Exception("Invalid time: " + std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                        std::to_string(second) + "." + std::to_string(millisecond));
    return ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

} // namespace

TDateTime EncodeDate(int year, int month, int day)
{
    return FromLinearMs(DayIndex(year, month, day) * kMsPerDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    return FromLinearMs(TimeOfDayMs(hour, minute, second, millisecond));
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    return FromLinearMs(DayIndex(year, month, day) * kMsPerDay + TimeOfDayMs(hour, minute, second, millisecond));
}

DateTimeParts DecodeDateTime(TDateTime value)
{
    const std::int64_t linear = ToLinearMs(value);
    const std::int64_t day = FloorDiv(linear, kMsPerDay);
    // With the floored day the remainder is never negative and stays below 86400000, which fits an
    // int. For -64800000 it is 21600000, and the divisions below give hour 6.
    const auto msOfDay = static_cast<int>(linear - day * kMsPerDay);
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day - kUnixEpochDays}}};

    DateTimeParts parts;
    parts.year = static_cast<int>(date.year());
    parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
    parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
    parts.hour = msOfDay / 3'600'000;
    parts.minute = msOfDay / 60'000 % 60;
    parts.second = msOfDay / 1000 % 60;
    parts.millisecond = msOfDay % 1000;
    return parts;
}

TDateTime Now()
{
    return TimePointToDateTime(WallClockNow());
}

TDateTime TimePointToDateTime(std::chrono::system_clock::time_point time)
{
    const std::int64_t unixMs = UnixMsOf(time);
    // Floored so that a moment just before 1970 is looked up in its own second: -1 ms belongs to
    // second -1.
    const auto seconds = static_cast<time_t>(FloorDiv(unixMs, 1000));
    tm local{};
    if (!localtime_r(&seconds, &local))
        throw Exception("Cannot convert to local time: " + std::to_string(unixMs) + " ms since 1970");
    // The zone's offset is added to the full millisecond count, so the fraction of the second
    // survives: two hours east of UTC adds 7200000.
    return FromUnixMs(unixMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

std::chrono::system_clock::time_point DateTimeToTimePoint(TDateTime value)
{
    const DateTimeParts parts = DecodeDateTime(value);
    tm local{};
    local.tm_year = parts.year - 1900;
    local.tm_mon = parts.month - 1;
    local.tm_mday = parts.day;
    local.tm_hour = parts.hour;
    local.tm_min = parts.minute;
    local.tm_sec = parts.second;
    // A negative value lets mktime decide whether daylight saving applies at that date.
    local.tm_isdst = -1;
    // -1 is also one second before 1970, so only errno tells a failure apart.
    errno = 0;
    const time_t seconds = mktime(&local);
    if (seconds == static_cast<time_t>(-1) && errno != 0)
        throw Exception("Cannot convert from local time: " + DateTimeToStr(value));
    // tm has no field for milliseconds, so they are added afterwards. This also holds before 1970:
    // second -1 with 999 ms gives -1 ms.
    return TimePointFromUnixMs(static_cast<std::int64_t>(seconds) * 1000 + parts.millisecond);
}

TDateTime TimePointToUtcDateTime(std::chrono::system_clock::time_point time)
{
    return FromUnixMs(UnixMsOf(time));
}

std::chrono::system_clock::time_point UtcDateTimeToTimePoint(TDateTime value)
{
    // Two ranges apply in turn: the value must lie in the years 1 to 9999, then within the
    // narrower span of the system clock.
    return TimePointFromUnixMs(UtcDateTimeToUnixMs(value));
}

TDateTime UnixMsToUtcDateTime(std::int64_t unixMs)
{
    return FromUnixMs(unixMs);
}

std::int64_t UtcDateTimeToUnixMs(TDateTime value)
{
    return ToLinearMs(value) - kUnixEpochMs;
}

std::string DateTimeToStr(TDateTime value)
{
    const DateTimeParts p = DecodeDateTime(value);
    // Roomy enough for whatever six ints print: at most 11 characters each plus five separators
    // and the terminator make 72.
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return text;
}

} // namespace Kelmaride::Platform
