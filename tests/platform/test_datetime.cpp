/*
 * Checks the conversions between TDateTime, calendar parts, Unix milliseconds, system clock time
 * points and local time. A TDateTime is a double that counts days from 1899-12-30 and keeps the
 * time of day in its fraction. The tests pair known values in both directions where the conversion
 * can be undone, and expect an Exception for parts that form no date, for values outside the years
 * 1 to 9999 and for results the target type cannot hold. Local conversions depend on the
 * process-wide TZ, which the local fixture saves and puts back.
 */
#include "platform/datetime.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <time.h>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/fakeclock.h"

namespace Kelmaride::Platform {

// Stands in the named namespace so that GoogleTest finds it by argument-dependent lookup, both for
// failure messages and for PrintToString in the traces.
void PrintTo(const DateTimeParts& p, std::ostream* os)
{
    *os << p.year << '-' << p.month << '-' << p.day << ' ' << p.hour << ':' << p.minute << ':' << p.second << '.'
        << p.millisecond;
}

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

TDateTime Encode(const DateTimeParts& p)
{
    return EncodeDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond);
}

TEST(DateTimeTest, KnownValues)
{
    struct Case
    {
        TDateTime value;
        DateTimeParts parts;
        // False where decoding loses the spelling: -0.5 decodes to noon on 1899-12-30, which
        // encodes as 0.5.
        bool encodesToValue;
    };
    // A negative value is not a plain offset: -1.25 is day -1, 1899-12-29, plus a quarter of a
    // day, hence 06:00 and not 18:00 the day before. The 61.0 row checks that 1900 has no 29
    // February, since 1 February is day 33 and 1 March comes 28 days later.
    const Case cases[] = {
        {0.0, {1899, 12, 30, 0, 0, 0, 0}, true},
        {1.0, {1899, 12, 31, 0, 0, 0, 0}, true},
        {2.5, {1900, 1, 1, 12, 0, 0, 0}, true},
        {61.0, {1900, 3, 1, 0, 0, 0, 0}, true},
        {36585.0, {2000, 2, 29, 0, 0, 0, 0}, true},
        {45000.0, {2023, 3, 15, 0, 0, 0, 0}, true},
        {45351.75, {2024, 2, 29, 18, 0, 0, 0}, true},
        // Before the base day the time of day is the fraction's absolute value.
        {-1.0, {1899, 12, 29, 0, 0, 0, 0}, true},
        {-1.25, {1899, 12, 29, 6, 0, 0, 0}, true},
        {-2.75, {1899, 12, 28, 18, 0, 0, 0}, true},
        // Day 0 has two spellings; encoding gives the positive one.
        {-0.5, {1899, 12, 30, 12, 0, 0, 0}, false},
        {-693593.0, {1, 1, 1, 0, 0, 0, 0}, true},
        {2958465.0, {9999, 12, 31, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(DecodeDateTime(c.value), c.parts);
        if (c.encodesToValue) {
            EXPECT_DOUBLE_EQ(Encode(c.parts), c.value);
        }
    }
    EXPECT_DOUBLE_EQ(EncodeDate(2023, 3, 15), 45000.0);
    EXPECT_DOUBLE_EQ(EncodeTime(18, 0, 0, 0), 0.75);
}

TEST(DateTimeTest, EveryMillisecondSurvivesARoundTrip)
{
    // The days cover both ends of the calendar and both sides of the base day. Near day 2958465
    // neighbouring doubles lie 2^-31 of a day apart, about 0.04 ms, so each millisecond still has
    // a value of its own that rounding can find.
    const DateTimeParts days[] = {
        {1, 1, 1, 0, 0, 0, 0},       {1899, 12, 29, 23, 59, 59, 0}, {1899, 12, 30, 0, 0, 0, 0},
        {1970, 1, 1, 12, 30, 15, 0}, {2026, 12, 12, 7, 26, 31, 0},  {9999, 12, 31, 23, 59, 59, 0},
    };
    for (DateTimeParts parts : days) {
        for (int ms = 0; ms < 1000; ++ms) {
            parts.millisecond = ms;
            const DateTimeParts decoded = DecodeDateTime(Encode(parts));
            ASSERT_EQ(decoded, parts);
        }
    }
}

TEST(DateTimeTest, DecodingRoundsToTheNearestMillisecond)
{
    const TDateTime oneMs = 1.0 / 86'400'000;
    EXPECT_EQ(DecodeDateTime(45000.0 + 0.4 * oneMs).millisecond, 0);
    EXPECT_EQ(DecodeDateTime(45000.0 + 0.6 * oneMs).millisecond, 1);
    // Rounding up at the end of a day moves to the next day, before the base day as after it.
    EXPECT_EQ(DecodeDateTime(45000.0 - 0.4 * oneMs), (DateTimeParts{2023, 3, 15, 0, 0, 0, 0}));
    // -1.9999999954 is 1899-12-29 23:59:59.9996.
    EXPECT_EQ(DecodeDateTime(-2.0 + 0.4 * oneMs), (DateTimeParts{1899, 12, 30, 0, 0, 0, 0}));
    // Here the time part is 86,399,999.4 ms and rounds down to the last millisecond of 1899-12-29.
    // With 0.4 it was 86,399,999.6 ms, which rounds up to a full day and carries over.
    EXPECT_EQ(DecodeDateTime(-2.0 + 0.6 * oneMs), (DateTimeParts{1899, 12, 29, 23, 59, 59, 999}));
}

TEST(DateTimeTest, InvalidDatesAndTimesThrow)
{
    // Each row breaks one rule. 1900-02-29 is among them because a century year is a leap year
    // only when 400 divides it, as it does 2000 in the known values.
    const DateTimeParts invalid[] = {
        {2023, 13, 1, 0, 0, 0, 0},  {2023, 0, 1, 0, 0, 0, 0},  {2023, 2, 30, 0, 0, 0, 0},   {2023, 2, 29, 0, 0, 0, 0},
        {1900, 2, 29, 0, 0, 0, 0},  {2023, 4, 31, 0, 0, 0, 0}, {2023, 1, 0, 0, 0, 0, 0},    {2023, 1, 32, 0, 0, 0, 0},
        {2023, 1, 257, 0, 0, 0, 0}, // day 1 if it were kept in a byte
        {0, 1, 1, 0, 0, 0, 0},      {10000, 1, 1, 0, 0, 0, 0}, {-1, 1, 1, 0, 0, 0, 0},      {2023, 1, 1, 24, 0, 0, 0},
        {2023, 1, 1, 0, 60, 0, 0},  {2023, 1, 1, 0, 0, 60, 0}, {2023, 1, 1, 0, 0, 0, 1000}, {2023, 1, 1, -1, 0, 0, 0},
        {2023, 1, 1, 0, 0, 0, -1},
    };
    for (const DateTimeParts& parts : invalid) {
        SCOPED_TRACE(testing::PrintToString(parts));
        EXPECT_THROW(Encode(parts), Exception);
    }
    EXPECT_THROW(EncodeDate(2023, 2, 29), Exception);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), Exception);
}

TEST(DateTimeTest, ValuesOutsideTheCalendarThrowOnDecoding)
{
    // -693593 and 2958465 are the first and last day of the calendar, so -693594 and 2958466 lie
    // just one day outside. NaN compares false with everything, so a check of the form "below the
    // minimum or above the maximum" would let it through.
    const TDateTime invalid[] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        -693594.0,
        2958466.0,
        2958465.0 + (86'400'000 - 0.4) / 86'400'000, // rounds past 9999-12-31
        1e300,
    };
    for (const TDateTime value : invalid) {
        SCOPED_TRACE(testing::Message() << "value " << value);
        EXPECT_THROW(DecodeDateTime(value), Exception);
        EXPECT_THROW(DateTimeToStr(value), Exception);
    }
}

TEST(DateTimeTest, DateTimeToStrWritesTheLogFormat)
{
    // Milliseconds are cut off, not rounded: 31.999 seconds still prints as 31. The year is padded
    // to four digits.
    const struct
    {
        TDateTime value;
        const char* text;
    } cases[] = {
        {EncodeDateTime(2026, 12, 12, 7, 26, 31, 0), "2026-12-12 07:26:31"},
        {EncodeDateTime(2026, 12, 12, 7, 26, 31, 999), "2026-12-12 07:26:31"},
        {EncodeDateTime(2024, 2, 29, 23, 59, 59, 0), "2024-02-29 23:59:59"},
        {0.0, "1899-12-30 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-693593.0, "0001-01-01 00:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeToStr(c.value), c.text) << "value " << c.value;
}

TEST(DateTimeTest, UnixMillisecondsAreUtc)
{
    // 1970-01-01 is day 25569, so value 0.0 lies 25569 × 86,400,000 ms before it. The last row is
    // 06:00 on 1899-12-29, only 18 hours or 64,800,000 ms earlier, although the numbers differ by
    // 1.25.
    const struct
    {
        std::int64_t unixMs;
        TDateTime value;
    } cases[] = {
        {0, 25569.0},
        {86'400'000, 25570.0},
        {-86'400'000, 25568.0},
        {1'700'000'000'123, EncodeDateTime(2023, 11, 14, 22, 13, 20, 123)},
        {-2'209'161'600'000, 0.0},
        {-2'209'226'400'000, -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unix ms " << c.unixMs);
        EXPECT_DOUBLE_EQ(UnixMsToUtcDateTime(c.unixMs), c.value);
        EXPECT_EQ(UtcDateTimeToUnixMs(c.value), c.unixMs);
    }
    // The extremes of 64 bits are about 10^11 days away from 1970, far beyond the year 9999 or the
    // year 1.
    EXPECT_THROW(UnixMsToUtcDateTime(std::numeric_limits<std::int64_t>::max()), Exception);
    EXPECT_THROW(UnixMsToUtcDateTime(std::numeric_limits<std::int64_t>::min()), Exception);
}

TEST(DateTimeTest, UtcTimePointConversions)
{
    const system_clock::time_point noon1970 = sys_days{1970y / 1 / 1} + 12h;
    EXPECT_DOUBLE_EQ(TimePointToUtcDateTime(noon1970), 25569.5);
    EXPECT_EQ(UtcDateTimeToTimePoint(25569.5), noon1970);

    // Parts of a millisecond are dropped towards the past, before 1970 too.
    const system_clock::time_point justBefore1970 = sys_days{1970y / 1 / 1} - 500us;
    // Half a millisecond before 1970 goes down to -1 ms and so to 23:59:59.999; cutting towards
    // zero would give midnight of 1970 instead.
    EXPECT_EQ(DecodeDateTime(TimePointToUtcDateTime(justBefore1970)), (DateTimeParts{1969, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(DecodeDateTime(TimePointToUtcDateTime(noon1970 + 999us)).millisecond, 0);

    // The system clock cannot hold year 1; that must be an error, not an overflow.
    EXPECT_THROW(UtcDateTimeToTimePoint(EncodeDate(1, 1, 1)), Exception);
}

// Local time depends on TZ; each test sets it and puts the process's zone back.
class DateTimeLocalTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // An unset TZ and an empty one can mean different zones, so the flag is kept beside the
        // text. The text is copied because a later setenv may invalidate what getenv returned.
        hadTz_ = tz != nullptr;
        savedTz_ = tz ? tz : "";
    }

    void TearDown() override
    {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; not every local time function does so by itself.
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

TEST_F(DateTimeLocalTest, LocalConversionsFollowTheZoneAndItsSummerTime)
{
    // These POSIX zone strings carry their own rules, so no zone database is needed. Their offset
    // is what local time needs to reach UTC: CET-1 is one hour ahead and <-03>3 is three hours
    // behind. Noon UTC is therefore 13:00 in January and, with summer time, 14:00 in July.
    const struct
    {
        const char* zone;
        system_clock::time_point utc;
        DateTimeParts local;
    } cases[] = {
        {"UTC0", sys_days{2024y / 1 / 15} + 12h, {2024, 1, 15, 12, 0, 0, 0}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", sys_days{2024y / 1 / 15} + 12h + 250ms, {2024, 1, 15, 13, 0, 0, 250}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", sys_days{2024y / 7 / 15} + 12h, {2024, 7, 15, 14, 0, 0, 0}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", sys_days{2024y / 1 / 1} - 30min, {2024, 1, 1, 0, 30, 0, 0}},
        {"<-03>3", sys_days{2024y / 1 / 1} + 1h, {2023, 12, 31, 22, 0, 0, 0}},
        {"<-03>3", sys_days{1899y / 12 / 30} + 1h, {1899, 12, 29, 22, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << testing::PrintToString(c.local));
        UseZone(c.zone);
        const TDateTime local = TimePointToDateTime(c.utc);
        // The last row falls before the base day: 22:00 on 1899-12-29 is about -1.9167, so the way
        // back to UTC must again read the fraction as a positive time of day.
        EXPECT_EQ(DecodeDateTime(local), c.local);
        EXPECT_EQ(DateTimeToTimePoint(local), c.utc);
    }
}

TEST_F(DateTimeLocalTest, NowReadsTheInstalledClock)
{
    UseZone("<+08>-8");
    // 23:26:31 UTC on the 11th is 07:26:31 on the 12th in a zone eight hours ahead, so the date
    // has to change along with the hour.
    FakeClock clock(0, sys_days{2026y / 12 / 11} + 23h + 26min + 31s);
    ScopedClock installed(clock);

    EXPECT_EQ(DateTimeToStr(Now()), "2026-12-12 07:26:31");
    clock.Advance(1500);
    EXPECT_EQ(DecodeDateTime(Now()), (DateTimeParts{2026, 12, 12, 7, 26, 32, 500}));
}

} // namespace
} // namespace Kelmaride::Platform
