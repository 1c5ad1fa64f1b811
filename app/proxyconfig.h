#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// The proxy types as kept in memory; the file swaps the numbers of the last two.
constexpr std::uint8_t PROXY_TYPE_IE = 0;
constexpr std::uint8_t PROXY_TYPE_NONE = 1;
constexpr std::uint8_t PROXY_TYPE_HTTP = 2;

// Whether a proxy can listen on the port: 1 to 65535.
bool IsProxyPort(std::int32_t port);
// A proxy port typed as a decimal number from 1 to 65535; nothing for anything else.
std::optional<std::int32_t> ProxyPortOf(const std::string& text);

// Section "Proxy", always in "data\chat\Config.ini" of the program folder. Every member locks: the
// login worker saves and reloads while request threads read. Under PROXY_TYPE_IE the host and port
// come from the desktop's proxy setting at each call.
class ProxyConfig
{
public:
    ProxyConfig();
    // Writes nothing: only SaveAll and the login worker save these values.
    ~ProxyConfig() = default;
    ProxyConfig(const ProxyConfig&) = delete;
    ProxyConfig& operator=(const ProxyConfig&) = delete;

    void Save();

    std::uint8_t GetType() const { return values_.Get(&Values::type); }
    void SetType(std::uint8_t type) { values_.Set(&Values::type, type); }

    // The effective values, by type.
    std::string GetServer() const;
    std::int32_t GetPort() const;
    std::string GetUser() const;
    std::string GetPassword() const;

    // The HTTP proxy configured here, whatever the type: what the options and login dialogs edit.
    struct HttpProxy
    {
        std::string server;
        std::int32_t port = 0;
        std::string user;
        std::string password;
    };
    HttpProxy GetConfigured() const;

    void SetServer(const std::string& server) { values_.Set(&Values::server, server); }
    void SetPort(std::int32_t port) { values_.Set(&Values::port, port); }
    void SetUser(const std::string& user) { values_.Set(&Values::user, user); }
    void SetPassword(const std::string& password) { values_.Set(&Values::password, password); }

    // The desktop's proxy as "host:port" (from "http_proxy", else "HTTP_PROXY"), or empty when none is set.
    static std::string ReadIEProxyServer();
    // The host and port that the desktop's proxy gives for the protocol; empty and 0 when none.
    static void ParseIEProxy(const std::string& protocol, std::string& host, std::int32_t& port);

private:
    friend void Load(const std::string& path);

    // Host and port read in one step: the desktop's under the browser type, else the configured ones.
    std::pair<std::string, std::int32_t> EffectiveHostAndPort() const;

    struct Values
    {
        std::uint8_t type = PROXY_TYPE_IE;
        std::string server;
        std::int32_t port = 0;
        std::string user;
        std::string password;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const ProxyConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
