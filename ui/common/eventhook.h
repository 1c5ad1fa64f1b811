#pragma once

#include <functional>
#include <utility>

#include <QEvent>
#include <QObject>

namespace Kelmaride::Quorlex {

// Calls a handler when the watched object receives one kind of event, for the component events Qt
// has no signal for (a list's drop-down opening or closing, an edit taking the focus). The event goes
// on as usual. Owned by the watched object.
class EventHook : public QObject
{
public:
    static void Install(QObject* watched, QEvent::Type type, std::function<void()> handler)
    {
        watched->installEventFilter(new EventHook(type, std::move(handler), watched));
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            handler_();
        return false;
    }

private:
    EventHook(QEvent::Type type, std::function<void()> handler, QObject* parent)
        : QObject(parent), type_(type), handler_(std::move(handler))
    {
    }

    QEvent::Type type_;
    std::function<void()> handler_;
};

} // namespace Kelmaride::Quorlex
