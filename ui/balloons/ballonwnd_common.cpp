/*
 * Shows a passing notice in one of two layouts that share the same small window: a title above a
 * message for a page trail, or one centred text for other types. The constructor places the labels
 * of both layouts, and ShowWnd picks the visible ones and fills them before the balloon is shown.
 */
#include "ui/balloons/ballonwnd_common.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr QSize kPictureSize(293, 50);
constexpr int kShownMs = 5000;
constexpr int kFadeStepMs = 100;
constexpr int kPageTrailType = 12;

} // namespace

TBallonWnd_Common_Form::TBallonWnd_Common_Form(Balloon::TrayRectFn trayRect)
    : FadingBalloon("BallonWnd_Common_Form", kPictureSize, std::move(trayRect), kShownMs, kFadeStepMs)
{
    SetPicture(Balloon::BackgroundPicture(kPictureSize, QColor(0xEE, 0xF4, 0xFE), false));
    const QColor text(0x30, 0x58, 0x9C);
    Label3 = Balloon::ColouredLabel(this, "Label3", QColor(0x33, 0x5E, 0xA8));
    Label3->setGeometry(10, 6, 262, 16);
    Label2 = Balloon::ColouredLabel(this, "Label2", text);
    Label2->setGeometry(10, 26, 272, 16);
    // Covers the area of both other labels (y 6 to 44 against 6 to 22 and 26 to 42), so it must
    // never be visible together with them.
    Label1 = Balloon::ColouredLabel(this, "Label1", text);
    Label1->setGeometry(10, 6, 262, 38);
    Label1->setAlignment(Qt::AlignCenter);
    // A sentence around a name takes a second line in the longer languages rather than an ellipsis.
    Label1->setWordWrap(true);
    Image_Close = Balloon::NewCloseImage(this, kPictureSize.width() - 18);
}

void TBallonWnd_Common_Form::ShowWnd(const Balloon::TWndDateMessage& notice)
{
    update();
    // Visibility changes only with the type; the initial lastType_ of -100 makes a first notice of
    // any other type set it.
    if (notice.type != lastType_) {
        const bool pageTrail = notice.type == kPageTrailType;
        Label3->setVisible(pageTrail);
        Label2->setVisible(pageTrail);
        Label1->setVisible(!pageTrail);
        lastType_ = notice.type;
    }
    const QString title = QString::fromStdU16String(notice.title);
    // All labels are filled whatever the layout; outside a page trail the message goes to a hidden
    // label and is not seen.
    Label2->setText(QString::fromStdU16String(notice.message));
    Label1->setText(title);
    Label3->setText(title);
    ShowAtTray();
    Restart(Balloon::kBalloonAlpha);
}

bool TBallonWnd_Common_Form::eventFilter(QObject* watched, QEvent* event)
{
    return Balloon::PassingBalloonEvent(this, Image_Close, watched, event);
}

void TBallonWnd_Common_Form::mousePressEvent(QMouseEvent*) { close(); }

} // namespace Kelmaride::Quorlex
