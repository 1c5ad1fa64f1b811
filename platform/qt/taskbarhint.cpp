/*
 * Adds two states to an X11 window's _NET_WM_STATE property, asking the window manager to leave
 * the window out of task bar and pager. KeepOffTaskBar reads the states already there, appends the
 * missing ones and writes the whole list back, so existing states survive.
 */
#include "platform/qt/taskbarhint.h"

#include <algorithm>
#include <vector>

#include <QGuiApplication>
#include <QWidget>

// After Qt: Xlib defines macros that Qt's headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Kelmaride::Platform {

namespace {

constexpr char kX11PlatformName[] = "xcb";
// The property length is counted in 32-bit units, so this allows 64 atoms.
constexpr long kMaxStates = 64;

std::vector<Atom> WindowStates(::Display* display, ::Window window, Atom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> states;
    // A window without the property reports type 0 and so yields an empty list.
    if (XGetWindowProperty(display, window, property, 0, kMaxStates, False, XA_ATOM, &type, &format, &count, &left,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && data != nullptr) {
        // Xlib returns format 32 data as an array of longs, even where a long has 64 bits; Atom
        // has that same width.
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        states.assign(atoms, atoms + count);
    }
    if (data != nullptr)
        XFree(data);
    return states;
}

} // namespace

void KeepOffTaskBar(QWidget* window)
{
    if (window == nullptr || QGuiApplication::platformName() != QLatin1String(kX11PlatformName))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ::Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return;
    // winId creates the native window if there is none yet, so the property can be set before the
    // first show.
    const auto id = static_cast<::Window>(window->winId());
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    // Qt merges its own states into what the window holds when it maps it; a repeated show adds nothing.
    std::vector<Atom> states = WindowStates(display, id, property);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const Atom state = XInternAtom(display, name, False);
        if (std::find(states.begin(), states.end(), state) == states.end())
            states.push_back(state);
    }
    XChangeProperty(display, id, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    // Xlib buffers requests; this sends them without waiting for later traffic.
    XFlush(display);
}

} // namespace Kelmaride::Platform
