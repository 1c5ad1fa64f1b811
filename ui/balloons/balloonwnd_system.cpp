/*
 * Shows a notice's title in a small fading balloon at the tray; each new notice reuses the same
 * window, replacing the text and restarting the display, and a mouse press closes it.
 */
#include "ui/balloons/balloonwnd_system.h"

#include <QLabel>

namespace Kelmaride::Quorlex {

namespace {

constexpr QSize kPictureSize(194, 50);
constexpr int kShownMs = 5000;
constexpr int kFadeStepMs = 100;

} // namespace

TBalloonWnd_System_Form::TBalloonWnd_System_Form(Balloon::TrayRectFn trayRect)
    : FadingBalloon("BalloonWnd_System_Form", kPictureSize, std::move(trayRect), kShownMs, kFadeStepMs)
{
    SetPicture(Balloon::BackgroundPicture(size(), QColor(0xEE, 0xF4, 0xFE), false));
    Label1 = Balloon::ColouredLabel(this, "Label1", QColor(0x30, 0x58, 0x9C));
    Label1->setGeometry(10, 6, 164, 40);
    Label1->setWordWrap(true);
    // With the 194-pixel picture width the image starts at x = 176, clear of the label, which ends
    // at 10 + 164 = 174.
    Image_Close = Balloon::NewCloseImage(this, width() - 18);
}

void TBalloonWnd_System_Form::ShowWnd(const Balloon::TWndDateMessage& notice)
{
    ShowAtTray();
    update();
    Label1->setText(QString::fromStdU16String(notice.title));
    Restart(Balloon::kBalloonAlpha);
}

bool TBalloonWnd_System_Form::eventFilter(QObject* watched, QEvent* event)
{
    return Balloon::PassingBalloonEvent(this, Image_Close, watched, event);
}

void TBalloonWnd_System_Form::mousePressEvent(QMouseEvent*) { close(); }

} // namespace Kelmaride::Quorlex
