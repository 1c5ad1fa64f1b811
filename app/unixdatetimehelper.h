#pragma once

#include <cstdint>

#include "platform/datetime.h"

namespace Kelmaride::Quorlex {

// Server time stamps (Unix milliseconds) and displayed date-time values. Displayed times use a fixed
// offset by the interface language, UTC+9 in Japanese and UTC+8 otherwise, whatever the computer's zone.
// The language comes from the language object, or from the general settings when there is none.
class UnixDateTimeHelper
{
public:
    static constexpr std::int64_t kChinaOffsetSeconds = 28800;
    static constexpr std::int64_t kJapanOffsetSeconds = 32400;

    // Milliseconds dropped (toward zero), display offset added.
    static Platform::TDateTime UnixTimeToDateTime(std::int64_t unixMs);
    // Rounded to the whole second, display offset taken off; whole seconds in ms.
    static std::int64_t DateTimeToUnixTime(Platform::TDateTime value);

    // Now as a server time stamp, from the wall clock. Stamp "now" with this, never with
    // DateTimeToUnixTime(Now()): the local time is not the display zone.
    static std::int64_t NowUnixTime();
    // UnixTimeToDateTime(0): the "no time" value of the current display zone.
    static Platform::TDateTime Epoch();
    // True when the value is the epoch in either display zone (UTC+8 or UTC+9), so a "no time" value
    // stored before a language switch is still recognised.
    static bool IsNoTime(Platform::TDateTime value);
};

} // namespace Kelmaride::Quorlex
