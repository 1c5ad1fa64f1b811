#pragma once

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

// The balloon of passing information (visitors coming and going, page trails, operators' status).
class TBallonWnd_Common_Form : public Balloon::FadingBalloon
{
public:
    explicit TBallonWnd_Common_Form(Balloon::TrayRectFn trayRect);

    void ShowWnd(const Balloon::TWndDateMessage& notice);

    QLabel* Label1 = nullptr; // one centred line
    QLabel* Label2 = nullptr; // message line of a page trail
    QLabel* Label3 = nullptr; // title line of a page trail
    QLabel* Image_Close = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int lastType_ = -100;
};

} // namespace Kelmaride::Quorlex
