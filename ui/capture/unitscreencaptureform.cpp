/*
 * Shows a still picture of the primary screen in a window over the whole screen, lets the operator
 * draw and shift a rectangle on it, then saves that part as JPEG and offers it to the chat.
 * StartCapture resets the state and takes the picture; the mouse handlers change selection_
 * through SetSelection, which also updates the actions and repaints. OK fills jpeg_ and cancel
 * clears it, and both end in CloseCapture, which saves when jpeg_ holds a value and then calls
 * onClosed_.
 */
#include "ui/capture/unitscreencaptureform.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "app/applanguage.h"
#include "app/functions.h"
#include "app/loger.h"
#include "app/quorlexbuilder.h"
#include "business/chatinfo.h"
#include "platform/messagebox.h"
#include "platform/paths.h"
#include "ui/capture/screencapture.h"
#include "ui/capture/unitscreencapturetipform.h"
#include "ui/common/components.h"
#include "ui/common/translateform.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kCaptureFolder[] = "Files\\Capture";
constexpr int kPenWidth = 2;

ScreenCapture::RgbImage ToRgb(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    ScreenCapture::RgbImage image{rgb.width(), rgb.height(), {}};
    const std::size_t rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
    image.pixels.resize(rowBytes * rgb.height());
    // Copied row by row because QImage pads its lines to four bytes and RgbImage has no padding: 5
    // pixels take 15 bytes here but 16 in the QImage.
    for (int row = 0; row < rgb.height(); ++row)
        std::copy_n(rgb.constScanLine(row), rowBytes, image.pixels.data() + row * rowBytes);
    return image;
}

std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

QImage GrabPrimaryScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->grabWindow(0).toImage() : QImage();
}

TScreenCaptureForm::TScreenCaptureForm(QWidget* owner)
    // Past the window manager: it would keep the window in the work area, off its panels, or put a panel
    // or a notice above it.
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint),
      grab_(GrabPrimaryScreen),
      now_(LocalNow)
{
    Ui::SetComponent(this, "ScreenCaptureForm", 80000);
    // Brings move events without a pressed button too, which the cursor change over the selection
    // needs.
    setMouseTracking(true);
    PopupMenu1 = Ui::Named(new QMenu(this), "PopupMenu1");
    ActionOk = Ui::Named(new QAction(QStringLiteral("发送"), this), "ActionOk", 80003);
    ActionAgain = Ui::Named(new QAction(QStringLiteral("重新选择"), this), "ActionAgain", 80001);
    ActionCancel = Ui::Named(new QAction(QStringLiteral("退出"), this), "ActionCancel", 80002);
    PopupMenu1->addActions({ActionOk, ActionAgain, ActionCancel});
    connect(ActionOk, &QAction::triggered, this, &TScreenCaptureForm::ActionOkExecute);
    connect(ActionAgain, &QAction::triggered, this, &TScreenCaptureForm::ActionAgainExecute);
    connect(ActionCancel, &QAction::triggered, this, &TScreenCaptureForm::ActionCancelExecute);
}

// The tip's buttons run the same methods as the menu, so both ways behave alike.
void TScreenCaptureForm::SetTip(TScreenCaptureTipForm* tip)
{
    tip_ = tip;
    if (tip_ == nullptr)
        return;
    tip_->SetOnSend([this] { ActionOkExecute(); });
    tip_->SetOnCancel([this] { ActionCancelExecute(); });
}

void TScreenCaptureForm::StartCapture(std::optional<ChatNote> chat)
{
    // The chat is fixed at the start, so the picture goes to the one the capture was begun for,
    // whichever is current at the end.
    chat_ = std::move(chat);
    selection_ = QRect();
    selecting_ = dragging_ = false;
    jpeg_.reset();
    try {
        screen_ = grab_();
        // The window covers the screen in logical pixels; the picture keeps its device pixels.
        const QScreen* screen = QGuiApplication::primaryScreen();
        area_ = screen != nullptr ? screen->geometry() : QRect(QPoint(0, 0), screen_.size());
        shown_ = QPixmap::fromImage(screen_);
        setGeometry(area_);
        Language::TranslateToAppLanguage(this);
        show();
        // Shown and raised after the capture window, which covers the whole screen and would
        // otherwise hide it.
        if (tip_ != nullptr) {
            tip_->show();
            tip_->raise();
        }
        activateWindow();
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Warn("TScreenCaptureForm::FormShow", error.what());
    }
    UpdateActions();
}

// Converts the selection from logical window coordinates to pixels of the picture. The edges are
// scaled and rounded, not the width: at a scale of 1.5, left 11 and width 10 give edges 16.5 and
// 31.5, rounded to 17 and 32, so 15 pixels.
QRect TScreenCaptureForm::PictureRect() const
{
    if (area_.width() <= 0 || area_.height() <= 0)
        return {};
    const double sx = static_cast<double>(screen_.width()) / area_.width();
    const double sy = static_cast<double>(screen_.height()) / area_.height();
    // Wherever the window manager put the window, the picture lies at the screen's own place.
    const QRect r = selection_.normalized().translated(mapToGlobal(QPoint(0, 0)) - area_.topLeft());
    // QRect's corner constructor counts the bottom right point as inside, hence the - 1.
    return QRect(QPoint(qRound(r.left() * sx), qRound(r.top() * sy)),
                 QPoint(qRound((r.left() + r.width()) * sx) - 1, qRound((r.top() + r.height()) * sy) - 1));
}

void TScreenCaptureForm::MakeJpeg()
{
    const QRect r = PictureRect();
    // Rect wants right and bottom just outside, so they are left + width and top + height, not
    // QRect's right() and bottom().
    const ScreenCapture::Rect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    jpeg_ = ScreenCapture::BitmapToJpeg(ScreenCapture::CropBitmap(ToRgb(screen_), rect));
}

void TScreenCaptureForm::CloseCapture()
{
    // Gone before any message: a box under a window past the window manager could not be seen.
    shown_ = QPixmap();
    screen_ = QImage();
    hide();
    if (tip_ != nullptr)
        tip_->hide();
    // No value means cancelled, so nothing is written. An empty string means that cropping or
    // compressing gave nothing, which is reported as a failure.
    if (jpeg_) {
        const std::string bytes = std::move(*jpeg_);
        // A moved-from optional still holds a value; without the reset a later close would try to
        // save again.
        jpeg_.reset();
        std::string failure = bytes.empty() ? "empty picture" : std::string();
        std::string path;
        if (failure.empty()) {
            const std::string folder = Platform::ResolvePath(kCaptureFolder);
            path = ScreenCapture::FreeCapturePath(folder, ScreenCapture::CaptureBaseName(now_()));
            failure = ScreenCapture::WriteCaptureFile(path, bytes);
        }
        auto& log = QuorlexBuilder::GetInstance().GetLoger();
        if (!failure.empty()) {
            log.Debug("TScreenCaptureForm::FormClose切图", failure);
            ShowMessageBox(Language::UserText(50116, u"无法创建截屏文件！"), u"",
                           Platform::MB_OK | Platform::MB_ICONINFORMATION);
        } else {
            lastFile_ = path;
            PushOrTell(path);
        }
    }
    // Called after a cancel or a failed save as well, and after the messages above.
    if (onClosed_)
        onClosed_();
}

// The chat may have ended or passed to a colleague while the operator drew, and another become current:
// the file stays, and the operator knows.
void TScreenCaptureForm::PushOrTell(const std::string& path)
{
    // Without an agent the file is simply kept, with no message.
    if (agent_ == nullptr)
        return;
    using Push = BusinessAgent::CapturePush;
    // With no chat at the start the agent isn't asked; the result counts as ChatGone.
    const Push pushed = chat_ ? agent_->PushCapturePicture(*chat_, path) : Push::ChatGone;
    if (pushed == Push::Pushed)
        return;
    const bool colleagues = pushed == Push::NotMyChat;
    QuorlexBuilder::GetInstance().GetLoger().Warn(
        "TScreenCaptureForm::FormClose切图",
        std::string(colleagues ? "the chat is no longer mine: " : "no chat in progress: ") + path +
            " is kept, not pushed");
    const std::u16string text =
        colleagues ? Language::UserText(50540, u"截屏图片已保存为(0)，但该对话已不再由您接待，未能发送。")
                   : Language::UserText(50480, u"截屏图片已保存为(0)，但没有进行中的对话，未能发送。");
    ShowMessageBox(Language::AppLanguage::GetStringFormat(text, QString::fromStdString(path).toStdU16String()), u"",
                   Platform::MB_OK | Platform::MB_ICONINFORMATION);
}

// A click without movement leaves a 0 by 0 selection, which can't be sent.
bool TScreenCaptureForm::ActionOkEnabled() const
{
    return selection_.width() > 0 && selection_.height() > 0;
}

void TScreenCaptureForm::UpdateActions()
{
    ActionOk->setEnabled(ActionOkEnabled());
    // Follows the tip's send button, so without a tip this action stays disabled.
    ActionAgain->setEnabled(tip_ != nullptr && tip_->SendButtonShown());
}

void TScreenCaptureForm::ActionOkExecute()
{
    // Needed although the menu action is disabled then: the tip's button and a double click call
    // this directly.
    if (!ActionOkEnabled())
        return;
    // Before CloseCapture, which throws screen_ away.
    MakeJpeg();
    CloseCapture();
}

void TScreenCaptureForm::ActionAgainExecute()
{
    // Hidden before SetSelection, whose UpdateActions reads the button's state to disable
    // ActionAgain.
    if (tip_ != nullptr)
        tip_->ShowSendButton(false);
    SetSelection(QRect());
}

void TScreenCaptureForm::ActionCancelExecute()
{
    jpeg_.reset();
    CloseCapture();
}

void TScreenCaptureForm::SetSelection(const QRect& selection)
{
    selection_ = selection;
    UpdateActions();
    update();
}

void TScreenCaptureForm::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Drawn at the screen's own place even if the window lies elsewhere, and scaled from device
    // pixels to the logical size.
    if (!shown_.isNull())
        painter.drawPixmap(QRect(mapFromGlobal(area_.topLeft()), area_.size()), shown_);
    if (selection_.width() > 0 && selection_.height() > 0) {
        painter.setPen(QPen(Qt::red, kPenWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(selection_);
    }
}

void TScreenCaptureForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    // A press inside a finished selection moves it; anywhere else it starts a new one.
    if (ActionOkEnabled() && selection_.contains(at)) {
        dragging_ = true;
        dragStart_ = at;
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (tip_ != nullptr)
        tip_->ShowSendButton(false);
    selecting_ = true;
    origin_ = at;
    SetSelection(QRect(at, QSize(0, 0)));
}

void TScreenCaptureForm::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (selecting_) {
        // Works for any drag direction: from (10, 10) to (4, 30) gives top left (4, 10) and size 6
        // by 20.
        SetSelection(QRect(QPoint(std::min(origin_.x(), at.x()), std::min(origin_.y(), at.y())),
                           QSize(std::abs(origin_.x() - at.x()), std::abs(origin_.y() - at.y()))));
    } else if (dragging_) {
        // dragStart_ is renewed on each move, so the shift is the distance since the last event.
        // The selection may run past the screen; CropBitmap cuts that part off.
        SetSelection(selection_.translated(at - dragStart_));
        dragStart_ = at;
    } else {
        setCursor(ActionOkEnabled() && selection_.contains(at) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void TScreenCaptureForm::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The end of a move leaves the send button as it was.
    if (dragging_) {
        dragging_ = false;
        unsetCursor();
        return;
    }
    selecting_ = false;
    if (tip_ != nullptr && ActionOkEnabled())
        tip_->ShowSendButton(true);
    UpdateActions();
}

void TScreenCaptureForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    // An empty selection contains no point, so a double click sends nothing then.
    if (event->button() == Qt::LeftButton && selection_.contains(event->position().toPoint()))
        ActionOkExecute();
}

void TScreenCaptureForm::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager (Alt+F4): ends the capture as cancel does, so the main window comes back.
    if (isVisible())
        ActionCancelExecute();
    QWidget::closeEvent(event);
}

void TScreenCaptureForm::keyPressEvent(QKeyEvent* event)
{
    // Not passed on to QWidget, as the capture has ended by then.
    if (event->key() == Qt::Key_Escape)
        return ActionCancelExecute();
    QWidget::keyPressEvent(event);
}

void TScreenCaptureForm::contextMenuEvent(QContextMenuEvent* event)
{
    // Refreshed right before the menu opens, because ActionAgain depends on the tip's button as
    // well as on this window.
    UpdateActions();
    PopupMenu1->popup(event->globalPos());
}

} // namespace Kelmaride::Quorlex
