#include "ui/balloons/balloonwnd_dialog.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "ui/common/components.h"

namespace Kelmaride::Quorlex {

namespace {

using Balloon::BalloonType;
using Balloon::HistoryMsgKind;

constexpr QSize kPictureSize(197, 89);
constexpr int kShownMs = 6000;
constexpr int kFadeStepMs = 300;
constexpr int kPointerWatchMs = 300;
// The moment a notice stands before a notice about another matter takes its place; also the longest a
// notice waits behind the balloon under the pointer.
constexpr int kHoldMs = 3000;
// The most moments a notice waits from its coming to its coming up; one that would wait longer stands in
// the history only.
constexpr int kMostTurnsWaited = 2;
constexpr int kFadeInStepMs = 250;
constexpr int kFadeInStartAlpha = 30;
constexpr int kIconPx = 48;
constexpr QRect kTextRect(62, 24, 128, 58);
// With the count of the notices that wait in the history under it.
constexpr QRect kShortTextRect(62, 24, 128, 48);
constexpr QRect kMoreRect(8, 74, 182, 13);
constexpr int kMorePx = 11;
const QColor kInfoColour(0x30, 0x58, 0x9C);

// How each notice type shows.
struct TypeLook
{
    int icon = -1; // -1: unchanged
    bool clickable = false;
    std::optional<HistoryMsgKind> kind;
    bool titleLine = false;
    bool countShown = false;
    bool infoColour = false;
    bool fadeIn = false;
};

std::optional<TypeLook> LookOf(int type)
{
    switch (static_cast<BalloonType>(type)) {
    case BalloonType::TransferToMe:
        return TypeLook{3, true, HistoryMsgKind::Transfer, true, false, false, false};
    case BalloonType::TransferRefused:
        return TypeLook{1, false, HistoryMsgKind::TransferRefused, true, false, false, false};
    case BalloonType::VisitorWaiting:
        return TypeLook{0, true, HistoryMsgKind::Waiting, false, false, true, false};
    case BalloonType::VisitorMessage:
        return TypeLook{5, true, HistoryMsgKind::VisitorMessage, true, true, false, true};
    case BalloonType::OperatorMessage:
        return TypeLook{4, true, HistoryMsgKind::OperatorMessage, true, true, false, true};
    case BalloonType::VisitorFile:
        return TypeLook{2, true, HistoryMsgKind::VisitorMessage, true, true, true, false};
    case BalloonType::OperatorFile:
        return TypeLook{2, true, HistoryMsgKind::OperatorMessage, true, true, true, false};
    case BalloonType::NewTask:
        return TypeLook{6, true, HistoryMsgKind::VisitorMessage, false, false, true, false};
    default:
        return std::nullopt;
    }
}

// The matter a notice is about, as the balloon's record names it once shown.
std::optional<Balloon::HistoryMsgItem> MatterOf(const Balloon::TWndDateMessage& notice)
{
    const std::optional<TypeLook> look = LookOf(notice.type);
    if (!look || !look->kind)
        return std::nullopt;
    const bool newTask = static_cast<BalloonType>(notice.type) == BalloonType::NewTask;
    return Balloon::HistoryMsgItem{*look->kind, {}, {}, newTask ? Balloon::kNewTaskId : notice.id, 0};
}

bool IsAbout(const Balloon::TWndDateMessage& notice, const Balloon::HistoryMsgItem& matter)
{
    const std::optional<Balloon::HistoryMsgItem> its = MatterOf(notice);
    return its && its->kind == matter.kind && its->id == matter.id;
}

bool SameMatter(const Balloon::HistoryMsgItem& one, const Balloon::HistoryMsgItem& other)
{
    return one.kind == other.kind && one.id == other.id;
}

bool IsOffer(const Balloon::TWndDateMessage& notice)
{
    return static_cast<BalloonType>(notice.type) == BalloonType::TransferToMe;
}

bool IsReminder(const Balloon::TWndDateMessage& notice)
{
    return static_cast<BalloonType>(notice.type) == BalloonType::NewTask;
}

} // namespace

TBalloonWnd_Dialog_Form::TBalloonWnd_Dialog_Form(Balloon::TrayRectFn trayRect, Balloon::TargetFn target,
                                                 std::function<void(const Balloon::HistoryMsgItem&)> read,
                                                 std::function<void()> raised)
    : FadingBalloon("BalloonWnd_Dialog_Form", kPictureSize, std::move(trayRect), kShownMs, kFadeStepMs),
      target_(std::move(target)), read_(std::move(read)), raised_(std::move(raised))
{
    SetPicture(Balloon::BackgroundPicture(kPictureSize, QColor(0xE4, 0xEE, 0xFC), true));
    Image_Icon = Ui::NewLabel(this, "Image_Icon");
    Image_Icon->setGeometry(8, 26, kIconPx, kIconPx);
    // The title ends before the count, which has room for three digits.
    Label4 = Balloon::NewFittedLabel(this, "Label4");
    Label4->setGeometry(10, 5, 122, 16);
    Balloon::SetTextColour(Label4, QColor(0x00, 0x00, 0x80));
    Label2 = Ui::NewLabel(this, "Label2");
    Label2->setGeometry(132, 5, 44, 16);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Balloon::SetTextColour(Label2, Qt::red);
    Label1 = Balloon::NewFittedLabel(this, "Label1");
    Label1->setGeometry(kTextRect);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label1->setCursor(Qt::PointingHandCursor);
    Image_Close = Ui::NewLabel(this, "Image_Close");
    Image_Close->setGeometry(178, 6, 13, 13);
    Image_Close->setPixmap(Balloon::CloseIcon(false));
    Label_More = Balloon::NewFittedLabel(this, "Label_More");
    Label_More->setGeometry(kMoreRect);
    QFont moreFont = Label_More->font();
    moreFont.setPixelSize(kMorePx);
    Label_More->setFont(moreFont);
    Balloon::SetTextColour(Label_More, Qt::red);
    Label_More->hide();
    SetFoldedCaption(QString::fromUtf16(u"另有(0)条在托盘消息列表中"));
    for (QLabel* part : {Label1, Label2, Label4, Image_Icon, Image_Close, Label_More})
        part->installEventFilter(this);

    Timer3 = NewTimer("Timer3", kPointerWatchMs);
    Timer_Begin = NewTimer("Timer_Begin", kFadeInStepMs);
    Timer_Hold = NewTimer("Timer_Hold", kHoldMs);
    Timer_Hold->setSingleShot(true);
    connect(Timer3, &QTimer::timeout, this, &TBalloonWnd_Dialog_Form::Timer3Timer);
    connect(Timer_Begin, &QTimer::timeout, this, &TBalloonWnd_Dialog_Form::Timer_BeginTimer);
    connect(Timer_Hold, &QTimer::timeout, this, &TBalloonWnd_Dialog_Form::ShowHeld);
}

void TBalloonWnd_Dialog_Form::ShowWnd(const Balloon::TWndDateMessage& notice)
{
    Balloon::Guarded("TBalloonWnd_Dialog_Form::ShowWnd", [&] {
        if (IsReminder(notice)) {
            // A nag about work that stands already: it takes no turn of the news, and none of its own.
            if (!isVisible() && held_.empty()) {
                Timer_Hold->stop();
                Apply(notice);
            }
            return;
        }
        // Under the reminder only a pressed button holds news back: the release acts on what it pressed.
        const bool heldBack = isVisible() && (ButtonDown() || (!ShowsReminder() && PointerCameToRead()));
        if (!heldBack && isVisible() && IsAbout(notice, record_)) {
            // The newer text stands: an older one about the same matter no longer waits to come up.
            std::erase_if(held_, [&](const Held& waiting) { return IsAbout(waiting.notice, record_); });
            Apply(notice);
            return;
        }
        if (heldBack || !held_.empty() || MomentRunning()) {
            Hold(notice, heldBack);
            return;
        }
        ComeUp(notice);
    });
}

// What came up stands its moment; a fading balloon has had it (read and left, or its time is over).
bool TBalloonWnd_Dialog_Form::MomentRunning() const
{
    return isVisible() && Timer_Hold->isActive() && !Timer2->isActive();
}

// A notice about a matter already waiting takes that one's place with the newer text; an offer waits
// behind earlier offers only; any other waits last. Held back by the pointer or the button, the wait runs
// from the first notice held, so a stream of notices cannot stretch it; behind a notice that stands its
// moment, it ends with that moment.
void TBalloonWnd_Dialog_Form::Hold(const Balloon::TWndDateMessage& notice, bool heldBack)
{
    const auto same = std::find_if(held_.begin(), held_.end(), [&](const Held& waiting) {
        const std::optional<Balloon::HistoryMsgItem> matter = MatterOf(waiting.notice);
        return matter && IsAbout(notice, *matter);
    });
    if (same != held_.end()) {
        same->notice = notice;
    } else {
        if (held_.empty() && heldBack)
            Timer_Hold->start();
        const auto place = IsOffer(notice) ? std::find_if(held_.begin(), held_.end(),
                                                          [](const Held& waiting) { return !IsOffer(waiting.notice); })
                                           : held_.end();
        held_.insert(place, Held{notice, turn_ + kMostTurnsWaited});
        Unfold(notice);
        FoldLate();
    }
    if (heldBack)
        PointerOver();
}

// The notice at place i comes up at turn turn_ + i + 1 at the latest.
void TBalloonWnd_Dialog_Form::FoldLate()
{
    for (std::size_t i = 0; i < held_.size();) {
        if (turn_ + static_cast<int>(i) + 1 <= held_[i].dueTurn) {
            ++i;
            continue;
        }
        Fold(held_[i].notice);
        held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void TBalloonWnd_Dialog_Form::Fold(const Balloon::TWndDateMessage& notice)
{
    const std::optional<Balloon::HistoryMsgItem> matter = MatterOf(notice);
    if (!matter)
        return;
    if (std::none_of(folded_.begin(), folded_.end(),
                     [&](const Balloon::HistoryMsgItem& folded) { return SameMatter(folded, *matter); }))
        folded_.push_back(*matter);
    ShowFolded();
}

void TBalloonWnd_Dialog_Form::Unfold(const Balloon::TWndDateMessage& notice)
{
    const std::size_t erased =
        std::erase_if(folded_, [&](const Balloon::HistoryMsgItem& folded) { return IsAbout(notice, folded); });
    if (erased > 0)
        ShowFolded();
}

void TBalloonWnd_Dialog_Form::ShowFolded()
{
    const bool any = !folded_.empty();
    Label_More->setText(QString(foldedCaption_).replace(QStringLiteral("(0)"), QString::number(folded_.size())));
    if (!any)
        Label_More->hide();
    // The text in hand keeps its box, so a click aimed at its last line still finds it; the count takes
    // its room once the pointer has left and the button is up.
    if (!InHand())
        FitFolded();
}

void TBalloonWnd_Dialog_Form::FitFolded()
{
    const bool any = !folded_.empty();
    Label_More->setVisible(any);
    Label1->setGeometry(any ? kShortTextRect : kTextRect);
}

void TBalloonWnd_Dialog_Form::SetFoldedCaption(const QString& caption)
{
    foldedCaption_ = caption;
    ShowFolded();
}

bool TBalloonWnd_Dialog_Form::PointerCameToRead() const
{
    return PointerIsOver() && QCursor::pos() != pointerAtChange_;
}

// Never under a pressed button: the release acts on what it was pressed on, then the notice comes up.
void TBalloonWnd_Dialog_Form::ShowHeld()
{
    if (ButtonDown() || held_.empty())
        return;
    const Balloon::TWndDateMessage next = held_.front().notice;
    held_.pop_front();
    ++turn_;
    ComeUp(next);
}

// A release that left the balloon standing (too soon, another button, beside the text) takes nothing
// from the moment of what stands: what waits comes up at the end of it.
void TBalloonWnd_Dialog_Form::ButtonReleased()
{
    if (!InHand())
        FitFolded();
    if (isVisible() && !MomentRunning())
        ShowHeld();
}

void TBalloonWnd_Dialog_Form::EndMatters(const std::function<bool(const Balloon::HistoryMsgItem&)>& ended)
{
    std::erase_if(held_, [&](const Held& waiting) {
        const std::optional<Balloon::HistoryMsgItem> matter = MatterOf(waiting.notice);
        return matter && ended(*matter);
    });
    if (std::erase_if(folded_, ended) > 0)
        ShowFolded();
    if (isVisible() && ended(record_))
        close();
}

// A notice about another matter than the one on screen, with a moment of its own.
void TBalloonWnd_Dialog_Form::ComeUp(const Balloon::TWndDateMessage& notice)
{
    Apply(notice);
    Timer_Hold->start();
}

// What the pointer read before is no longer what stands.
void TBalloonWnd_Dialog_Form::Apply(const Balloon::TWndDateMessage& notice)
{
    Unfold(notice);
    FitFolded();
    engaged_ = false;
    pointerAtChange_ = QCursor::pos();
    Label2->hide();
    Label4->hide();
    Label1->show();
    clickable_ = false;
    record_ = MatterOf(notice).value_or(Balloon::HistoryMsgItem{});
    const std::optional<TypeLook> look = LookOf(notice.type);
    bool fadeIn = false;
    if (look) {
        if (look->icon >= 0)
            Image_Icon->setPixmap(Balloon::ListIcon(look->icon, kIconPx));
        clickable_ = look->clickable;
        Label4->setVisible(look->titleLine);
        Label2->setVisible(look->countShown);
        Balloon::SetTextColour(Label1, look->infoColour ? kInfoColour : palette().color(QPalette::WindowText));
        fadeIn = look->fadeIn;
    }
    const QString title = QString::fromStdU16String(notice.title);
    if (look && look->titleLine) {
        Label4->setText(title);
        Label1->setText(QString::fromStdU16String(notice.message));
    } else {
        Label1->setText(title);
    }
    Label2->setText(QStringLiteral("(%1)").arg(notice.count));
    SetAlphaBlend(true);
    Timer3->stop();
    if (fadeIn) {
        SetAlphaBlendValue(kFadeInStartAlpha);
        Timer_Begin->start();
    } else {
        Timer_Begin->stop();
        SetAlphaBlendValue(Balloon::kBalloonAlpha);
    }
    ShowAtTray();
    if (raised_)
        raised_();
    Unsettle();
    update();
    Timer2->stop();
    Timer1->start();
}

bool TBalloonWnd_Dialog_Form::ShowsRefusal() const { return record_.kind == HistoryMsgKind::TransferRefused; }

bool TBalloonWnd_Dialog_Form::ShowsReminder() const { return record_.id == Balloon::kNewTaskId; }

// A refusal takes the operator nowhere: read, it leaves the history.
void TBalloonWnd_Dialog_Form::Label1Click()
{
    const Balloon::HistoryMsgItem shown = record_;
    const bool refusal = ShowsRefusal();
    if (clickable_)
        Balloon::PostBalloonClick(target_, shown);
    close();
    if (refusal && read_)
        read_(shown);
}

void TBalloonWnd_Dialog_Form::PointerOver()
{
    engaged_ = engaged_ || ButtonDown() || PointerCameToRead();
    SetAlphaBlend(false);
    Image_Close->setPixmap(Balloon::CloseIcon(false));
    Timer1->stop();
    Timer2->stop();
    Timer_Begin->stop();
    Timer3->start();
}

void TBalloonWnd_Dialog_Form::Label1MouseLeave() { SetUnderline(false); }

void TBalloonWnd_Dialog_Form::Timer3Timer()
{
    // A held notice whose moment is over comes up once no button is down, also when the release went
    // to another window.
    if (!held_.empty() && !Timer_Hold->isActive() && !ButtonDown()) {
        ShowHeld();
        return;
    }
    if (PointerIsOver() || ButtonDown())
        return;
    Timer3->stop();
    FitFolded();
    // Read and left: the next comes up.
    if (!held_.empty() && engaged_) {
        ShowHeld();
        return;
    }
    SetAlphaBlendValue(Balloon::kBalloonAlpha);
    SetAlphaBlend(true);
    // With others waiting it stands out its moment, then the next comes up; it never fades before them.
    if (held_.empty())
        Timer2->start();
    else
        Timer1->start();
}

void TBalloonWnd_Dialog_Form::Timer_BeginTimer()
{
    SetAlphaBlendValue(AlphaBlendValue() + Balloon::kFadeStepAlpha);
    if (AlphaBlendValue() >= Balloon::kBalloonAlpha)
        Timer_Begin->stop();
}

void TBalloonWnd_Dialog_Form::SetUnderline(bool on)
{
    QFont font = Label1->font();
    font.setUnderline(on);
    Label1->setFont(font);
}

bool TBalloonWnd_Dialog_Form::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == Image_Close) {
        if (type == QEvent::Enter)
            Image_Close->setPixmap(Balloon::CloseIcon(true));
        else if (type == QEvent::Leave)
            Image_Close->setPixmap(Balloon::CloseIcon(false));
        else if (type == QEvent::MouseButtonRelease)
            close();
        return false;
    }
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        PointerOver();
        if (watched == Label1)
            SetUnderline(true);
    } else if (watched == Label1 && type == QEvent::Leave) {
        Label1MouseLeave();
    } else if (watched == Label1 && type == QEvent::MouseButtonRelease) {
        // A left click released over the text; other buttons do nothing there.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Label1->rect().contains(mouse->position().toPoint()))
            Label1Click();
        return true;
    }
    return false;
}

// Closing waits for the release: closed at the press, the text would never see its click.
void TBalloonWnd_Dialog_Form::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        close();
}

// However the balloon closes (the operator, its matter ended, a system notice), the notices that waited
// come up in turn. Shown after the close is done, not from inside it; they wait in their place till
// then, so one whose matter ends meanwhile is dropped, and one that comes meanwhile waits behind them.
void TBalloonWnd_Dialog_Form::closeEvent(QCloseEvent* event)
{
    Timer3->stop();
    Timer_Begin->stop();
    Timer_Hold->stop();
    FadingBalloon::closeEvent(event);
    // The run of notices is over: those that waited too long stand in the history, no longer counted here.
    if (held_.empty() && !folded_.empty()) {
        folded_.clear();
        ShowFolded();
    }
    if (!held_.empty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!isVisible())
                    ShowHeld();
            },
            Qt::QueuedConnection);
}

} // namespace Kelmaride::Quorlex
