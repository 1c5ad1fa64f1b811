#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace Kelmaride::Quorlex {

// A window system may leave no window with the keyboard when a dialog of the client closes, above all
// while a window the program opened by itself comes up without taking the focus. When a dialog closes
// and no window of the client is active, the main window takes the keyboard back, its focus where it
// was.
class DialogFocusReturn : public QObject
{
public:
    // Watches the dialogs for as long as the main window lives; it is the window's child.
    static void Install(QWidget& mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DialogFocusReturn(QWidget& mainWindow);
    void GiveBack();

    QWidget& main_;
};

} // namespace Kelmaride::Quorlex
