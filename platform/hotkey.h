#pragma once

#include "platform/messages.h"

// The system-wide hot key as the Windows call knows it, behind a port: the Qt layer installs the
// real one where the desktop allows a key grab, tests a recording fake.
namespace Kelmaride::Platform {

inline constexpr unsigned MOD_ALT = 0x1;
inline constexpr unsigned MOD_CONTROL = 0x2;
inline constexpr unsigned MOD_SHIFT = 0x4;
inline constexpr unsigned MOD_WIN = 0x8;

// Posted to the owner window when its hot key is pressed: wParam is the hot key's ID, lParam holds the
// modifiers in its low word and the virtual key in its high word.
inline constexpr UINT WM_HOTKEY = 0x0312;

class HotKeyPort
{
public:
    virtual ~HotKeyPort() = default;
    // False when the key cannot be had (held by another program, no desktop that offers a grab).
    virtual bool Register(HWND owner, int id, unsigned modifiers, unsigned virtualKey) = 0;
    virtual void Unregister(HWND owner, int id) = 0;
};

// Installs the port for the process and returns the previous one; nullptr: no port.
HotKeyPort* InstallHotKeyPort(HotKeyPort* port);

// Through the installed port; without one nothing is registered and the result is false.
bool RegisterHotKey(HWND owner, int id, unsigned modifiers, unsigned virtualKey);
void UnregisterHotKey(HWND owner, int id);

} // namespace Kelmaride::Platform
