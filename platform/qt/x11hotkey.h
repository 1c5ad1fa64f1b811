#pragma once

#include <mutex>
#include <vector>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>

#include "platform/hotkey.h"

namespace Kelmaride::Platform {

// System-wide hot keys as X11 key grabs on the root window, where the application runs on an X display
// (platform "xcb"). Elsewhere (offscreen, wayland) it registers nothing and Register returns false.
// Made on the user-interface thread after the application object; installed for its lifetime, the
// previous port comes back after. A pressed hot key posts WM_HOTKEY to its owner window.
class X11HotKeyPort : public HotKeyPort, public QAbstractNativeEventFilter
{
public:
    X11HotKeyPort();
    ~X11HotKeyPort() override;
    X11HotKeyPort(const X11HotKeyPort&) = delete;
    X11HotKeyPort& operator=(const X11HotKeyPort&) = delete;

    // Only letters and digits have a key here. False when another client holds the combination.
    bool Register(HWND owner, int id, unsigned modifiers, unsigned virtualKey) override;
    void Unregister(HWND owner, int id) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Whether key grabs are possible at all.
    bool HasDisplay() const { return display_ != nullptr; }

private:
    struct Grab
    {
        HWND owner = 0;
        int id = 0;
        unsigned modifiers = 0; // MOD_ALT ...
        unsigned virtualKey = 0;
        unsigned keyCode = 0;  // X11
        unsigned keyState = 0; // X11 modifier mask, without the lock modifiers
    };

    void Ungrab(const Grab& grab);

    Display* display_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Grab> grabs_;
    HotKeyPort* previous_;
};

} // namespace Kelmaride::Platform
