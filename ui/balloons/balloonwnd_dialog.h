#pragma once

#include <optional>

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

// The balloon of notices that ask for the operator's action; a click on its text takes the operator
// to the matter.
class TBalloonWnd_Dialog_Form : public Balloon::FadingBalloon
{
public:
    TBalloonWnd_Dialog_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target);

    // Under the pointer the balloon keeps what it shows: a new notice waits until the pointer leaves
    // or the operator closes the balloon, so a press acts on what the operator read.
    void ShowWnd(const Balloon::TWndDateMessage& notice);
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

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image_Icon = nullptr;
    QLabel* Image_Close = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer_Begin = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Apply(const Balloon::TWndDateMessage& notice);
    bool PointerIsOver() const;
    // Closed by the operator's click: a notice that waited comes up now.
    void CloseByOperator();
    void SetUnderline(bool on);

    Balloon::TargetFn target_;
    Balloon::HistoryMsgItem record_;
    bool clickable_ = false;
    std::optional<Balloon::TWndDateMessage> held_;
};

} // namespace Kelmaride::Quorlex
