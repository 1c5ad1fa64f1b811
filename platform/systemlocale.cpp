#include "platform/systemlocale.h"

#include <cstdlib>
#include <string_view>

namespace Kelmaride::Platform {

namespace {

std::string_view LocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace

std::uint16_t GetSystemDefaultLangID()
{
    std::string_view name = LocaleName();
    // "zh_CN.UTF-8@modifier": only language and territory (or script) count.
    name = name.substr(0, name.find_first_of(".@"));
    const std::string_view language = name.substr(0, name.find('_'));

    if (name == "zh_CN" || name == "zh_SG" || name.starts_with("zh_Hans"))
        return kLangIdChineseSimplified;
    if (name == "zh_TW" || name == "zh_HK")
        return kLangIdChineseTraditional;
    if (language == "ja")
        return kLangIdJapanese;
    // English, "C", "POSIX", unset, and every language the client has no interface for: the client
    // only asks whether the system is Simplified Chinese, so they need no IDs of their own.
    return kLangIdEnglishUs;
}

} // namespace Kelmaride::Platform
