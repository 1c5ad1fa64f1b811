#pragma once

#include <string>

// Opening a document or web address with the desktop's default program, behind a port: tests
// install a recording fake, so no browser starts.
namespace Kelmaride::Platform {

class ShellOpenPort
{
public:
    virtual ~ShellOpenPort() = default;
    // False when the desktop could not open it.
    virtual bool Open(const std::string& url) = 0;
};

// Installs the port for the process and returns the previous one; nullptr: the desktop's own.
ShellOpenPort* InstallShellOpenPort(ShellOpenPort* port);

// UI thread. As the shell's default action reports it: above 32 when opened, 32 or less on failure.
int ShellOpen(const std::string& url);

} // namespace Kelmaride::Platform
