#pragma once

#include <cstdint>
#include <string>

#include <QObject>

#include "platform/idletime.h"

struct _XDisplay;

namespace Kelmaride::Platform {

// The desktop's idle time from the X11 screen-saver extension on Qt's own display; where there is
// none (Wayland, offscreen), the time since the last key or mouse input in our own windows.
// Installed for its lifetime.
class QtIdleTimePort : public QObject, public IdleTimePort
{
public:
    QtIdleTimePort();
    ~QtIdleTimePort() override;
    QtIdleTimePort(const QtIdleTimePort&) = delete;
    QtIdleTimePort& operator=(const QtIdleTimePort&) = delete;

    std::uint32_t IdleMs() override;
    std::string Source() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IdleTimePort* previous_;
    _XDisplay* display_ = nullptr;
    std::uint32_t lastInputTick_;
};

} // namespace Kelmaride::Platform
