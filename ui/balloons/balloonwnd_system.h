/*
 * Declares a tray balloon with one text label and a close image; ShowWnd can be called again for
 * each notice, since it overwrites the label's text.
 */
#pragma once

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

// The balloon of system notices.
class TBalloonWnd_System_Form : public Balloon::FadingBalloon
{
public:
    explicit TBalloonWnd_System_Form(Balloon::TrayRectFn trayRect);

    void ShowWnd(const Balloon::TWndDateMessage& notice);

    QLabel* Label1 = nullptr;
    QLabel* Image_Close = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace Kelmaride::Quorlex
