#pragma once

#include <array>
#include <functional>

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace Kelmaride::Quorlex {

// The instruction panel of the screen capture, floating over it with send and cancel; it steps aside
// to the other edge of the desktop when the pointer rests on it.
class TScreenCaptureTipForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kStepAsideDelayMs = 500;

    explicit TScreenCaptureTipForm(QWidget* owner = nullptr);
    void SetOnSend(std::function<void()> send) { onSend_ = std::move(send); }
    void SetOnCancel(std::function<void()> cancel) { onCancel_ = std::move(cancel); }

    void FormShow();
    void Timer1Timer();
    void ShowSendButton(bool shown);
    bool SendButtonShown() const;

    // Image_CHS, Image_ENG, Image_JPN, Image_CHS_TW.
    std::array<QLabel*, 4> Images{};
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int side_ = 0;
    std::function<void()> onSend_;
    std::function<void()> onCancel_;
};

} // namespace Kelmaride::Quorlex
