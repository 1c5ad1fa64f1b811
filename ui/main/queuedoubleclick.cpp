/*
 * Filters the mouse events of the queue's viewport and remembers the visitor under the last two
 * presses. A double-click passes only if its first press hit the same visitor; otherwise it is
 * swallowed and a single press is sent in its place.
 */
#include "ui/main/queuedoubleclick.h"

#include <utility>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>

#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

QueueDoubleClick::QueueDoubleClick(QAbstractItemView& view) : QObject(&view), view_(view) {}

void QueueDoubleClick::Install(QAbstractItemView& view)
{
    view.viewport()->installEventFilter(new QueueDoubleClick(view));
}

QString QueueDoubleClick::VisitorAt(const QPoint& point) const
{
    return view_.indexAt(point).siblingAtColumn(0).data(VisitorQueueModel::kVisitorIdRole).toString();
}

bool QueueDoubleClick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QString under = VisitorAt(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        previous_ = std::exchange(last_, Press{under, mouse->timestamp()});
        return false;
    }
    // If the double-click's own press was delivered too, it has the same timestamp and sits in
    // last_. With presses at 1000 and 1180 and a double-click at 1180, the first click is
    // previous_.
    const Press& first = last_.time == mouse->timestamp() ? previous_ : last_;
    if (!under.isEmpty() && under == first.visitorId)
        return false;
    QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                      mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
    // The sent press passes through this filter again and is recorded in last_, so it needs the
    // real time for the next comparison.
    press.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(watched, &press);
    return true;
}

} // namespace Kelmaride::Quorlex
