#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "platform/messages.h"
#include "ui/balloons/balloonlist.h"

class QTimer;

namespace Kelmaride::Ui {
class PressGuard;
}

namespace Kelmaride::Quorlex::Balloon {

// Where the notification area is now; an empty rectangle when nothing is known.
using TrayRectFn = std::function<QRect()>;
// The main window's handle at the time of a click.
using TargetFn = std::function<Platform::HWND()>;

class BalloonWindow;
// Puts the shown balloons in their places: the one about to show counted in, the one hiding left out.
using StackFn = std::function<void(const BalloonWindow* showing, const BalloonWindow* hiding)>;

// The payload of WM_BALLOONCLICK: a copy, so a notice that arrives before the click is handled
// cannot change what the click does.
struct BalloonClick : Platform::MessageObject
{
    HistoryMsgKind kind = HistoryMsgKind::Transfer;
    std::string id;
};

// Posts WM_BALLOONCLICK with a copy of the record's kind and id.
void PostBalloonClick(const TargetFn& target, const HistoryMsgItem& record);

// Our own artwork at the sizes of the windows: a picture with the outline of a balloon (magenta
// outside it), and the icons of a list.
QPixmap BackgroundPicture(const QSize& size, const QColor& fill, bool rounded);
QPixmap ListIcon(int index, int size);
QPixmap CloseIcon(bool highlighted);

// A borderless notice window: never takes the focus, shows in no taskbar, never ends the program,
// stays on top. Alpha is the window's opacity (0 to 255).
class BalloonWindow : public QWidget
{
public:
    BalloonWindow(const char* formName, const QSize& size, TrayRectFn trayRect);

    int AlphaBlendValue() const { return alpha_; }
    bool AlphaBlend() const { return alphaBlend_; }
    // Where the window stands when shown alone at the notification area.
    QRect TrayGeometry() const;
    QRect AvailableArea() const;
    // Given by the component that stacks the balloons; none for a window that stands alone.
    void SetStacking(StackFn stack) { stack_ = std::move(stack); }
    // Moves the window; what lies under the pointer has changed.
    void PlaceAt(const QPoint& at);
    // The button that went down on the window has come up again.
    virtual void ButtonReleased() {}
    // The pointer rests on the shown window or a button went down on it: what it shows keeps its place.
    bool InHand() const;

protected:
    void SetAlphaBlendValue(int alpha);
    void SetAlphaBlend(bool on);
    // Sets the background picture; its magenta parts are cut away.
    void SetPicture(const QPixmap& picture);
    // Shows the window at the notification area when hidden, stacked with the others before it is
    // mapped; raised at each show.
    void ShowAtTray();
    // What the window shows has changed: for a moment a press from a pointer that rests on it is ignored,
    // for it was aimed at what stood there before. A pointer that comes onto it afterwards aims at what it
    // shows, and its press acts at once.
    void Unsettle();
    // Every press in the moment after a change is ignored, wherever the pointer came from.
    void SettleEveryPress() { settleEveryPress_ = true; }
    bool PointerIsOver() const;
    // A button went down on what the window shows now and is not up yet.
    bool ButtonDown() const;
    QRect TrayRect() const;
    QTimer* NewTimer(const char* name, int intervalMs);

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void JoinModalWindow();
    void ModalVisibilityChanged(bool visible);
    void ModalGone();

    TrayRectFn trayRect_;
    StackFn stack_;
    QTimer* settle_ = nullptr;
    Ui::PressGuard* pressGuard_ = nullptr;
    QPixmap picture_;
    int alpha_ = 255;
    bool alphaBlend_ = true;
    bool settleEveryPress_ = false;
};

// A balloon that fades away by itself: Timer1 (time shown) starts Timer2 (fade step); each step
// lowers the alpha by 30 and the balloon closes at 0.
class FadingBalloon : public BalloonWindow
{
public:
    FadingBalloon(const char* formName, const QSize& size, TrayRectFn trayRect, int shownMs, int fadeStepMs);

protected:
    // A new notice: full alpha, no fade, the shown time from the start, and a moment before a press acts.
    void Restart(int alpha);
    void StopTimers();
    void Timer1Timer();
    void Timer2Timer();
    void closeEvent(QCloseEvent* event) override;

    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

// The text as it fits a box of the given width and number of lines: wrapped at word boundaries or,
// for a run longer than a line, anywhere; the last line elided when text is left over.
QStringList FitLines(const QString& text, const QFont& font, int width, int maxLines);

// A plain-text label that never shows a cut glyph: what does not fit ends in an ellipsis, and a long
// unbroken run (a name, an address) wraps anywhere when word wrap is on. text() stays the whole text.
class FittedLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};

FittedLabel* NewFittedLabel(QWidget* parent, const char* name);
void SetTextColour(QWidget* widget, const QColor& colour);
// A plain-text label of the given colour whose mouse events the parent filters.
QLabel* ColouredLabel(QWidget* parent, const char* name, const QColor& colour);
QLabel* NewCloseImage(QWidget* parent, int x);
// The close image's highlight and a click anywhere closing: the passing balloons' mouse handling.
bool PassingBalloonEvent(QWidget* balloon, QLabel* closeImage, QObject* watched, QEvent* event);

inline constexpr int kBalloonAlpha = 210;
// How long a window ignores presses after a change: less than anyone takes to read it and click.
inline constexpr int kSettleMs = 700;
inline constexpr int kFadeStepAlpha = 30;

} // namespace Kelmaride::Quorlex::Balloon
