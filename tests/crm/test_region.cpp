/*
 * Checks how country, province and city names are looked up from two sources, the built-in Chinese
 * lists and a language file. The language, the file's path and the system language id travel in a
 * Settings value given to the country and province lookups, while cities depend on the province
 * text alone. Built-in lookups accept a text that merely contains a known name; lookups in the
 * file need an exact match. Most tests build Settings by hand, and one takes the system id from
 * the environment through Settings::Current.
 */
#include "crm/region.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/applanguage.h"
#include "support/files.h"
#include "support/scopedenv.h"
#include "support/tempfolder.h"

namespace {

namespace Region = Kelmaride::Quorlex::Region;
namespace Language = Kelmaride::Language;
using Strings = std::vector<std::string>;

// Of the ids tried here, this is the one with which the built-in country list is filled.
constexpr std::uint16_t kChinaLangId = 2052;
constexpr std::uint16_t kUsLangId = 1033;

Region::Settings Chinese(std::uint16_t systemLangId)
{
    return {Language::LANG_CHS, "", systemLangId};
}

// The system id alone switches the countries on: English with 2052 gives 13, Chinese with 1033 or
// 1028 gives none. Provinces ignore the id.
TEST(Region, BuiltInCountriesOnlyOnAChineseSystemWhileProvincesAnswerAnyTextHoldingChina)
{
    struct Case
    {
        std::int32_t language;
        std::uint16_t systemLangId;
        std::size_t countries;
    };
    const Case cases[] = {
        {Language::LANG_CHS, kChinaLangId, 13},    {Language::LANG_ENG, kChinaLangId, 13},
        {Language::LANG_CHS_TW, kChinaLangId, 13}, {Language::LANG_CHS, kUsLangId, 0},
        {Language::LANG_ENG, kUsLangId, 0},        {Language::LANG_CHS, 1028, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.systemLangId));
        const Region::Settings settings{c.language, "", c.systemLangId};
        const Strings countries = Region::GetCountryList(settings);
        ASSERT_EQ(countries.size(), c.countries);
        if (!countries.empty()) {
            EXPECT_EQ(countries.front(), "中国");
            EXPECT_EQ(countries.back(), "其它国家");
        }
        // A longer name and a padded one both contain the key, so all three must give the same
        // list.
        for (const char* china : {"中国", "中国大陆", " 中国 "}) {
            const Strings provinces = Region::GetProvinceList(china, settings);
            // Fatal, because provinces[4] below would read past the end of a shorter list.
            ASSERT_EQ(provinces.size(), 34u) << china;
            EXPECT_EQ(provinces.front(), "北京");
            EXPECT_EQ(provinces[4], "内蒙古");
            EXPECT_EQ(provinces.back(), "澳门特区");
        }
        EXPECT_EQ(Region::GetProvinceList("日本", settings), Strings{});
        EXPECT_EQ(Region::GetProvinceList("", settings), Strings{});
    }
}

TEST(Region, TheSystemLocaleDecidesTheBuiltInCountries)
{
    // Both variables take precedence over LANG, so they must be out of the way for LANG to decide.
    const ScopedEnv lcAll("LC_ALL", nullptr);
    const ScopedEnv lcMessages("LC_MESSAGES", nullptr);
    {
        // The inner scope ends this setting before the next LANG is set. Current() is called anew
        // under each one.
        const ScopedEnv lang("LANG", "zh_CN.UTF-8");
        EXPECT_EQ(Region::GetCountryList({Language::LANG_ENG, "", Region::Settings::Current().systemLangId}).size(),
                  13u);
    }
    const ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(Region::GetCountryList({Language::LANG_CHS, "", Region::Settings::Current().systemLangId}), Strings{});
}

// The keys are tried in a fixed order, and where a key stands in the text does not matter: "湖北河北"
// begins with 湖北 but gets the 11 cities of 河北.
TEST(Region, TheFirstProvinceKeyFoundPicksTheCities)
{
    struct Case
    {
        const char* province;
        std::size_t count;
        const char* first;
        const char* last;
    };
    // The text must contain the key and not the reverse, so the lone "北" finds nothing.
    const Case cases[] = {
        {"北京", 18, "东城区", "延庆县"},
        {"重庆市", 40, "万州区", "南川市"},
        {"内蒙古自治区", 13, "呼和浩特市", "阿拉善盟"},
        {"黑龙江省", 13, "哈尔滨市", "大兴安岭地区"},
        {"湖北河北", 11, "石家庄市", "衡水市"}, // "河北" is tested before "湖北"
        {"陕西山西", 11, "太原市", "吕梁市"},   // "山西" before "陕西"
        {"陕西", 10, "西安市", "商洛市"},
        {"新疆", 18, "乌鲁木齐市", "五家渠市"},
        {"台湾省", 4, "台北", "台中"},
        {"香港特区", 1, "香港特区", "香港特区"},
        {"澳门特区", 1, "澳门特区", "澳门特区"},
        {"海南", 21, "海口市", "中沙群岛"},
        {"", 0, nullptr, nullptr},
        {"東京都", 0, nullptr, nullptr},
        {"北", 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.province);
        const Strings cities = Region::GetCityList(c.province);
        ASSERT_EQ(cities.size(), c.count);
        // The empty cases hold null pointers, and front() on an empty list is undefined.
        if (c.count) {
            EXPECT_EQ(cities.front(), c.first);
            EXPECT_EQ(cities.back(), c.last);
        }
    }
}

TEST(Region, AllThirtyFourProvincesHaveCitiesAndTheTableHolds462Names)
{
    std::size_t total = 0;
    for (const std::string& province : Region::GetProvinceList("中国", Chinese(kChinaLangId))) {
        // Each built-in province name goes back through the key search, so a name caught by
        // another province's key would show up in the total.
        const std::size_t count = Region::GetCityList(province).size();
        EXPECT_GT(count, 0u) << province;
        total += count;
    }
    EXPECT_EQ(total, 462u);
}

class JapaneseRegion : public ::testing::Test
{
protected:
    JapaneseRegion()
    {
        // The language file as shipped: UTF-8 with a byte-order mark.
        WriteFile(file_, "\xEF\xBB\xBF[String]\n50001=お知らせ\n"
                         "[Region]\n"
                         "CountryCount=4\n"
                         "Country.0=日本\n"
                         "Country.0.ProvinceCount=4\n"
                         "Country.0.Province.0=北海道\n"
                         "Country.0.Province.1=\n"
                         "Country.0.Province.2=東京都\n"
                         "Country.0.Province.3=沖縄県\n"
                         "Country.1=\n"
                         "Country.2=中国\n"
                         "Country.2.ProvinceCount=1\n"
                         "Country.2.Province.0=上海\n"
                         "Country.3=日本\n"
                         "Country.3.ProvinceCount=1\n"
                         "Country.3.Province.0=二番目\n"
                         "Country.4=数えない\n");
    }
    // The Chinese system id is deliberate: with it the built-in countries would be available, so
    // the results show that the file is used instead.
    Region::Settings Japanese() const { return {Language::LANG_JPN, file_, kChinaLangId}; }

    // Must be declared before file_, whose initializer uses it.
    TempFolder folder_;
    std::string file_ = folder_ / "QuorlexJPN.ini";
};

// CountryCount=4 covers the indexes 0 to 3; index 1 is empty, which leaves three names, the
// repeated one included.
TEST_F(JapaneseRegion, CountriesAndProvincesComeFromTheLanguageFile)
{
    // Empty entries are skipped without ending the count; entries beyond it are not read.
    EXPECT_EQ(Region::GetCountryList(Japanese()), (Strings{"日本", "中国", "日本"}));
    // The first exact match wins; the built-in list is not used even for China.
    EXPECT_EQ(Region::GetProvinceList("日本", Japanese()), (Strings{"北海道", "東京都", "沖縄県"}));
    EXPECT_EQ(Region::GetProvinceList("中国", Japanese()), Strings{"上海"});
    // "日本 " and "中国大陆" fail here although the built-in search would accept such variants of 中国;
    // "数えない" sits at index 4, outside the count.
    for (const char* other : {"韓国", "日本 ", "中国大陆", "数えない", ""})
        EXPECT_EQ(Region::GetProvinceList(other, Japanese()), Strings{}) << other;
}

TEST_F(JapaneseRegion, AMissingFileGivesEmptyLists)
{
    // Even with the Chinese system id there is no falling back to the built-in countries.
    const Region::Settings missing{Language::LANG_JPN, folder_ / "none.ini", kChinaLangId};
    EXPECT_EQ(Region::GetCountryList(missing), Strings{});
    EXPECT_EQ(Region::GetProvinceList("日本", missing), Strings{});
}

} // namespace
