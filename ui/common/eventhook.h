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
        Install(watched, type, [handler = std::move(handler)](QEvent&) { handler(); });
    }
    // The handler reads the event (a mouse press's button and position), before the watched object.
    static void Install(QObject* watched, QEvent::Type type, std::function<void(QEvent&)> handler)
    {
        watched->installEventFilter(new EventHook(type, std::move(handler), watched));
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type_)
            handler_(*event);
        return false;
    }

private:
    EventHook(QEvent::Type type, std::function<void(QEvent&)> handler, QObject* parent)
        : QObject(parent), type_(type), handler_(std::move(handler))
    {
    }

    QEvent::Type type_;
    std::function<void(QEvent&)> handler_;
};

} // namespace Kelmaride::Quorlex
