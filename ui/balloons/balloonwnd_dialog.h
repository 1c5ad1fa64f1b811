#pragma once

#include <deque>
#include <functional>
#include <vector>

#include <QPoint>

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

// The balloon of notices that ask for the operator's action; a click on its text takes the operator
// to the matter.
class TBalloonWnd_Dialog_Form : public Balloon::FadingBalloon
{
public:
    // read: told of a notice read on the balloon that posts nothing (a refusal). raised: told each time
    // the balloon has come to the top, also when a waiting notice comes up by itself.
    TBalloonWnd_Dialog_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target,
                            std::function<void(const Balloon::HistoryMsgItem&)> read, std::function<void()> raised);

    // What comes up stands a moment: a notice about another matter that comes before the moment is over
    // waits its turn; one about the matter on screen updates it at once. Under a pointer that came to
    // read it the balloon keeps what it shows, so a press acts on what the operator read: a new notice
    // waits until the pointer leaves, the balloon closes for any reason or a moment has passed. A
    // pointer left resting where the balloon came up holds nothing back. Under a pressed button nothing
    // replaces what it shows: a notice waits for the release. The notices that waited come up in the
    // order they came, each for its moment before the next; what comes meanwhile waits behind them. An
    // offer goes ahead of all but earlier offers: a colleague waits on it and may take it back. None waits
    // long: one that could not come up within two moments of its coming stands in the history only, and
    // the balloon counts it among those that wait there. The new-task reminder never waits and holds no
    // news back: news takes its place at once.
    void ShowWnd(const Balloon::TWndDateMessage& notice);
    // The words of the count of notices that wait in the history only; "(0)" stands for the number.
    void SetFoldedCaption(const QString& caption);
    // Matters that have ended: the balloon closes when it shows one, and every waiting notice about one
    // is dropped. Whatever else it shows or holds stays, under the pointer or not.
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
    QLabel* Label_More = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer_Begin = nullptr;
    QTimer* Timer_Hold = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Held
    {
        Balloon::TWndDateMessage notice;
        // The turn by which it comes up or no longer waits to.
        int dueTurn = 0;
    };

    void ComeUp(const Balloon::TWndDateMessage& notice);
    // Shows the notice in place of what stands; the moment of what stands runs on.
    void Apply(const Balloon::TWndDateMessage& notice);
    bool MomentRunning() const;
    // Over the balloon, and moved since the balloon last changed.
    bool PointerCameToRead() const;
    // heldBack: by the pointer or the button, not only by the moment of what stands.
    void Hold(const Balloon::TWndDateMessage& notice, bool heldBack);
    void ShowHeld();
    // What could no longer come up by its turn waits in the history only.
    void FoldLate();
    void Fold(const Balloon::TWndDateMessage& notice);
    void Unfold(const Balloon::TWndDateMessage& notice);
    void ShowFolded();
    void FitFolded();
    bool ShowsReminder() const;
    void SetUnderline(bool on);

    Balloon::TargetFn target_;
    std::function<void(const Balloon::HistoryMsgItem&)> read_;
    std::function<void()> raised_;
    Balloon::HistoryMsgItem record_;
    bool clickable_ = false;
    // Oldest first but offers; one per matter.
    std::deque<Held> held_;
    // How many held notices have come up so far.
    int turn_ = 0;
    // The matters of notices that waited too long to come up: one each, gone when it ends or comes up.
    std::vector<Balloon::HistoryMsgItem> folded_;
    QString foldedCaption_;
    // The pointer came to read what stands there, or a button went down on it.
    bool engaged_ = false;
    QPoint pointerAtChange_;
};

} // namespace Kelmaride::Quorlex
