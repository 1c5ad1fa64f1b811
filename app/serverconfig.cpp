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
constexpr char kDefaultServerUrl[] = "http://chat.quorlex.example/quorlex";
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
    values_.currentUrl = kDefaultServerUrl;
    values_.updateUrl = kUpdateUrl.defaultValue;
    values_.webSiteUrl = kWebSiteUrl.defaultValue;
    values_.centerQuorlexUrl = kCenterUrl.defaultValue;
    values_.isHttps = kIsHttps.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

ServerConfig::~ServerConfig()
{
    Save();
}

// Not yet shared while the constructor runs, so no lock.
void ServerConfig::Read()
{
    const Platform::IniFile file = ProgramWideFile();
    const std::int32_t count = AppConfig::Read(file, kSection, kUrlsCount);
    for (std::int32_t i = 0; i < count; ++i)
        values_.urls.push_back(file.ReadString(kSection, UrlKey(i), kUrls.defaultValue));
    // Whatever the stored index, a valid one selects the first entry: Save keeps the current server there.
    // An index below an empty list would select nothing; the built-in server stands then.
    if (AppConfig::Read(file, kSection, kCurUrlIndex) < count && count > 0)
        values_.currentUrl = values_.urls.front();
    values_.isHttps = AppConfig::Read(file, kSection, kIsHttps);
    values_.updateUrl = AppConfig::Read(file, kSection, kUpdateUrl);
    values_.webSiteUrl = AppConfig::Read(file, kSection, kWebSiteUrl);
    values_.centerQuorlexUrl = AppConfig::Read(file, kSection, kCenterUrl);
}

void ServerConfig::Save()
{
    try {
        Values values;
        {
            std::lock_guard lock(mutex_);
            if (std::find(values_.urls.begin(), values_.urls.end(), values_.currentUrl) == values_.urls.end())
                values_.urls.push_back(values_.currentUrl);
            values = values_;
        }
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

void ServerConfig::Assign(const ServerConfig& other)
{
    std::scoped_lock lock(mutex_, other.mutex_);
    values_ = other.values_;
}

std::string ServerConfig::GetCurrentUrl() const
{
    std::lock_guard lock(mutex_);
    return values_.currentUrl;
}

void ServerConfig::SetCurrentUrl(const std::string& url)
{
    std::lock_guard lock(mutex_);
    values_.currentUrl = url;
}

std::string ServerConfig::GetUpdateUrl() const
{
    std::lock_guard lock(mutex_);
    return values_.updateUrl;
}

std::string ServerConfig::GetWebSiteUrl() const
{
    std::lock_guard lock(mutex_);
    return values_.webSiteUrl;
}

std::string ServerConfig::GetCenterQuorlexUrl() const
{
    std::lock_guard lock(mutex_);
    return values_.centerQuorlexUrl;
}

bool ServerConfig::GetIsHttps() const
{
    std::lock_guard lock(mutex_);
    return values_.isHttps;
}

void ServerConfig::SetIsHttps(bool isHttps)
{
    std::lock_guard lock(mutex_);
    values_.isHttps = isHttps;
}

} // namespace Kelmaride::Quorlex::AppConfig
