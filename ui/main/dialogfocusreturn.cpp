#include "ui/main/dialogfocusreturn.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "ui/main/unbiddenwindow.h"

namespace Kelmaride::Quorlex {

namespace {

// The window system hands the focus on a moment after a window goes; looked at again after this.
constexpr int kSettleMs = 300;

} // namespace

DialogFocusReturn::DialogFocusReturn(QWidget& mainWindow) : QObject(&mainWindow), main_(mainWindow) {}

void DialogFocusReturn::Install(QWidget& mainWindow)
{
    qApp->installEventFilter(new DialogFocusReturn(mainWindow));
}

bool DialogFocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    // Only while the operator works in the client: a dialog that closes while another program has the
    // keyboard takes nothing from it.
    if (event->type() == QEvent::Hide && watched != &main_ && qobject_cast<QDialog*>(watched) != nullptr &&
        static_cast<QWidget*>(watched)->isWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive) {
        QTimer::singleShot(0, this, [this] { GiveBack(); });
        QTimer::singleShot(kSettleMs, this, [this] { GiveBack(); });
    }
    return false;
}

void DialogFocusReturn::GiveBack()
{
    if (!main_.isVisible() || main_.isMinimized() || QApplication::activeModalWidget() != nullptr)
        return;
    // Neither the dialog gone nor a window the program opened by itself, not turned to yet, counts.
    const QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible() && !UnbiddenWindow::Waiting(*active))
        return;
    main_.activateWindow();
}

} // namespace Kelmaride::Quorlex
