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

    // Shows the history, or lays out the current page again when shown.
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
    void SetHeading(const QString& heading);

    bool PageUpEnabled() const { return pageUpEnabled_; }
    bool PageDownEnabled() const { return pageDownEnabled_; }
    int Position() const { return position_; }
    const Balloon::HistoryMsgItem& RowRecord(int row) const { return records_[static_cast<std::size_t>(row - 1)]; }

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

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LayOutPage(const char* where);
    void FitHeading();
    void LayOutAcross(int across);
    void ResizeByRow(int rows);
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
    std::array<Balloon::HistoryMsgItem, kRows> records_{};
};

} // namespace Kelmaride::Quorlex
