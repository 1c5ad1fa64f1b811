/*
 * Answers idle-time questions from the installed port, held in one atomic pointer, or with neutral
 * values without one.
 */
#include "platform/idletime.h"

#include <atomic>

namespace Kelmaride::Platform {

namespace {

std::atomic<IdleTimePort*> installedPort{nullptr};

} // namespace

IdleTimePort* InstallIdleTimePort(IdleTimePort* port)
{
    return installedPort.exchange(port);
}

std::uint32_t UserIdleMs()
{
    // One load serves both the test and the call.
    IdleTimePort* port = installedPort.load();
    return port ? port->IdleMs() : 0;
}

std::string UserIdleSource()
{
    IdleTimePort* port = installedPort.load();
    return port ? port->Source() : std::string();
}

} // namespace Kelmaride::Platform
