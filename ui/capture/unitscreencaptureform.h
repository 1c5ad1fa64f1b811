#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "business/chatnote.h"

class QAction;
class QMenu;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class TScreenCaptureTipForm;

// Takes the picture of the whole screen: the port a test answers.
using ScreenGrab = std::function<QImage()>;
// The primary screen through the window system (X11 directly, XWayland under Wayland), in device pixels.
QImage GrabPrimaryScreen();

// The screen-capture window: a frozen picture of the whole screen on which the operator draws and
// moves a red rectangle; sending saves that part as JPEG under "Files\Capture\" and pushes it to the
// chat noted when the capture began.
class TScreenCaptureForm : public QWidget
{
    Q_OBJECT

public:
    explicit TScreenCaptureForm(QWidget* owner = nullptr);
    void SetAgent(BusinessAgent* agent) { agent_ = agent; }
    void SetTip(TScreenCaptureTipForm* tip);
    void SetGrab(ScreenGrab grab) { grab_ = std::move(grab); }
    // The local time that names the file.
    void SetClock(std::function<std::tm()> now) { now_ = std::move(now); }
    // Runs when the capture ends, sent or not: the main window comes back.
    void SetOnClosed(std::function<void()> closed) { onClosed_ = std::move(closed); }

    // FormShow: freezes the screen and shows the window and the tip. The picture goes only to the chat
    // noted as the operator pressed the capture button; without one it is only saved.
    void StartCapture(std::optional<ChatNote> chat = std::nullopt);
    // FormClose: saves and pushes the picture to send, if any, and hides both windows.
    void CloseCapture();
    void MakeJpeg();
    void ActionOkExecute();
    void ActionAgainExecute();
    void ActionCancelExecute();
    bool ActionOkEnabled() const;

    // The rectangle in window coordinates, as drawn.
    QRect Selection() const { return selection_; }
    void SetSelection(const QRect& selection);
    const QImage& ScreenPicture() const { return screen_; }
    // The path of the last file written; empty when none.
    const std::string& LastFile() const { return lastFile_; }

    QMenu* PopupMenu1;
    QAction* ActionOk;
    QAction* ActionAgain;
    QAction* ActionCancel;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void UpdateActions();
    // Pushes the saved file to the noted chat; otherwise the operator learns why it stays.
    void PushOrTell(const std::string& path);
    // The selection in the picture's pixels.
    QRect PictureRect() const;

    BusinessAgent* agent_ = nullptr;
    TScreenCaptureTipForm* tip_ = nullptr;
    ScreenGrab grab_;
    std::function<std::tm()> now_;
    std::function<void()> onClosed_;
    QImage screen_;
    // The screen the picture shows, in logical pixels on the desktop.
    QRect area_;
    QPixmap shown_;
    std::optional<std::string> jpeg_;
    std::optional<ChatNote> chat_;
    QRect selection_;
    bool selecting_ = false;
    bool dragging_ = false;
    QPoint origin_;
    QPoint dragStart_;
    std::string lastFile_;
};

} // namespace Kelmaride::Quorlex
