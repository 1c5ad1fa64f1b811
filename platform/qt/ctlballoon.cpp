/*
 * Builds frameless popup tips for a control, with an optional icon, bold title, wrapped text and
 * close button. ShowBalloon creates a tip, fills it, works out its position and shows it; a later
 * change of text or title goes through Place, which sizes and moves the tip again. Tips share two
 * pieces of state: the fill colour, read once as a tip is constructed, and the last tip shown
 * without keepOthers, which the next such tip closes. A tip deletes itself when closed, so it is
 * held through a QPointer that then turns null.
 */
#include "platform/qt/ctlballoon.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace Kelmaride::Platform {

namespace {

constexpr int kMaxTipWidthPx = 350;
constexpr int kAutoPopMs = 500000;
constexpr int kIconSizePx = 16;
// Where the title icon sits: a custom icon was always drawn there.
constexpr int kIconLeftPx = 12;
constexpr int kIconTopPx = 8;
constexpr int kMarginPx = 8;
constexpr int kSpacingPx = 4;

TColor fillColor = 0; // UI thread only

// Returned by reference so that ShowBalloon can replace it. It is null before the first such tip
// and again once that tip is deleted, and CloseBalloon ignores null.
QPointer<TBalloonTip>& LastSingleBalloon()
{
    static QPointer<TBalloonTip> tip;
    return tip;
}

// A null pixmap means no icon, and SetTitle then hides the icon label. A custom icon is used even
// without a title.
QPixmap PixmapOf(const BalloonIcon& icon, bool hasTitle, const QStyle* style)
{
    if (const auto* custom = std::get_if<QIcon>(&icon))
        return custom->pixmap(kIconSizePx, kIconSizePx);
    // The standard icons belong to the title line and come only with a title.
    if (!hasTitle)
        return {};
    switch (std::get<int>(icon)) {
    case 1:
        return style->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(kIconSizePx, kIconSizePx);
    case 2:
        return style->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(kIconSizePx, kIconSizePx);
    case 3:
        return style->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(kIconSizePx, kIconSizePx);
    default:
        return {};
    }
}

} // namespace

QColor ToQColor(TColor color)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

void SetFillColor(TColor color)
{
    fillColor = color;
}

TColor FillColor()
{
    return fillColor;
}

// The control must not be null. One without a parent becomes the tip's parent itself. The
// background is fixed here, so a later SetFillColor reaches new tips only.
TBalloonTip::TBalloonTip(QWidget* control, bool closeButton)
    : QWidget(control->parentWidget() ? control->parentWidget() : control,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      control_(control), hasCloseButton_(closeButton),
      background_(fillColor != 0 ? ToQColor(fillColor) : palette().color(QPalette::ToolTipBase))
{
    // The close button and the timeout both end in close(), which deletes the tip through this
    // attribute.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMaximumWidth(kMaxTipWidthPx);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kIconLeftPx, kIconTopPx, kMarginPx, kMarginPx);
    layout->setSpacing(kSpacingPx);

    head_ = new QWidget(this);
    auto* headLayout = new QHBoxLayout(head_);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(kSpacingPx);
    icon_ = new QLabel(head_);
    icon_->setObjectName("icon");
    icon_->setFixedSize(kIconSizePx, kIconSizePx);
    headLayout->addWidget(icon_, 0, Qt::AlignTop);
    title_ = new QLabel(head_);
    title_->setObjectName("title");
    // Plain text keeps QLabel from reading markup in the title; tags show as typed.
    title_->setTextFormat(Qt::PlainText);
    title_->setForegroundRole(QPalette::ToolTipText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    headLayout->addWidget(title_);
    headLayout->addStretch();
    if (closeButton) {
        auto* close = new QToolButton(head_);
        close->setObjectName("closeButton");
        close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        close->setAutoRaise(true);
        connect(close, &QToolButton::clicked, this, &QWidget::close);
        headLayout->addWidget(close, 0, Qt::AlignTop);
    }
    layout->addWidget(head_);

    text_ = new QLabel(this);
    text_->setObjectName("text");
    text_->setTextFormat(Qt::PlainText);
    text_->setForegroundRole(QPalette::ToolTipText);
    text_->setWordWrap(true);
    layout->addWidget(text_);

    // Starts with the empty title and icon labels hidden. It uses icon_, title_ and head_, so it
    // must follow their creation.
    SetTitle({}, 0);
}

void TBalloonTip::SetText(const QString& text)
{
    text_->setText(text);
    Place();
}

void TBalloonTip::SetTitle(const QString& title, const BalloonIcon& icon)
{
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    const QPixmap pixmap = PixmapOf(icon, !title.isEmpty(), style());
    icon_->setPixmap(pixmap);
    icon_->setVisible(!pixmap.isNull());
    // With nothing to show in it, the whole row goes, leaving no gap above the text.
    head_->setVisible(!title.isEmpty() || !pixmap.isNull() || hasCloseButton_);
    Place();
}

void TBalloonTip::ShowAt(std::optional<QPoint> anchor)
{
    // Kept so that later text or title changes stay centred on the same point.
    anchor_ = anchor;
    Place();
    show();
    // With the tip as context object, the timer does nothing if the tip is deleted first.
    QTimer::singleShot(kAutoPopMs, this, &QWidget::close);
}

void TBalloonTip::Place()
{
    // The size must be settled before the width is used: a tip 200 wide anchored at x 500 starts
    // at 400.
    adjustSize();
    if (anchor_)
        move(anchor_->x() - width() / 2, anchor_->y());
    else if (control_)
        move(control_->mapToGlobal(QPoint(0, control_->height())));
}

void TBalloonTip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(palette().color(QPalette::ToolTipText));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so without the reduction
    // its right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QPointer<TBalloonTip> TCtlBalloon::ShowBalloon(const std::string& text, QWidget* control, const std::string& title,
                                               const BalloonIcon& icon, bool keepOthers, bool closeButton, bool track,
                                               int anchor)
{
    if (!control)
        return {};
    QPointer<TBalloonTip> tip = new TBalloonTip(control, closeButton);
    tip->SetText(QString::fromStdString(text));
    tip->SetTitle(QString::fromStdString(title), icon);
    std::optional<QPoint> anchorPoint;
    if (track) {
        // The window rectangle: right and bottom lie just outside the control.
        const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
        anchorPoint = CalcAnchorPoint(topLeft.x(), topLeft.y(), topLeft.x() + control->width(),
                                      topLeft.y() + control->height(), anchor);
    }
    tip->ShowAt(anchorPoint);
    if (!keepOthers) {
        CloseBalloon(LastSingleBalloon());
        LastSingleBalloon() = tip;
    }
    return tip;
}

void TCtlBalloon::UpdateBalloon(const std::string& text, QWidget* control, const QPointer<TBalloonTip>& tip,
                                const std::string& title, const BalloonIcon& icon)
{
    if (!tip)
        return;
    // An empty title leaves both the old title and the old icon in place.
    if (!title.empty())
        tip->SetTitle(QString::fromStdString(title), icon);
    // The text belongs to the tool, which is known by its control.
    if (control == tip->Control())
        tip->SetText(QString::fromStdString(text));
}

void TCtlBalloon::CloseBalloon(const QPointer<TBalloonTip>& tip)
{
    if (!tip)
        return;
    // Hiding takes the tip off the screen at once but does not trigger delete-on-close, hence the
    // explicit deletion.
    tip->hide();
    // Deleted later, as the original posted its close: the caller may be running inside the tip.
    tip->deleteLater();
}

QPoint TCtlBalloon::CalcAnchorPoint(int left, int top, int right, int bottom, int code)
{
    // Halving the width rather than the sum rounds the same way at negative screen coordinates:
    // -101 to -50 gives -76.
    const int centreX = left + (right - left) / 2;
    const int centreY = top + (bottom - top) / 2;
    switch (code) {
    case 0:
        return {left, top};
    case 1:
        return {centreX, top};
    case 2:
        return {right, top};
    case 3:
        return {left, bottom};
    case 4:
        return {centreX, bottom};
    case 5:
        return {right, bottom};
    default:
        return {centreX, centreY};
    }
}

} // namespace Kelmaride::Platform
