/*
 * Checks the conversion between Unix stamps in milliseconds and the day-based TDateTime values
 * shown to the user. The display zone follows the language setting and not the computer: nine
 * hours ahead of UTC for Japanese, eight for the other languages tried. The tests therefore set
 * the language before converting, and it stays in force until set again. Stamps lose their
 * milliseconds on the way, so a round trip returns whole seconds. The last test covers the value
 * that stands for "no time".
 */
#include "app/unixdatetimehelper.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "platform/datetime.h"
#include "platform/fakeclock.h"
#include "support/scopedenv.h"
#include "test_appconfig_fixture.h"

using Kelmaride::Quorlex::UnixDateTimeHelper;

namespace {

constexpr std::int32_t kChinese = 0;
constexpr std::int32_t kEnglish = 1;
constexpr std::int32_t kJapanese = 2;
constexpr std::int32_t kTraditionalChinese = 3;

// The display language comes from the settings while there is no language object.
class UnixDateTimeHelperTest : public AppConfigTest
{
protected:
    UnixDateTimeHelperTest() { Start(); }
    static void SetLanguage(std::int32_t language) { AppConfig::GetGeneralConfig().SetLanguage(language); }
};

// Gives the expected stamp straight from a clock value, without using the helper under test.
std::int64_t UnixMs(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

} // namespace

TEST_F(UnixDateTimeHelperTest, ZeroIsEightOClockOrNineInJapaneseOnAnyComputer)
{
    // New York is behind UTC, so a conversion through local time would show 31 December 1969
    // instead of the expected day.
    const ScopedTimeZone zone("America/New_York");
    struct Case
    {
        std::int32_t language;
        int hour;
    };
    // Language 5 has no constant above and gets the same 8 o'clock as Chinese.
    const Case cases[] = {{kChinese, 8}, {kEnglish, 8}, {kTraditionalChinese, 8}, {kJapanese, 9}, {5, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        SetLanguage(c.language);
        EXPECT_EQ(Platform::DecodeDateTime(UnixDateTimeHelper::UnixTimeToDateTime(0)),
                  (Platform::DateTimeParts{1970, 1, 1, c.hour, 0, 0, 0}));
    }
}

TEST_F(UnixDateTimeHelperTest, ConversionsInBothDisplayZones)
{
    struct Case
    {
        std::int32_t language;
        std::int64_t unixMs;
        Platform::DateTimeParts shown;
    };
    // 1700000000 s is 2023-11-14 22:13:20 UTC.
    const Case cases[] = {
        {kChinese, 1700000000000, {2023, 11, 15, 6, 13, 20, 0}},
        {kJapanese, 1700000000000, {2023, 11, 15, 7, 13, 20, 0}},
        {kChinese, 1700000000999, {2023, 11, 15, 6, 13, 20, 0}},
        {kChinese, -1000, {1970, 1, 1, 7, 59, 59, 0}},
        {kJapanese, -28800000 - 3600000, {1970, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.unixMs));
        SetLanguage(c.language);
        const Platform::TDateTime value = UnixDateTimeHelper::UnixTimeToDateTime(c.unixMs);
        EXPECT_EQ(Platform::DecodeDateTime(value), c.shown);
        // Integer division cuts the milliseconds off toward zero: 1700000000999 becomes
        // 1700000000000.
        EXPECT_EQ(UnixDateTimeHelper::DateTimeToUnixTime(value), c.unixMs / 1000 * 1000);
        // Encodes the displayed parts separately, so the way back is also tested on a value that
        // the helper did not produce.
        EXPECT_EQ(UnixDateTimeHelper::DateTimeToUnixTime(Platform::EncodeDateTime(
                      c.shown.year, c.shown.month, c.shown.day, c.shown.hour, c.shown.minute, c.shown.second, 0)),
                  c.unixMs / 1000 * 1000);
    }
}

TEST_F(UnixDateTimeHelperTest, MillisecondsAreDroppedTowardZero)
{
    SetLanguage(kChinese);
    EXPECT_EQ(UnixDateTimeHelper::UnixTimeToDateTime(1999), UnixDateTimeHelper::UnixTimeToDateTime(1000));
    // Rounding down would turn -999 into -1000 and show one second before the epoch.
    EXPECT_EQ(UnixDateTimeHelper::UnixTimeToDateTime(-999), UnixDateTimeHelper::UnixTimeToDateTime(0));
    EXPECT_EQ(UnixDateTimeHelper::DateTimeToUnixTime(UnixDateTimeHelper::UnixTimeToDateTime(1234567890123)),
              1234567890000);
}

TEST_F(UnixDateTimeHelperTest, SwitchingToJapaneseShiftsByOneHour)
{
    constexpr double kHourInDays = 1.0 / 24;
    // In days; this is about 0.09 milliseconds, enough to absorb the rounding of the doubles but
    // far below a second.
    constexpr double kToleranceDays = 1e-9;
    const std::int64_t stamp = 1700000000000;
    SetLanguage(kEnglish);
    const Platform::TDateTime english = UnixDateTimeHelper::UnixTimeToDateTime(stamp);
    SetLanguage(kJapanese);
    const Platform::TDateTime japanese = UnixDateTimeHelper::UnixTimeToDateTime(stamp);
    EXPECT_NEAR(japanese - english, kHourInDays, kToleranceDays);
    // The same displayed value is a stamp one hour earlier in Japanese.
    EXPECT_EQ(UnixDateTimeHelper::DateTimeToUnixTime(english), stamp - 3600000);
}

TEST_F(UnixDateTimeHelperTest, NowComesFromTheWallClockInAnyZone)
{
    const ScopedTimeZone zone("Europe/London");
    Platform::FakeClock clock;
    // Declared after the clock, so it is destroyed first and the fake clock outlives its
    // installation.
    const Platform::ScopedClock installed(clock);
    const auto start = std::chrono::system_clock::time_point(Platform::FakeClock::kDefaultStart);
    EXPECT_EQ(UnixDateTimeHelper::NowUnixTime(), UnixMs(start));
    clock.Advance(1234);
    EXPECT_EQ(UnixDateTimeHelper::NowUnixTime(), UnixMs(start) + 1234);
    for (const std::int32_t language : {kChinese, kJapanese}) {
        SetLanguage(language);
        // The clock stands 1234 ms after its start; the round trip drops 234 of them, which leaves
        // 1000.
        EXPECT_EQ(UnixDateTimeHelper::DateTimeToUnixTime(
                      UnixDateTimeHelper::UnixTimeToDateTime(UnixDateTimeHelper::NowUnixTime())),
                  UnixMs(start) + 1000);
    }
}

TEST_F(UnixDateTimeHelperTest, NoTimeIsTheEpochOfEitherZone)
{
    SetLanguage(kChinese);
    // The epoch is a displayed value, 08:00 here and 09:00 in Japanese, so the two differ as
    // numbers although both mean stamp 0.
    const Platform::TDateTime chineseEpoch = UnixDateTimeHelper::Epoch();
    EXPECT_EQ(chineseEpoch, UnixDateTimeHelper::UnixTimeToDateTime(0));
    SetLanguage(kJapanese);
    const Platform::TDateTime japaneseEpoch = UnixDateTimeHelper::Epoch();
    EXPECT_EQ(japaneseEpoch, UnixDateTimeHelper::UnixTimeToDateTime(0));
    EXPECT_NE(chineseEpoch, japaneseEpoch);

    for (const std::int32_t language : {kChinese, kJapanese}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        // Both epochs are recognised in either language, so a value made before a language switch
        // still counts as no time after it.
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(chineseEpoch));
        EXPECT_TRUE(UnixDateTimeHelper::IsNoTime(japaneseEpoch));
        EXPECT_FALSE(UnixDateTimeHelper::IsNoTime(UnixDateTimeHelper::UnixTimeToDateTime(1000)));
        EXPECT_FALSE(UnixDateTimeHelper::IsNoTime(UnixDateTimeHelper::UnixTimeToDateTime(-1000)));
        EXPECT_FALSE(UnixDateTimeHelper::IsNoTime(0.0));
        // Half past eight lies between the two epochs: the check has to match two exact values,
        // not the range between them.
        EXPECT_FALSE(UnixDateTimeHelper::IsNoTime(Platform::EncodeDateTime(1970, 1, 1, 8, 30, 0, 0)));
    }
}
