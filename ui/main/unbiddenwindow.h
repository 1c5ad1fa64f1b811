#pragma once

#include <QObject>
#include <QPointer>

class QEvent;
class QTimer;
class QWidget;

namespace Kelmaride::Quorlex {

// A window the program opens by itself, not at the operator's request, must not take what the operator
// is typing or clicking elsewhere. It is shown without the focus and without blocking anything; until
// the operator clicks into it, keys that reach it anyway (a window system that focuses new windows
// whatever they ask) go on to the window that had the focus, which gets the focus back. The click that
// turns to it acts in it too; one in the moment the window appears was meant for what was there before,
// and does nothing at all: the window goes on waiting.
class UnbiddenWindow : public QObject
{
    Q_OBJECT

public:
    // Shows the top-level window so. The guard is the window's child and goes with it.
    static void Show(QWidget& window);
    // Shown so, and not yet turned to.
    static bool Waiting(const QWidget& window);
    // The operator asked for the window: it comes forward with the focus, turned to if it waited.
    static void Bring(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UnbiddenWindow(QWidget& window);
    void TurnTo();

    QWidget& window_;
    // The window the operator was working in when this one appeared.
    QPointer<QWidget> returnTo_;
    bool waiting_ = true;
    // Runs from the show for as long as a press may still be meant for what was there before.
    QTimer* settle_;
};

} // namespace Kelmaride::Quorlex
