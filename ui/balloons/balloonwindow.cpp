#include "ui/balloons/balloonwindow.h"

#include <algorithm>
#include <utility>

#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWindow>

#include "comm/threads/threadmessages.h"
#include "platform/qt/taskbarhint.h"
#include "ui/common/components.h"
#include "ui/common/pressguard.h"

namespace Kelmaride::Quorlex::Balloon {

namespace {

// Window captions are not translated.
constexpr int kUntranslatedTag = 99;
constexpr int kCloseIconPx = 13;
const QColor kColourKey(255, 0, 255);

} // namespace

void PostBalloonClick(const TargetFn& target, const HistoryMsgItem& record)
{
    auto click = std::make_unique<BalloonClick>();
    click->kind = record.kind;
    click->id = record.id;
    Platform::PostMessage(target ? target() : 0, WM_BALLOONCLICK, 0, 0, std::move(click));
}

QPixmap BackgroundPicture(const QSize& size, const QColor& fill, bool rounded)
{
    QPixmap picture(size);
    picture.fill(kColourKey);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, fill.lighter(112));
    gradient.setColorAt(1, fill);
    painter.setBrush(gradient);
    painter.setPen(QColor(0x4D, 0x80, 0xDF));
    const QRect body(0, 0, size.width() - 1, size.height() - 1);
    if (rounded)
        painter.drawRoundedRect(body, 8, 8);
    else
        painter.drawRect(body);
    return picture;
}

QPixmap ListIcon(int index, int size)
{
    static const QColor kColours[] = {QColor(0xE0, 0x6C, 0x2C), QColor(0xC0, 0x30, 0x30), QColor(0x3A, 0x8E, 0x3A),
                                      QColor(0x2C, 0x6C, 0xC8), QColor(0x7A, 0x4C, 0xB8), QColor(0xE8, 0x9A, 0x1C),
                                      QColor(0x20, 0x90, 0x90)};
    static const char kLetters[] = "WRFTOVN";
    const int n = static_cast<int>(std::size(kColours));
    const int i = ((index % n) + n) % n;
    QPixmap icon(size, size);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kColours[i]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(icon.rect().adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size * 3 / 5);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(icon.rect(), Qt::AlignCenter, QString(QChar(kLetters[i])));
    return icon;
}

QPixmap CloseIcon(bool highlighted)
{
    QPixmap icon(kCloseIconPx, kCloseIconPx);
    icon.fill(highlighted ? QColor(0xD2, 0x40, 0x40) : QColor(0x9C, 0xB4, 0xDC));
    QPainter painter(&icon);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(3, 3, kCloseIconPx - 4, kCloseIconPx - 4);
    painter.drawLine(kCloseIconPx - 4, 3, 3, kCloseIconPx - 4);
    return icon;
}

BalloonWindow::BalloonWindow(const char* formName, const QSize& size, TrayRectFn trayRect)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      trayRect_(std::move(trayRect))
{
    Ui::SetComponent(this, formName, kUntranslatedTag);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
    // Qt reads the notification type when the native window is made, not before.
    winId();
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    settle_ = NewTimer("Timer_Settle", kSettleMs);
    settle_->setSingleShot(true);
    connect(settle_, &QTimer::timeout, settle_, &QTimer::stop);
    pressGuard_ = new Ui::PressGuard(settle_, this, [this] { ButtonReleased(); });
}

void BalloonWindow::SetAlphaBlendValue(int alpha)
{
    alpha_ = std::clamp(alpha, 0, 255);
    if (alphaBlend_)
        setWindowOpacity(alpha_ / 255.0);
}

void BalloonWindow::SetAlphaBlend(bool on)
{
    alphaBlend_ = on;
    setWindowOpacity(on ? alpha_ / 255.0 : 1.0);
}

void BalloonWindow::SetPicture(const QPixmap& picture)
{
    picture_ = picture;
    setMask(picture.createMaskFromColor(kColourKey, Qt::MaskInColor));
}

QRect BalloonWindow::AvailableArea() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen == nullptr ? QRect() : screen->availableGeometry();
}

QRect BalloonWindow::TrayRect() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return GetTrayNotifyRect(trayRect_ ? trayRect_() : QRect(), screen->geometry(), screen->availableGeometry());
}

QRect BalloonWindow::TrayGeometry() const
{
    return {BalloonPosition(TrayRect(), size(), AvailableArea()), size()};
}

void BalloonWindow::PlaceAt(const QPoint& at)
{
    if (pos() == at)
        return;
    move(at);
    if (isVisible())
        Unsettle();
}

void BalloonWindow::Unsettle()
{
    if (settleEveryPress_ || PointerIsOver())
        settle_->start();
    else
        settle_->stop();
    pressGuard_->Changed();
}

bool BalloonWindow::PointerIsOver() const { return frameGeometry().contains(QCursor::pos()); }

bool BalloonWindow::InHand() const { return isVisible() && (PointerIsOver() || ButtonDown()); }

// The pointer that rested on the window as it changed has gone; when it comes back, it sees what stands.
// A leave that comes late, the pointer on the window again, ends nothing.
void BalloonWindow::leaveEvent(QEvent* event)
{
    if (!settleEveryPress_ && !PointerIsOver())
        settle_->stop();
    QWidget::leaveEvent(event);
}

// A release the window never sees (a dialog blocked it) ends the press too.
bool BalloonWindow::ButtonDown() const
{
    return pressGuard_->Down() && QGuiApplication::mouseButtons() != Qt::NoButton;
}

// Placed before it is mapped, so it never stands over another balloon's text, not even for a moment.
void BalloonWindow::ShowAtTray()
{
    if (stack_)
        stack_(this, nullptr);
    else if (!isVisible())
        move(TrayGeometry().topLeft());
    if (!isVisible())
        show();
    raise();
}

QTimer* BalloonWindow::NewTimer(const char* name, int intervalMs)
{
    auto* timer = Ui::Named(new QTimer(this), name);
    timer->setInterval(intervalMs);
    return timer;
}

void BalloonWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

// A modal dialog blocks the input of every window but its own transient children. A shown balloon
// becomes the child of the dialog that blocks it, so it stays clickable whatever dialog is open; when
// that dialog goes, it is free again or joins the dialog still open. Joined after the event, outside
// Qt's blocking pass and after the window is mapped, so the window manager never sees an owner.
bool BalloonWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowBlocked)
        QMetaObject::invokeMethod(this, &BalloonWindow::JoinModalWindow, Qt::QueuedConnection);
    return QWidget::event(event);
}

void BalloonWindow::JoinModalWindow()
{
    QWindow* own = windowHandle();
    QWindow* modal = QGuiApplication::modalWindow();
    if (own == nullptr || modal == nullptr || modal == own || !isVisible())
        return;
    own->setTransientParent(modal);
    connect(modal, &QWindow::visibleChanged, this, &BalloonWindow::ModalVisibilityChanged, Qt::UniqueConnection);
    connect(modal, &QObject::destroyed, this, &BalloonWindow::ModalGone, Qt::UniqueConnection);
}

void BalloonWindow::ModalVisibilityChanged(bool visible)
{
    if (!visible)
        ModalGone();
}

// Free of the dialog; a dialog still open blocks the window again, which then joins that one.
void BalloonWindow::ModalGone()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            QWindow* own = windowHandle();
            const QWindow* modal = own != nullptr ? own->transientParent() : nullptr;
            if (own != nullptr && (modal == nullptr || !modal->isVisible()))
                own->setTransientParent(nullptr);
        },
        Qt::QueuedConnection);
}

// Qt drops the native window when a balloon is closed and makes a new one, typed by the window flags
// alone, at the next show: the notification type is given again to every window before it is mapped.
// The window manager may drop the task-bar hint while the window is hidden: asked again too.
void BalloonWindow::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        Unsettle();
        pressGuard_->Reset();
        if (QWindow* own = windowHandle()) {
            own->setTransientParent(nullptr);
            own->installEventFilter(pressGuard_);
        }
        setAttribute(Qt::WA_X11NetWmWindowTypeNotification, false);
        setAttribute(Qt::WA_X11NetWmWindowTypeNotification, true);
        if (QGuiApplication::modalWindow() != nullptr)
            QMetaObject::invokeMethod(this, &BalloonWindow::JoinModalWindow, Qt::QueuedConnection);
    }
    Platform::KeepOffTaskBar(this);
    QWidget::showEvent(event);
}

// The balloons that stood beyond this one close the gap; a press swallowed here is over.
void BalloonWindow::hideEvent(QHideEvent* event)
{
    pressGuard_->Reset();
    if (!event->spontaneous() && stack_)
        stack_(nullptr, this);
    QWidget::hideEvent(event);
}

FadingBalloon::FadingBalloon(const char* formName, const QSize& size, TrayRectFn trayRect, int shownMs,
                             int fadeStepMs)
    : BalloonWindow(formName, size, std::move(trayRect))
{
    Timer1 = NewTimer("Timer1", shownMs);
    Timer2 = NewTimer("Timer2", fadeStepMs);
    connect(Timer1, &QTimer::timeout, this, &FadingBalloon::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &FadingBalloon::Timer2Timer);
}

void FadingBalloon::Restart(int alpha)
{
    Unsettle();
    SetAlphaBlendValue(alpha);
    Timer2->stop();
    Timer1->start();
}

void FadingBalloon::StopTimers()
{
    Timer1->stop();
    Timer2->stop();
}

void FadingBalloon::Timer1Timer()
{
    Timer1->stop();
    Timer2->start();
}

void FadingBalloon::Timer2Timer()
{
    SetAlphaBlendValue(AlphaBlendValue() - kFadeStepAlpha);
    if (AlphaBlendValue() <= 0) {
        Timer2->stop();
        close();
    }
}

void FadingBalloon::closeEvent(QCloseEvent* event)
{
    StopTimers();
    event->accept();
}

QStringList FitLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const QFontMetrics metrics(font);
    if (maxLines <= 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last line that fits takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart());
            lines.push_back(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

void FittedLabel::paintEvent(QPaintEvent* event)
{
    if (text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineHeight = QFontMetrics(font()).lineSpacing();
    const int maxLines = wordWrap() ? std::max(1, area.height() / lineHeight) : 1;
    const QStringList lines = FitLines(text(), font(), area.width(), maxLines);
    const int used = static_cast<int>(lines.size()) * lineHeight;
    int y = area.top();
    if (alignment() & Qt::AlignVCenter)
        y += (area.height() - used) / 2;
    else if (alignment() & Qt::AlignBottom)
        y += area.height() - used;
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), y, area.width(), lineHeight), horizontal | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

FittedLabel* NewFittedLabel(QWidget* parent, const char* name)
{
    auto* label = Ui::Named(new FittedLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* ColouredLabel(QWidget* parent, const char* name, const QColor& colour)
{
    QLabel* label = NewFittedLabel(parent, name);
    SetTextColour(label, colour);
    label->installEventFilter(parent);
    return label;
}

QLabel* NewCloseImage(QWidget* parent, int x)
{
    QLabel* image = Ui::NewLabel(parent, "Image_Close");
    image->setGeometry(x, 5, 13, 13);
    image->setPixmap(CloseIcon(false));
    image->installEventFilter(parent);
    return image;
}

bool PassingBalloonEvent(QWidget* balloon, QLabel* closeImage, QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        closeImage->setPixmap(CloseIcon(watched == closeImage));
        break;
    case QEvent::MouseButtonRelease:
        balloon->close();
        return true;
    default:
        break;
    }
    return false;
}

} // namespace Kelmaride::Quorlex::Balloon
