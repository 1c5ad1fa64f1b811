#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Kelmaride::Quorlex {

// The proxy settings as the login and options dialogs edit them: the type as ComboBox_ProxyType lists
// it (0 browser settings, 1 HTTP proxy, 2 none) and the configured HTTP proxy as typed, its host and
// port trimmed of the blanks of every script (ProxyPanel::Typed).
struct ProxyFields
{
    static constexpr int kTypeCount = 3;
    static constexpr int kHttpIndex = 1;

    int typeIndex = 0;
    std::string server;
    std::string port;
    std::string user;
    std::string password;
    bool operator==(const ProxyFields&) const = default;

    // The settings' values: the configured HTTP proxy, not the desktop's, whatever the type.
    static ProxyFields Read();
    // Writes the type into the settings (not yet to disk); only the HTTP type takes the fields, so
    // another keeps the configured proxy for the day it is chosen again. A port that is no proxy port
    // keeps the stored one.
    void Apply() const;
};

// Why the HTTP proxy's host and port cannot be used: the user text to say.
struct ProxyRefusal
{
    std::int32_t textId;
    const char16_t* text;
    bool operator==(const ProxyRefusal&) const = default;
};
// The first fault of the host and port, both trimmed already; nothing when they can be used.
std::optional<ProxyRefusal> CheckHttpProxy(const std::string& host, const std::string& port);

} // namespace Kelmaride::Quorlex
