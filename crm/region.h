#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Choices for the card's country, province and city boxes; the operator may always type another text.
namespace Kelmaride::Quorlex::Region {

// What the lists depend on: the interface language, its language file and the system's locale.
struct Settings
{
    std::int32_t language = 0;
    std::string languageFile;
    std::uint16_t systemLangId = 0;

    // The running program's.
    static Settings Current();
};

// Built afresh on every call: the language file may have been switched.
std::vector<std::string> GetCountryList(const Settings& settings = Settings::Current());
std::vector<std::string> GetProvinceList(const std::string& country, const Settings& settings = Settings::Current());
// The built-in Chinese cities of the first province key found in the text; no language test.
std::vector<std::string> GetCityList(const std::string& province);

} // namespace Kelmaride::Quorlex::Region
