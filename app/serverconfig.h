#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex::AppConfig {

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

    std::string GetCurrentUrl() const;
    void SetCurrentUrl(const std::string& url);
    std::string GetUpdateUrl() const;
    std::string GetWebSiteUrl() const;
    std::string GetCenterQuorlexUrl() const;
    bool GetIsHttps() const;
    void SetIsHttps(bool isHttps);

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
    void Assign(const ServerConfig& other);

    mutable std::mutex mutex_;
    Values values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
