#pragma once

#include <cstdint>
#include <string>

// How long the user has not touched keyboard or mouse, as the Windows call for the last input knows
// it, behind a port: the Qt layer installs the real one, tests a fake.
namespace Kelmaride::Platform {

class IdleTimePort
{
public:
    virtual ~IdleTimePort() = default;
    // Milliseconds since the user's last input.
    virtual std::uint32_t IdleMs() = 0;
    // Where the time comes from, for the log.
    virtual std::string Source() const = 0;
};

// Installs the port for the process and returns the previous one; nullptr: no port.
IdleTimePort* InstallIdleTimePort(IdleTimePort* port);

// UI thread. 0 without a port: nobody is ever idle.
std::uint32_t UserIdleMs();
// Empty without a port.
std::string UserIdleSource();

} // namespace Kelmaride::Platform
