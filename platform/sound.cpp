/*
 * Forwards sound requests to the one installed port; without a port, playing returns false and
 * stopping does nothing.
 */
#include "platform/sound.h"

#include <atomic>

namespace Kelmaride::Platform {

namespace {

std::atomic<SoundPort*> installedPort{nullptr};

} // namespace

SoundPort* InstallSoundPort(SoundPort* port)
{
    return installedPort.exchange(port);
}

bool PlaySoundResource(const std::string& name)
{
    // Loaded once, so the null test and the call use the same pointer.
    SoundPort* port = installedPort.load();
    return port && port->PlayResource(name);
}

bool PlaySoundFile(const std::string& path)
{
    SoundPort* port = installedPort.load();
    return port && port->PlayFile(path);
}

void StopSound()
{
    if (SoundPort* port = installedPort.load())
        port->Stop();
}

} // namespace Kelmaride::Platform
