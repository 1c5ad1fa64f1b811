#pragma once

#include <string>
#include <vector>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// The vendor's chat server, where no setting names another.
inline constexpr char kDefaultServerUrl[] = "http://chat.quorlex.example/quorlex";

// Section "Server" of the program-wide file. Every member locks: the login worker replaces the values
// while other threads read them.
class ServerConfig
{
public:
    ServerConfig();
    ~ServerConfig();
    ServerConfig(const ServerConfig&) = delete;
    ServerConfig& operator=(const ServerConfig&) = delete;

    void Save();

    std::string GetCurrentUrl() const { return values_.Get(&Values::currentUrl); }
    void SetCurrentUrl(const std::string& url) { values_.Set(&Values::currentUrl, url); }
    std::string GetUpdateUrl() const { return values_.Get(&Values::updateUrl); }
    std::string GetWebSiteUrl() const { return values_.Get(&Values::webSiteUrl); }
    std::string GetCenterQuorlexUrl() const { return values_.Get(&Values::centerQuorlexUrl); }
    bool GetIsHttps() const { return values_.Get(&Values::isHttps); }
    void SetIsHttps(bool isHttps) { values_.Set(&Values::isHttps, isHttps); }

private:
    friend void Load(const std::string& path);

    struct Values
    {
        std::vector<std::string> urls;
        std::string currentUrl;
        std::string updateUrl;
        std::string webSiteUrl;
        std::string centerQuorlexUrl;
        bool isHttps = false;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const ServerConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
