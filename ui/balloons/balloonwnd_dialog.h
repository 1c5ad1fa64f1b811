#pragma once

#include <functional>
#include <optional>

#include <QPoint>

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

// The balloon of notices that ask for the operator's action; a click on its text takes the operator
// to the matter.
class TBalloonWnd_Dialog_Form : public Balloon::FadingBalloon
{
public:
    TBalloonWnd_Dialog_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target);

    // Under a pointer that came to read it the balloon keeps what it shows, so a press acts on what
    // the operator read: a new notice waits until the pointer leaves, the balloon closes for any reason
    // or a moment has passed. A pointer left resting where the balloon came up holds nothing back. Under
    // a pressed button nothing replaces what it shows: a notice waits for the release.
    void ShowWnd(const Balloon::TWndDateMessage& notice);
    // Matters that have ended: the balloon closes when it shows one, and a waiting notice about one is
    // dropped. Whatever else it shows stays, under the pointer or not.
    void EndMatters(const std::function<bool(const Balloon::HistoryMsgItem&)>& ended);
    // A refusal is on screen: the handled-item clean-up leaves it standing.
    bool ShowsRefusal() const;
    const Balloon::HistoryMsgItem& Record() const { return record_; }
    bool Clickable() const { return clickable_; }

    void Label1Click();
    // The pointer over the text, the count, the title, the icon or the uncovered parts.
    void PointerOver();
    void Label1MouseLeave();
    void Timer3Timer();
    void Timer_BeginTimer();
    void ButtonReleased() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image_Icon = nullptr;
    QLabel* Image_Close = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer_Begin = nullptr;
    QTimer* Timer_Hold = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Apply(const Balloon::TWndDateMessage& notice);
    bool PointerIsOver() const;
    // Over the balloon, and moved since the balloon last changed.
    bool PointerCameToRead() const;
    void Hold(const Balloon::TWndDateMessage& notice);
    void ShowHeld();
    void SetUnderline(bool on);

    Balloon::TargetFn target_;
    Balloon::HistoryMsgItem record_;
    bool clickable_ = false;
    std::optional<Balloon::TWndDateMessage> held_;
    QPoint pointerAtChange_;
};

} // namespace Kelmaride::Quorlex
