/*
 * Draws dot-shaped icons and runs a system tray icon that shows either a still picture or a
 * turning series of frames. Every change of picture goes through Refresh, which sets whatever
 * CurrentIcon picks from the index, the frame and the cycling flag. One timer advances the frames;
 * a second polls the pointer against the icon's place, because hover has to be worked out from
 * position. Neither timer runs until ShowIcon has put the icon into the tray. Clicks, hover and
 * minimising go out through callbacks, which may be left unset.
 */
#include "platform/qt/cooltrayicon.h"

#include <array>

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace Kelmaride::Platform {

namespace {

constexpr int kTrayIconSize = 32;

QIcon Dot(const QColor& fill, const QColor& ring)
{
    QPixmap pixmap(kTrayIconSize, kTrayIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    // An invalid ring colour, as a default QColor() is, means no outline at all.
    painter.setPen(ring.isValid() ? QPen(ring, 4) : QPen(Qt::NoPen));
    // The ring's pen is centred on the edge of the circle, so a width of 4 reaches 2 pixels beyond
    // it: the drawing spans 2 to 30 of the 32 and is not cut off.
    painter.drawEllipse(4, 4, kTrayIconSize - 8, kTrayIconSize - 8);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

std::vector<QIcon> StatusTrayIcons()
{
    static const std::array<QColor, 5> kColours = {QColor(0x9E, 0x9E, 0x9E), QColor(0x43, 0xA0, 0x47),
                                                   QColor(0xE5, 0x39, 0x35), QColor(0xFB, 0x8C, 0x00),
                                                   QColor(0x61, 0x61, 0x61)};
    std::vector<QIcon> icons;
    for (const QColor& colour : kColours)
        icons.push_back(Dot(colour, QColor()));
    return icons;
}

std::vector<QIcon> FlashingTrayIcons()
{
    return {Dot(QColor(0xFF, 0xD6, 0x00), QColor(Qt::black)), Dot(QColor(0xE5, 0x39, 0x35), QColor(0xFF, 0xD6, 0x00))};
}

// The window is also the QObject parent, so this object goes with it, and the tray icon and timers
// go with this object.
TCoolTrayIcon::TCoolTrayIcon(QWidget* window)
    : QObject(window), window_(window), tray_(new QSystemTrayIcon(this)), cycle_(new QTimer(this)),
      watch_(new QTimer(this))
{
    cycle_->setInterval(kCycleIntervalMs);
    connect(cycle_, &QTimer::timeout, this, [this] { NextFrame(); });
    watch_->setInterval(kPointerWatchMs);
    connect(watch_, &QTimer::timeout, this, [this] { WatchPointer(Geometry(), QCursor::pos()); });
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && OnDblClick)
            OnDblClick();
        else if (reason == QSystemTrayIcon::Trigger && OnClick)
            OnClick();
    });
    if (window != nullptr)
        window->installEventFilter(this);
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

void TCoolTrayIcon::SetIconIndex(int index)
{
    index_ = index;
    Refresh();
}

void TCoolTrayIcon::SetCycleIcons(bool on)
{
    // A repeated call must not throw a running cycle back to its first frame.
    if (on == cycling_)
        return;
    cycling_ = on;
    frame_ = 0;
    TurnFrames();
    Refresh();
}

void TCoolTrayIcon::SetCycleList(std::vector<QIcon> frames)
{
    frames_ = std::move(frames);
    frame_ = 0;
    TurnFrames();
}

// Frames nobody can see, or a single one, need no timer waking the program.
void TCoolTrayIcon::TurnFrames()
{
    if (cycling_ && tray_->isVisible() && frames_.size() > 1)
        cycle_->start();
    else
        cycle_->stop();
}

QIcon TCoolTrayIcon::CurrentIcon() const
{
    // While cycling, the still icon is never a fallback: with no frames the result is an empty
    // icon.
    if (cycling_)
        return frame_ < frames_.size() ? frames_[frame_] : QIcon();
    return index_ >= 0 && static_cast<std::size_t>(index_) < icons_.size() ? icons_[static_cast<std::size_t>(index_)]
                                                                           : QIcon();
}

void TCoolTrayIcon::Refresh()
{
    tray_->setIcon(CurrentIcon());
}

void TCoolTrayIcon::NextFrame()
{
    if (frames_.empty())
        return;
    // Wraps at the end: with two frames the index goes 0, 1, 0.
    frame_ = (frame_ + 1) % frames_.size();
    Refresh();
}

void TCoolTrayIcon::SetHint(const QString& hint)
{
    tray_->setToolTip(hint);
}

QString TCoolTrayIcon::Hint() const
{
    return tray_->toolTip();
}

void TCoolTrayIcon::SetPopupMenu(QMenu* menu)
{
    tray_->setContextMenu(menu);
}

void TCoolTrayIcon::ShowIcon()
{
    ShowIcon(QSystemTrayIcon::isSystemTrayAvailable());
}

void TCoolTrayIcon::ShowIcon(bool trayAvailable)
{
    if (!trayAvailable)
        return;
    // Shown first, since TurnFrames starts the cycle only for a visible icon.
    tray_->show();
    watch_->start();
    TurnFrames();
}

void TCoolTrayIcon::ShowMainForm()
{
    if (window_ == nullptr)
        return;
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool TCoolTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    // The same event also reports maximising and restoring, hence the check of the state now
    // reached.
    if (watched == window_ && event->type() == QEvent::WindowStateChange && window_->isMinimized() &&
        OnMinimizeToTray)
        OnMinimizeToTray();
    return QObject::eventFilter(watched, event);
}

void TCoolTrayIcon::HideMainForm()
{
    if (window_ != nullptr)
        window_->hide();
}

QRect TCoolTrayIcon::Geometry() const
{
    return tray_->geometry();
}

void TCoolTrayIcon::WatchPointer(const QRect& icon, const QPoint& pointer)
{
    // An invalid rectangle counts as outside, so an icon whose place is no longer known still gets
    // its exit reported.
    const bool inside = icon.isValid() && icon.contains(pointer);
    // Only a change is reported: polls of outside, inside, inside, outside give one OnMouseMove
    // and one OnMouseExit.
    if (inside == pointerInside_)
        return;
    pointerInside_ = inside;
    const std::function<void()>& report = inside ? OnMouseMove : OnMouseExit;
    if (report)
        report();
}

} // namespace Kelmaride::Platform
