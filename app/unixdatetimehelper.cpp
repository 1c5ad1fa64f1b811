/*
 * Converts between Unix milliseconds and day-count date-times, shifting the seconds by an offset
 * that follows the interface language. The offset is looked up at each conversion, so the two
 * directions undo each other only while the language stays the same. A round trip also loses the
 * milliseconds.
 */
#include "app/unixdatetimehelper.h"

#include <chrono>
#include <cmath>

#include "app/applanguage.h"
#include "platform/clock.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int64_t kMsPerSecond = 1000;
constexpr double kSecondsPerDay = 86400.0;
// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
// How far a value may be from an epoch and still be "no time": half a millisecond, in days.
constexpr double kNoTimeToleranceDays = 0.5 / (kMsPerSecond * kSecondsPerDay);

std::int64_t DisplayOffsetSeconds()
{
    return Language::InterfaceLanguage() == Language::LANG_JPN ? UnixDateTimeHelper::kJapanOffsetSeconds
                                                               : UnixDateTimeHelper::kChinaOffsetSeconds;
}

Platform::TDateTime SecondsToDateTime(std::int64_t seconds)
{
    return static_cast<double>(seconds) / kSecondsPerDay + kUnixEpochDays;
}

} // namespace

Platform::TDateTime UnixDateTimeHelper::UnixTimeToDateTime(std::int64_t unixMs)
{
    // With the UTC+8 offset, 1999 ms becomes 1 + 28800 = 28801 s, one second past a third of a day
    // after 25569.
    return SecondsToDateTime(unixMs / kMsPerSecond + DisplayOffsetSeconds());
}

std::int64_t UnixDateTimeHelper::DateTimeToUnixTime(Platform::TDateTime value)
{
    // Rounded half to even, as the class library's Round.
    const auto seconds = static_cast<std::int64_t>(std::nearbyint((value - kUnixEpochDays) * kSecondsPerDay));
    // In UTC+8, 25569.5 is 43200 s; less 28800 that leaves 14400 s, returned as 14400000.
    return (seconds - DisplayOffsetSeconds()) * kMsPerSecond;
}

std::int64_t UnixDateTimeHelper::NowUnixTime()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Platform::WallClockNow().time_since_epoch()).count();
}

Platform::TDateTime UnixDateTimeHelper::Epoch()
{
    return UnixTimeToDateTime(0);
}

bool UnixDateTimeHelper::IsNoTime(Platform::TDateTime value)
{
    for (const std::int64_t offset : {kChinaOffsetSeconds, kJapanOffsetSeconds}) {
        // 28800 / 86400 is a third of a day, which a double cannot hold exactly, hence a tolerance
        // instead of equality. A time one second off is still told apart.
        if (std::fabs(value - SecondsToDateTime(offset)) < kNoTimeToleranceDays)
            return true;
    }
    return false;
}

} // namespace Kelmaride::Quorlex
