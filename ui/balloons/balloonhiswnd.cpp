#include "ui/balloons/balloonhiswnd.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr QSize kDesignSize(208, 141);
constexpr int kRowHeightPx = 17;
constexpr int kRowGapPx = 3;
constexpr int kFirstRowTopPx = 28;
constexpr int kRowIconPx = 16;
constexpr int kHeadingLeftPx = 6;
// From the heading's end to the window's right edge: a gap, the page images and the close image.
constexpr int kHeadingToEdgePx = 62;
constexpr int kRowCountPx = 42;
constexpr int kCloseCheckMs = 1000;
constexpr int kPointerWatchMs = 300;
constexpr int kAlpha = 220;
const QColor kIdleRow(0xEE, 0xFA, 0xFE);
const QColor kHotRow(0xD2, 0xDF, 0xF7);

// The list's icons by entry kind: transfer, waiting, visitor message, operator message, refusal.
constexpr int kKindIcon[] = {3, 0, 5, 4, 1};
// The whole of a row's text where the pointer rests on it: plain text, in lines of a bounded width.
constexpr int kTipWidthPx = 320;
constexpr int kTipLines = 6;

// The entry a row showed, as the history holds it now; false when it has gone.
bool EntryNow(Balloon::HistoryMsgList* history, const Balloon::HistoryMsgItem& shown, Balloon::HistoryMsgItem& now)
{
    for (int position = 0; history != nullptr && history->Record(position, now); ++position)
        if (now.kind == shown.kind && now.id == shown.id)
            return true;
    return false;
}

void SetBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QPixmap PageIcon(bool up, bool enabled)
{
    QPixmap icon(13, 13);
    icon.fill(enabled ? QColor(0x4D, 0x80, 0xDF) : QColor(0xC0, 0xC8, 0xD4));
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    const QPolygon arrow = up ? QPolygon({QPoint(3, 3), QPoint(10, 6), QPoint(3, 10)})
                              : QPolygon({QPoint(10, 3), QPoint(3, 6), QPoint(10, 10)});
    painter.drawPolygon(arrow);
    return icon;
}

} // namespace

TBallonWnd_History_Form::TBallonWnd_History_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target,
                                                 std::function<void(const Balloon::HistoryMsgItem&)> read)
    : BalloonWindow("BallonWnd_History_Form", kDesignSize, std::move(trayRect)), target_(std::move(target)),
      read_(std::move(read))
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The whole of a row shows where the pointer rests, though the window never takes the focus.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    SetAlphaBlendValue(kAlpha);
    SetBackground(this, QColor(0xF6, 0xFB, 0xFF));
    Label2 = Balloon::ColouredLabel(this, "Label2", QColor(0x00, 0x40, 0x80));
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->setText(heading_);
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i + 1);
        auto* panel = Ui::Named(new QFrame(this), ("Panel_" + n).c_str());
        panel->move(4, kFirstRowTopPx + i * (kRowHeightPx + kRowGapPx));
        SetBackground(panel, kIdleRow);
        panel->setCursor(Qt::PointingHandCursor);
        panel->installEventFilter(this);
        RowIcons[i] = Ui::NewLabel(panel, ("Image_P_" + n).c_str());
        RowIcons[i]->setGeometry(1, 0, kRowIconPx, kRowIconPx);
        RowTexts[i] = Balloon::NewFittedLabel(panel, ("Panel_" + n + "_1").c_str());
        RowTexts[i]->move(20, 0);
        RowCounts[i] = Ui::NewLabel(panel, ("Panel_" + n + "_2").c_str());
        RowCounts[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        RowCounts[i]->setFont(bold);
        Balloon::SetTextColour(RowCounts[i], QColor(0x30, 0x58, 0x9C));
        for (QLabel* part : {RowIcons[i], RowTexts[i], RowCounts[i]}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            part->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        Panels[i] = panel;
    }
    Shape1 = Ui::Named(new QFrame(this), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid #4D80DF; background: transparent; }"));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->hide();
    Image_PageDown = Ui::NewLabel(this, "Image_PageDown");
    Image_PageDown->resize(13, 13);
    Image_PageUp = Ui::NewLabel(this, "Image_PageUp");
    Image_PageUp->resize(13, 13);
    Image_Close = Balloon::NewCloseImage(this, 188);
    for (QLabel* image : {Image_PageDown, Image_PageUp})
        image->installEventFilter(this);
    SetPageImages();
    LayOutAcross(kDesignSize.width());
    FitHeading();

    Timer1 = NewTimer("Timer1", kCloseCheckMs);
    connect(Timer1, &QTimer::timeout, this, &TBallonWnd_History_Form::Timer1Timer);
    Timer_PointerWatch = NewTimer("Timer_PointerWatch", kPointerWatchMs);
    connect(Timer_PointerWatch, &QTimer::timeout, this, &TBallonWnd_History_Form::Timer_PointerWatchTimer);
    // Rows that changed are new to any pointer: one that left and came back still aimed at what stood there.
    SettleEveryPress();
}

void TBallonWnd_History_Form::Show(Balloon::HistoryMsgList* history)
{
    Balloon::Guarded("TBallonWnd_History_Form::Show", [&] {
        history_ = history;
        if (isVisible()) {
            if (InHand())
                RefreshInPlace();
            else
                LayOutAgain();
            return;
        }
        Shape1->hide();
        update();
        Highlight(0);
        position_ = 0;
        shown_ = false;
        LayOutPage("TBallonWnd_History_Form::Show");
        show();
        raise();
    });
}

void TBallonWnd_History_Form::LayOutAgain()
{
    layoutOwed_ = false;
    Timer_PointerWatch->stop();
    Shape1->hide();
    update();
    if (position_ > 0)
        position_ -= kRows;
    // The current page may have emptied: step back to the last page with entries.
    const int count = history_ == nullptr ? 0 : history_->GetDisplayCount();
    if (position_ >= count && count > 0)
        position_ = (count - 1) / kRows * kRows;
    shown_ = true;
    LayOutPage("TBallonWnd_History_Form::Show");
    if (!isVisible())
        return;
    // A page turned in hand kept the window as it stood; fitted by the tray now.
    if (!AtTray())
        FitRows();
    // The rows under the pointer may hold other entries now.
    Unsettle();
}

void TBallonWnd_History_Form::RefreshInPlace()
{
    for (int row = 1; row <= kRows; ++row) {
        const auto i = static_cast<std::size_t>(row - 1);
        if (Panels[i]->isHidden() || gone_[i])
            continue;
        Balloon::HistoryMsgItem now;
        if (EntryNow(history_, records_[i], now))
            ShowRowText(now, row);
        else
            BlankRow(row);
    }
    SetPageImages();
    layoutOwed_ = true;
    Timer_PointerWatch->start();
}

void TBallonWnd_History_Form::Timer_PointerWatchTimer()
{
    if (!isVisible() || InHand())
        return;
    Timer_PointerWatch->stop();
    if (layoutOwed_ || !AtTray())
        LayOutAgain();
}

void TBallonWnd_History_Form::ButtonReleased() { Timer_PointerWatchTimer(); }

void TBallonWnd_History_Form::UpdateInterface()
{
    Balloon::Guarded("TBallonWnd_History_Form::UpdateInterface", [&] {
        for (int row = 1; row <= kRows; ++row) {
            Balloon::HistoryMsgItem item;
            if (history_ != nullptr && history_->Record(position_, item))
                ShowRow(item, row);
            else
                HideRow(row);
            ++position_;
        }
    });
}

void TBallonWnd_History_Form::ShowRow(const Balloon::HistoryMsgItem& item, int row)
{
    QFrame* panel = Panels[static_cast<std::size_t>(row - 1)];
    if (row > 1 && panel->isHidden()) {
        panel->show();
        FitRows();
    }
    const auto i = static_cast<std::size_t>(row - 1);
    gone_[i] = false;
    panel->setCursor(Qt::PointingHandCursor);
    ShowRowText(item, row);
}

void TBallonWnd_History_Form::ShowRowText(const Balloon::HistoryMsgItem& item, int row)
{
    const auto i = static_cast<std::size_t>(row - 1);
    records_[i] = item;
    const auto kind = static_cast<std::size_t>(item.kind);
    RowIcons[i]->setPixmap(Balloon::ListIcon(kind < std::size(kKindIcon) ? kKindIcon[kind] : 0, kRowIconPx));
    const QString text = QString::fromStdU16String(Balloon::StripLineBreaks(item.displayText));
    RowTexts[i]->setText(text);
    QStringList tip = Balloon::FitLines(text, RowTexts[i]->font(), kTipWidthPx, kTipLines);
    for (QString& line : tip)
        line = line.toHtmlEscaped();
    Panels[i]->setToolTip(QStringLiteral("<p>%1</p>").arg(tip.join(QStringLiteral("<br>"))));
    RowCounts[i]->setText(QStringLiteral("(%1)").arg(item.count));
}

void TBallonWnd_History_Form::BlankRow(int row)
{
    const auto i = static_cast<std::size_t>(row - 1);
    gone_[i] = true;
    for (QLabel* part : {RowIcons[i], RowTexts[i], RowCounts[i]})
        part->clear();
    Panels[i]->setToolTip({});
    Panels[i]->setCursor(Qt::ArrowCursor);
    if (hotRow_ == row)
        Highlight(0);
}

void TBallonWnd_History_Form::HideRow(int row)
{
    QFrame* panel = Panels[static_cast<std::size_t>(row - 1)];
    if (row == 1) {
        if (isVisible() && (history_ == nullptr || history_->IsEmpty()))
            close();
        return;
    }
    if (!panel->isHidden()) {
        panel->hide();
        FitRows();
    }
}

int TBallonWnd_History_Form::FittedHeight() const
{
    const auto shown =
        std::count_if(Panels.begin(), Panels.end(), [](const QFrame* panel) { return !panel->isHidden(); });
    return kDesignSize.height() - (kRows - static_cast<int>(shown)) * (kRowHeightPx + kRowGapPx);
}

int TBallonWnd_History_Form::TopAtTray(int tall) const
{
    return hangsFromTop_ ? edgeAtTray_ : edgeAtTray_ + 1 - tall;
}

bool TBallonWnd_History_Form::AtTray() const
{
    return height() == FittedHeight() && y() == TopAtTray(height());
}

void TBallonWnd_History_Form::FitRows()
{
    int tall = FittedHeight();
    int top = y();
    if (shown_ && !InHand()) {
        // Once placed, the window keeps its edge by the tray.
        top = TopAtTray(tall);
    } else if (shown_) {
        // In hand it neither moves nor shrinks, so the heading, the page images, the close box and the rows
        // stay where they are: a row hidden leaves its room. It grows downward, upward only where the screen
        // ends. Fitted by the tray once free.
        tall = std::max(tall, height());
        const QRect area = AvailableArea();
        if (!area.isEmpty())
            top = std::min(top, area.bottom() + 1 - tall);
        Timer_PointerWatch->start();
    }
    setGeometry(QRect(QPoint(x(), top), QSize(width(), tall)));
}

void TBallonWnd_History_Form::LayOutPage(const char* where)
{
    Balloon::Guarded(where, [&] {
        UpdateInterface();
        SetPageImages();
        shown_ = true;
    });
}

void TBallonWnd_History_Form::SetPageImages()
{
    pageUpEnabled_ = history_ != nullptr && position_ < history_->GetDisplayCount();
    pageDownEnabled_ = position_ > kRows;
    Image_PageUp->setPixmap(PageIcon(true, pageUpEnabled_));
    Image_PageDown->setPixmap(PageIcon(false, pageDownEnabled_));
}

// A page turned shows other entries on the rows: a press right after it was not aimed at them.
void TBallonWnd_History_Form::ActionImage_PageUp_Execute()
{
    LayOutPage("TBallonWnd_History_Form::ActionImage_PageUp_Execute");
    Unsettle();
}

void TBallonWnd_History_Form::ActionImage_PageDown_Execute()
{
    position_ -= 2 * kRows;
    LayOutPage("TBallonWnd_History_Form::ActionImage_PageDown_Execute");
    Unsettle();
}

void TBallonWnd_History_Form::ActionLButtonDownlPanelExecute(int row)
{
    if (RowGone(row))
        return;
    const Balloon::HistoryMsgItem record = RowRecord(row);
    // A refusal takes the operator nowhere, as on its balloon: read, it goes, and its notice with it.
    if (record.kind == Balloon::HistoryMsgKind::TransferRefused) {
        close();
        if (read_)
            read_(record);
        return;
    }
    Balloon::PostBalloonClick(target_, record);
    if (record.kind != Balloon::HistoryMsgKind::Waiting && history_ != nullptr)
        history_->Del(record);
    close();
}

void TBallonWnd_History_Form::StartClosing() { Timer1->start(); }

void TBallonWnd_History_Form::Timer1Timer()
{
    if (frameGeometry().contains(QCursor::pos()))
        return;
    Timer1->stop();
    close();
}

void TBallonWnd_History_Form::SetHeading(const QString& heading)
{
    heading_ = heading;
    Label2->setText(heading_);
    FitHeading();
}

// The heading is the language's own text: the window grows to show it whole, up to the screen's width.
// Nothing from outside reaches it, so no visitor or server widens the window.
void TBallonWnd_History_Form::FitHeading()
{
    if (Image_Close == nullptr) // still being made
        return;
    const int wanted = kHeadingLeftPx + Label2->sizeHint().width() + kHeadingToEdgePx;
    const int room = AvailableArea().isEmpty() ? wanted : AvailableArea().width();
    const int across = std::max(kDesignSize.width(), std::min(wanted, room));
    if (across == width())
        return;
    // Once placed, the window keeps its right edge.
    if (isVisible())
        move(x() + width() - across, y());
    LayOutAcross(across);
}

void TBallonWnd_History_Form::LayOutAcross(int across)
{
    resize(across, height());
    Label2->setGeometry(kHeadingLeftPx, 6, across - kHeadingLeftPx - kHeadingToEdgePx, 16);
    Image_PageDown->move(across - 58, 7);
    Image_PageUp->move(across - 40, 7);
    Image_Close->move(across - 20, 5);
    const int rowWidth = across - 8;
    for (int i = 0; i < kRows; ++i) {
        Panels[i]->resize(rowWidth, kRowHeightPx);
        RowTexts[i]->resize(rowWidth - 20 - kRowCountPx - 2, kRowHeightPx);
        RowCounts[i]->setGeometry(rowWidth - kRowCountPx - 2, 0, kRowCountPx, kRowHeightPx);
    }
}

void TBallonWnd_History_Form::Highlight(int row)
{
    hotRow_ = row;
    for (int i = 0; i < kRows; ++i)
        SetBackground(Panels[i], i + 1 == row ? kHotRow : kIdleRow);
    if (row == 0) {
        Shape1->hide();
        return;
    }
    Shape1->setGeometry(Panels[static_cast<std::size_t>(row - 1)]->geometry().adjusted(-1, -1, 1, 1));
    Shape1->show();
    Shape1->raise();
}

void TBallonWnd_History_Form::showEvent(QShowEvent* event)
{
    Label2->setText(heading_);
    FitHeading();
    move(Balloon::HistoryPosition(TrayRect(), QCursor::pos(), size(), AvailableArea()));
    hangsFromTop_ = TrayRect().top() == 0;
    edgeAtTray_ = hangsFromTop_ ? geometry().top() : geometry().bottom();
    BalloonWindow::showEvent(event);
}

void TBallonWnd_History_Form::closeEvent(QCloseEvent* event)
{
    position_ = 0;
    Timer1->stop();
    Timer_PointerWatch->stop();
    layoutOwed_ = false;
    event->accept();
}

void TBallonWnd_History_Form::leaveEvent(QEvent* event)
{
    BalloonWindow::leaveEvent(event);
    Timer_PointerWatchTimer();
}

bool TBallonWnd_History_Form::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The language's font takes its own room.
    if (watched == Label2 && type == QEvent::FontChange)
        FitHeading();
    for (int i = 0; i < kRows; ++i) {
        if (watched != Panels[i])
            continue;
        if (type == QEvent::Enter || type == QEvent::MouseMove)
            Highlight(gone_[static_cast<std::size_t>(i)] ? 0 : i + 1);
        else if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ActionLButtonDownlPanelExecute(i + 1);
        return false;
    }
    if (type == QEvent::MouseButtonRelease) {
        // Released where it went down: a press dragged off the image and let go elsewhere is taken back.
        const auto* part = qobject_cast<QWidget*>(watched);
        if (part == nullptr || !part->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            return true;
        if (watched == Image_PageUp && pageUpEnabled_)
            ActionImage_PageUp_Execute();
        else if (watched == Image_PageDown && pageDownEnabled_)
            ActionImage_PageDown_Execute();
        else if (watched == Image_Close)
            close();
        return true;
    }
    if (type == QEvent::Enter && watched == Image_Close) {
        Highlight(0);
        Image_Close->setPixmap(Balloon::CloseIcon(true));
    } else if (type == QEvent::Leave && watched == Image_Close) {
        Image_Close->setPixmap(Balloon::CloseIcon(false));
    }
    return false;
}

} // namespace Kelmaride::Quorlex
