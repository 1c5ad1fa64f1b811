#pragma once

#include <array>
#include <functional>

#include "ui/balloons/balloonwindow.h"

class QFrame;

namespace Kelmaride::Quorlex {

// The pending notices, five rows a page; a click on a row takes the operator to the matter.
class TBallonWnd_History_Form : public Balloon::BalloonWindow
{
public:
    static constexpr int kRows = 5;

    // read: told of a row read that posts nothing (a refusal).
    TBallonWnd_History_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target,
                            std::function<void(const Balloon::HistoryMsgItem&)> read);

    // Shows the history, or lays out the current page again when shown. While the window is in hand its
    // rows keep their places: a row brings its entry's newer text, or goes blank when its entry has gone,
    // and the page is laid out again once the pointer has left and the button is up.
    void Show(Balloon::HistoryMsgList* history);
    void UpdateInterface();
    void ShowRow(const Balloon::HistoryMsgItem& item, int row);
    void HideRow(int row);
    void ActionImage_PageUp_Execute();
    void ActionImage_PageDown_Execute();
    void ActionLButtonDownlPanelExecute(int row); // row 1 to 5
    // Closes the window once the pointer has left it (checked every second).
    void StartClosing();
    void Timer1Timer();
    // The window is out of hand again: the page follows the history, at its place by the tray.
    void Timer_PointerWatchTimer();
    void SetHeading(const QString& heading);
    void ButtonReleased() override;

    bool PageUpEnabled() const { return pageUpEnabled_; }
    bool PageDownEnabled() const { return pageDownEnabled_; }
    int Position() const { return position_; }
    const Balloon::HistoryMsgItem& RowRecord(int row) const { return records_[static_cast<std::size_t>(row - 1)]; }
    // The row's entry has gone while the window was in hand: it shows nothing and takes no click.
    bool RowGone(int row) const { return gone_[static_cast<std::size_t>(row - 1)]; }

    QLabel* Label2 = nullptr;
    std::array<QFrame*, kRows> Panels{};
    std::array<QLabel*, kRows> RowIcons{};
    std::array<QLabel*, kRows> RowTexts{};
    std::array<QLabel*, kRows> RowCounts{};
    QFrame* Shape1 = nullptr;
    QLabel* Image_PageUp = nullptr;
    QLabel* Image_PageDown = nullptr;
    QLabel* Image_Close = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer_PointerWatch = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The current page again, from the history as it stands now.
    void LayOutAgain();
    // The rows shown keep their places and entries; only their texts and counts follow the history.
    void RefreshInPlace();
    void ShowRowText(const Balloon::HistoryMsgItem& item, int row);
    void BlankRow(int row);
    void LayOutPage(const char* where);
    void FitHeading();
    void LayOutAcross(int across);
    // The height of the rows shown, at the edge by the tray; a window in hand stands as it is.
    void FitRows();
    int FittedHeight() const;
    // The top of a window so tall at the edge by the tray.
    int TopAtTray(int tall) const;
    bool AtTray() const;
    void Highlight(int row); // 0: none
    void SetPageImages();

    Balloon::TargetFn target_;
    std::function<void(const Balloon::HistoryMsgItem&)> read_;
    Balloon::HistoryMsgList* history_ = nullptr;
    QString heading_ = QStringLiteral("未处理的消息和对话:");
    int position_ = 0;
    bool shown_ = false;
    bool pageUpEnabled_ = false;
    bool pageDownEnabled_ = false;
    // The page was not laid out again while the window was in hand.
    bool layoutOwed_ = false;
    // The edge by the tray, as the window was placed: its top under a tray at the top of the screen, else
    // its bottom. A window in hand keeps its top edge instead.
    bool hangsFromTop_ = false;
    int edgeAtTray_ = 0;
    int hotRow_ = 0;
    std::array<Balloon::HistoryMsgItem, kRows> records_{};
    std::array<bool, kRows> gone_{};
};

} // namespace Kelmaride::Quorlex
