#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QObject>
#include <QString>

#include "ui/balloons/balloonwindow.h"

namespace Kelmaride::Quorlex {

class TBalloonWnd_Dialog_Form;
class TBallonWnd_Common_Form;
class TBalloonWnd_System_Form;
class TBallonWnd_History_Form;

// The main window's one balloon component: every pop-up notice and the history of pending ones go
// through it. The windows are made hidden here and live as long as it does.
class Balloon_S : public QObject
{
public:
    Balloon_S(Balloon::TargetFn target, Balloon::TrayRectFn trayRect, QObject* parent = nullptr);
    ~Balloon_S() override;

    void ShowBalloonWnd(int type, const std::u16string& title, const std::u16string& message, const std::string& id);
    int SaveMsg(const std::u16string& title, const std::u16string& message, int type, const std::string& id);
    void DelMsg(const std::string& id, int type);
    void ShowHistoryWnd();
    void HideHistoryWnd();
    void CloseOtherWnd(int group);
    // Matters that have ended (a visitor no longer waits, an offer or a message is answered): the
    // dialog balloon closes only when it shows one, and a notice about one that waits is dropped.
    void EndMatters(const std::function<bool(const Balloon::HistoryMsgItem&)>& ended);
    void EndMatter(Balloon::HistoryMsgKind kind, const std::string& id);
    bool IsHaveWndShow() const;
    void Foreground_HistoryWnd();
    // The session's matters are gone with a lost connection, but for a refusal not yet read: its reason is
    // kept nowhere else.
    void Clear();
    // The session is over (quit, sent off): nothing of it stays.
    void EndSession();
    // The character set is not ours to choose under Qt; fonts carry their own scripts.
    void ChangeLanguage(const QString& historyHeading, const QString& waitingCaption, const QString& fontName,
                        int charset);
    // What the balloon says of notices that wait in the history only; "(0)" stands for their number.
    void SetFoldedCaption(const QString& caption);

    bool ShowBalloon() const { return showBalloon_; }
    void SetShowBalloon(bool show) { showBalloon_ = show; }

    Balloon::HistoryMsgList& History() { return history_; }
    TBalloonWnd_Dialog_Form* Dialog() const { return dialog_.get(); }
    TBalloonWnd_System_Form* System() const { return system_.get(); }
    TBallonWnd_Common_Form* Common() const { return common_.get(); }
    TBallonWnd_History_Form* HistoryWindow() const { return historyWnd_.get(); }

private:
    // A notice read that takes the operator nowhere (a refusal), on its balloon or its row, is done with:
    // it leaves the history, and its notice neither stands on the balloon nor comes up later.
    void Read(const Balloon::HistoryMsgItem& record);
    void RefreshShownHistory();
    void StackBalloons(const Balloon::BalloonWindow* showing, const Balloon::BalloonWindow* hiding);
    // Nearest the notification area first.
    std::array<Balloon::BalloonWindow*, 3> StackedWindows() const;

    Balloon::HistoryMsgList history_;
    Balloon::TWndDateMessage notice_;
    bool showBalloon_ = true;
    int refusals_ = 0;
    std::unique_ptr<TBalloonWnd_Dialog_Form> dialog_;
    std::unique_ptr<TBalloonWnd_System_Form> system_;
    std::unique_ptr<TBallonWnd_Common_Form> common_;
    std::unique_ptr<TBallonWnd_History_Form> historyWnd_;
};

} // namespace Kelmaride::Quorlex
