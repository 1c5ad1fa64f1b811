#include "app/serverconfig.h"

#include <algorithm>
#include <cstdint>

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "Server";
constexpr Key<std::int32_t> kUrlsCount{"QuorlexUrlsCount", 0};
// Followed by the index.
constexpr Key<const char*> kUrls{"QuorlexUrls.", kDefaultServerUrl};
constexpr Key<std::int32_t> kCurUrlIndex{"CurQuorlexUrlIndex", 0};
constexpr Key<bool> kIsHttps{"isHttps", false};
constexpr Key<const char*> kUpdateUrl{"UpdateUrl",
                                      "http://www.quorlex.example/product/QuorlexUpdate/QuorlexUpdate.inf"};
constexpr Key<const char*> kWebSiteUrl{"WebSiteUrl", "http://www.quorlex.example"};
// Read, never written.
constexpr Key<const char*> kCenterUrl{"CenterQuorlexUrl", kDefaultServerUrl};

std::string UrlKey(std::int32_t index)
{
    return kUrls.name + Platform::IntToStr(index);
}

} // namespace

ServerConfig::ServerConfig()
{
    Values& values = values_.Unshared();
    values.currentUrl = kDefaultServerUrl;
    values.updateUrl = kUpdateUrl.defaultValue;
    values.webSiteUrl = kWebSiteUrl.defaultValue;
    values.centerQuorlexUrl = kCenterUrl.defaultValue;
    values.isHttps = kIsHttps.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

ServerConfig::~ServerConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void ServerConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = ProgramWideFile();
    const std::int32_t count = AppConfig::Read(file, kSection, kUrlsCount);
    for (std::int32_t i = 0; i < count; ++i)
        values.urls.push_back(file.ReadString(kSection, UrlKey(i), kUrls.defaultValue));
    // Whatever the stored index, a valid one selects the first entry: Save keeps the current server there.
    // An index below an empty list would select nothing; the built-in server stands then.
    if (AppConfig::Read(file, kSection, kCurUrlIndex) < count && count > 0)
        values.currentUrl = values.urls.front();
    values.isHttps = AppConfig::Read(file, kSection, kIsHttps);
    values.updateUrl = AppConfig::Read(file, kSection, kUpdateUrl);
    values.webSiteUrl = AppConfig::Read(file, kSection, kWebSiteUrl);
    values.centerQuorlexUrl = AppConfig::Read(file, kSection, kCenterUrl);
}

void ServerConfig::Save()
{
    try {
        const Values values = values_.Modify([](Values& current) {
            if (std::find(current.urls.begin(), current.urls.end(), current.currentUrl) == current.urls.end())
                current.urls.push_back(current.currentUrl);
            return current;
        });
        Write(values);
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

// Only the current server is kept; entries from index 1 below the list's size stay in the file unread.
void ServerConfig::Write(const Values& values)
{
    Platform::IniFile file = ProgramWideFile();
    const std::int32_t storedCount = AppConfig::Read(file, kSection, kUrlsCount);
    for (auto i = static_cast<std::int32_t>(values.urls.size()); i < storedCount; ++i)
        file.DeleteKey(kSection, UrlKey(i));
    file.WriteInteger(kSection, kUrlsCount.name, 1);
    file.WriteString(kSection, UrlKey(0), values.currentUrl);
    file.WriteInteger(kSection, kCurUrlIndex.name, 0);
    file.WriteString(kSection, kUpdateUrl.name, values.updateUrl);
    file.WriteString(kSection, kWebSiteUrl.name, values.webSiteUrl);
    file.WriteBool(kSection, kIsHttps.name, values.isHttps);
}

} // namespace Kelmaride::Quorlex::AppConfig
