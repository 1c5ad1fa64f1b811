#include "ui/common/pressguard.h"

#include <utility>

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

namespace Kelmaride::Ui {

PressGuard::PressGuard(const QTimer* settle, QObject* owner, std::function<void()> released)
    : QObject(owner), settle_(settle), released_(std::move(released))
{
}

void PressGuard::Reset()
{
    swallowing_ = false;
    down_ = false;
}

bool PressGuard::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The first button down starts a press afresh, also after a release the window never saw.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!down_ || mouse->buttons() == mouse->button()) {
            swallowing_ = false;
            intact_ = true;
        }
        if (settle_->isActive())
            swallowing_ = true;
        down_ = true;
        return swallowing_;
    }
    case QEvent::MouseButtonRelease: {
        const bool swallow = swallowing_ || !down_ || !intact_;
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
            swallowing_ = false;
            if (std::exchange(down_, false) && released_)
                // After the release has reached the window's parts, so they still see what was pressed.
                QMetaObject::invokeMethod(parent(), released_, Qt::QueuedConnection);
        }
        return swallow;
    }
    default:
        return false;
    }
}

} // namespace Kelmaride::Ui
