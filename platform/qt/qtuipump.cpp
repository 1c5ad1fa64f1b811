#include "platform/qt/qtuipump.h"

#include <exception>

#include <QMetaObject>

#include "platform/qt/applicationevents.h"

namespace Kelmaride::Platform {

QtUiPump::QtUiPump(UiThread& ui) : ui_(ui)
{
    ui_.Queue().SetWakeUpHook([this] { Schedule(); });
    // Messages posted before the hook existed woke nobody.
    Schedule();
}

QtUiPump::~QtUiPump()
{
    // Once this returns no hook runs, so no worker can post to this object any more; Qt drops what is queued.
    ui_.Queue().SetWakeUpHook(nullptr);
}

void QtUiPump::Schedule()
{
    // A queued call is delivered by any running loop, modal ones too; one pending call serves many posts.
    if (!scheduled_.exchange(true))
        QMetaObject::invokeMethod(this, "Pump", Qt::QueuedConnection);
}

void QtUiPump::Pump()
{
    // Cleared first: a post while handlers run (a modal loop among them) must schedule another pump.
    scheduled_ = false;
    try {
        ui_.ProcessMessages();
    } catch (...) {
        Schedule(); // the messages behind the failed one still wait
        HandleApplicationException(std::current_exception());
    }
}

} // namespace Kelmaride::Platform
