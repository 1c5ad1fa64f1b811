#include "ui/main/unbiddenwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/balloons/balloonwindow.h"
#include "ui/common/pressguard.h"

namespace Kelmaride::Quorlex {

UnbiddenWindow::UnbiddenWindow(QWidget& window)
    : QObject(&window), window_(window), returnTo_(QApplication::activeWindow()), settle_(new QTimer(this))
{
    settle_->setObjectName(QStringLiteral("Timer_Settle"));
    settle_->setSingleShot(true);
    // The balloons' moment: less than anyone takes to see a window that appeared and aim at it.
    settle_->setInterval(Balloon::kSettleMs);
    // Shown in the moment between a dialog closing and the window under it getting the focus back,
    // the window it belongs to is where the operator works.
    if (returnTo_ == nullptr && window.parentWidget() != nullptr)
        returnTo_ = window.parentWidget()->window();
}

void UnbiddenWindow::Show(QWidget& window)
{
    if (Waiting(window) || window.isVisible())
        return;
    auto* guard = new UnbiddenWindow(window);
    // Asked of the window system before the window exists there; the guard below holds where it is not
    // honoured.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window.setWindowModality(Qt::NonModal);
    window.show();
    guard->settle_->start();
    if (QWindow* handle = window.windowHandle()) {
        handle->installEventFilter(guard);
        // Sees the presses first: one in the moment the window appears, with its release, reaches
        // neither the window nor the guard, so it does not turn to the window either.
        handle->installEventFilter(new Ui::PressGuard(guard->settle_, guard));
    }
}

bool UnbiddenWindow::Waiting(const QWidget& window)
{
    const auto* guard = window.findChild<UnbiddenWindow*>(QString(), Qt::FindDirectChildrenOnly);
    return guard != nullptr && guard->waiting_;
}

void UnbiddenWindow::Bring(QWidget& window)
{
    if (auto* guard = window.findChild<UnbiddenWindow*>(QString(), Qt::FindDirectChildrenOnly);
        guard != nullptr && guard->waiting_) {
        guard->TurnTo();
        return;
    }
    window.show();
    window.raise();
    window.activateWindow();
}

bool UnbiddenWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (!waiting_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Past the moment the window appeared: the press turns to it and acts in it.
        TurnTo();
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (returnTo_ != nullptr && returnTo_->isVisible())
            if (QWidget* target = returnTo_->focusWidget() != nullptr ? returnTo_->focusWidget() : returnTo_.data())
                QCoreApplication::sendEvent(target, event);
        return true;
    case QEvent::FocusIn:
        if (returnTo_ != nullptr && returnTo_->isVisible())
            returnTo_->activateWindow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UnbiddenWindow::TurnTo()
{
    waiting_ = false;
    window_.setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Told to the shown window directly: setting the widget's flags would hide it.
    window_.overrideWindowFlags(window_.windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
    if (QWindow* handle = window_.windowHandle())
        handle->setFlags(window_.windowFlags());
    window_.raise();
    window_.activateWindow();
}

} // namespace Kelmaride::Quorlex
