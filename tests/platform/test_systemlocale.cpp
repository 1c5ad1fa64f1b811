/*
 * Checks how the language id follows from the locale environment: the first of LC_ALL, LC_MESSAGES
 * and LANG that is set and not empty decides alone, and a value the function does not single out
 * ends at 1033. Each table row sets the three variables for one call and names the expected
 * number.
 */
#include "platform/systemlocale.h"

#include <cstdint>
#include <optional>
#include <string>

#include <stdlib.h>

#include <gtest/gtest.h>

#include "support/scopedenv.h"

namespace P = Kelmaride::Platform;

TEST(SystemLocale, LanguageIdOfTheFirstNonEmptyLocaleVariable)
{
    struct Case
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        std::uint16_t expected;
    };
    // The last rows check precedence. With LC_ALL empty, zh_TW in LC_MESSAGES wins over zh_CN in
    // LANG and gives 1028; a "C" in LC_ALL is not empty, so it hides zh_CN and gives 1033.
    const Case cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", 2052},
        {nullptr, nullptr, "zh_CN", 2052},
        {nullptr, nullptr, "zh_SG.UTF-8", 2052},
        {nullptr, nullptr, "zh_Hans_CN", 2052},
        {nullptr, nullptr, "zh_TW.UTF-8", 1028},
        {nullptr, nullptr, "zh_HK", 1028},
        {nullptr, nullptr, "ja_JP.UTF-8", 1041},
        {nullptr, nullptr, "en_GB.UTF-8", 1033},
        {nullptr, nullptr, "de_DE.UTF-8", 1033},
        {nullptr, nullptr, "C", 1033},
        {nullptr, nullptr, "POSIX", 1033},
        {nullptr, nullptr, nullptr, 1033},
        {nullptr, nullptr, "zh_CNX", 1033}, // not a Simplified Chinese territory
        {"ja_JP.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", 1041},
        {"", "zh_TW.UTF-8", "zh_CN.UTF-8", 1028},
        {"", "", "zh_CN.UTF-8", 2052},
        {"C", nullptr, "zh_CN.UTF-8", 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        const ScopedEnv lcAll("LC_ALL", c.lcAll);
        const ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
        const ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(P::GetSystemDefaultLangID(), c.expected);
    }
}
