/*
 * Reports how long the user has been idle, from a source chosen once in the constructor: the X
 * server's screen-saver timer if its extension answers, otherwise the time since an event filter
 * last saw input. A non-null display_ marks the first choice, and IdleMs and Source both branch on
 * it. The destructor puts back the port found at construction, so nested ports must be destroyed
 * in reverse order.
 */
#include "platform/qt/qtidletime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
// Xlib's macro hides Qt's event type of that name.
#undef KeyPress

#include "platform/clock.h"

namespace Kelmaride::Platform {

namespace {

constexpr char kX11PlatformName[] = "xcb";

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

} // namespace

QtIdleTimePort::QtIdleTimePort() : previous_(InstallIdleTimePort(this)), lastInputTick_(GetTickCount())
{
    if (QGuiApplication::platformName() == QLatin1String(kX11PlatformName)) {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        ::Display* display = x11 ? x11->display() : nullptr;
        int eventBase = 0;
        int errorBase = 0;
        if (display != nullptr && XScreenSaverQueryExtension(display, &eventBase, &errorBase))
            display_ = display;
    }
    // A filter on the application object sees events for all objects of the main thread, so
    // windows need not register themselves.
    if (display_ == nullptr && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
}

QtIdleTimePort::~QtIdleTimePort()
{
    InstallIdleTimePort(previous_);
}

std::uint32_t QtIdleTimePort::IdleMs()
{
    if (display_ != nullptr) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        std::uint32_t idle = 0;
        // A failed allocation or query leaves 0, which reads as an active user.
        if (info != nullptr && XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info))
            idle = static_cast<std::uint32_t>(info->idle);
        XFree(info);
        return idle;
    }
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    return GetTickCount() - lastInputTick_;
}

std::string QtIdleTimePort::Source() const
{
    return display_ != nullptr ? "X11 screen saver extension" : "input in the client's own windows";
}

bool QtIdleTimePort::eventFilter(QObject* watched, QEvent* event)
{
    if (IsInput(event->type()))
        lastInputTick_ = GetTickCount();
    return QObject::eventFilter(watched, event);
}

} // namespace Kelmaride::Platform
