/*
 * Forwards hot key calls to the installed port, which is held in one atomic pointer and not owned
 * here.
 */
#include "platform/hotkey.h"

#include <atomic>

namespace Kelmaride::Platform {

namespace {

std::atomic<HotKeyPort*> installedPort{nullptr};

} // namespace

HotKeyPort* InstallHotKeyPort(HotKeyPort* port)
{
    return installedPort.exchange(port);
}

bool RegisterHotKey(HWND owner, int id, unsigned modifiers, unsigned virtualKey)
{
    // Loaded once, so the pointer tested is the pointer called.
    HotKeyPort* port = installedPort.load();
    return port && port->Register(owner, id, modifiers, virtualKey);
}

void UnregisterHotKey(HWND owner, int id)
{
    if (HotKeyPort* port = installedPort.load())
        port->Unregister(owner, id);
}

} // namespace Kelmaride::Platform
