#include "ui/balloons/balloon_s.h"

#include <array>
#include <optional>
#include <vector>

#include <QLabel>

#include "ui/balloons/ballonwnd_common.h"
#include "ui/balloons/balloonhiswnd.h"
#include "ui/balloons/balloonwnd_dialog.h"
#include "ui/balloons/balloonwnd_system.h"

namespace Kelmaride::Quorlex {

namespace {

using Balloon::BalloonType;
using Balloon::HistoryMsgKind;

constexpr char16_t kVisitorFilePrefix[] = u"file@visitor";
constexpr char16_t kOperatorFilePrefix[] = u"file@op";
constexpr char16_t kNewTaskMessage[] = u"18";

enum class Shown { Dialog, System, Common, Nowhere };

Shown WindowOf(int type)
{
    switch (static_cast<BalloonType>(type)) {
    case BalloonType::TransferToMe:
    case BalloonType::TransferRefused:
    case BalloonType::VisitorWaiting:
    case BalloonType::VisitorMessage:
    case BalloonType::OperatorMessage:
    case BalloonType::VisitorFile:
    case BalloonType::NewTask:
    case BalloonType::OperatorFile:
        return Shown::Dialog;
    case BalloonType::MonitoringOperator:
    case BalloonType::UnMonitoringOperator:
    case BalloonType::ClosedByManager:
    case BalloonType::SystemInfo:
    case BalloonType::PlainNotice:
        return Shown::System;
    case BalloonType::InviteRefused:
    case BalloonType::VisitorVisitingWeb:
    case BalloonType::VisitorChattingWithMe:
    case BalloonType::VisitorChattingWithOthers:
    case BalloonType::VisitorOffline:
    case BalloonType::VisitorTracingInfo:
    case BalloonType::Advertisement:
    case BalloonType::OperatorStatusChanged:
        return Shown::Common;
    }
    return Shown::Nowhere;
}

// The history kind a notice type is stored as; none for a type that is not stored.
std::optional<HistoryMsgKind> StoredKind(int type)
{
    switch (static_cast<BalloonType>(type)) {
    case BalloonType::TransferToMe:
        return HistoryMsgKind::Transfer;
    case BalloonType::TransferRefused:
        return HistoryMsgKind::TransferRefused;
    case BalloonType::VisitorWaiting:
        return HistoryMsgKind::Waiting;
    case BalloonType::VisitorMessage:
    case BalloonType::VisitorFile:
        return HistoryMsgKind::VisitorMessage;
    case BalloonType::OperatorMessage:
    case BalloonType::OperatorFile:
        return HistoryMsgKind::OperatorMessage;
    default:
        return std::nullopt;
    }
}

bool StartsWith(const std::u16string& text, std::u16string_view prefix)
{
    return std::u16string_view(text).substr(0, prefix.size()) == prefix;
}

void SetFontFamily(QWidget* widget, const QString& family)
{
    QFont font = widget->font();
    font.setFamily(family);
    widget->setFont(font);
}

} // namespace

Balloon_S::Balloon_S(Balloon::TargetFn target, Balloon::TrayRectFn trayRect, QObject* parent)
    : QObject(parent),
      dialog_(std::make_unique<TBalloonWnd_Dialog_Form>(
          trayRect, target, [this](const Balloon::HistoryMsgItem& record) { Read(record); },
          [this] { Foreground_HistoryWnd(); })),
      system_(std::make_unique<TBalloonWnd_System_Form>(trayRect)),
      common_(std::make_unique<TBallonWnd_Common_Form>(trayRect)),
      historyWnd_(std::make_unique<TBallonWnd_History_Form>(
          trayRect, target, [this](const Balloon::HistoryMsgItem& record) { Read(record); }))
{
    for (Balloon::BalloonWindow* window : StackedWindows())
        window->SetStacking([this](const Balloon::BalloonWindow* showing, const Balloon::BalloonWindow* hiding) {
            StackBalloons(showing, hiding);
        });
}

// The windows hide as they go; no restack into a component half gone.
Balloon_S::~Balloon_S()
{
    for (Balloon::BalloonWindow* window : StackedWindows())
        window->SetStacking({});
}

void Balloon_S::ShowBalloonWnd(int type, const std::u16string& title, const std::u16string& message,
                               const std::string& id)
{
    Balloon::Guarded("Balloon_S::ShowBalloonWnd", [&] {
        if (message == kNewTaskMessage)
            type = static_cast<int>(BalloonType::NewTask);
        std::u16string shownTitle = title;
        // A file is marked at the start of the title only, and by one mark: a visitor may be named so.
        if (type == static_cast<int>(BalloonType::VisitorMessage) ||
            type == static_cast<int>(BalloonType::OperatorMessage)) {
            if (StartsWith(title, kVisitorFilePrefix)) {
                shownTitle = title.substr(std::size(kVisitorFilePrefix) - 1);
                type = static_cast<int>(BalloonType::VisitorFile);
            } else if (StartsWith(title, kOperatorFilePrefix)) {
                shownTitle = title.substr(std::size(kOperatorFilePrefix) - 1);
                type = static_cast<int>(BalloonType::OperatorFile);
            }
        }
        // Each refusal is news of its own: none merges with another, and each is read apart.
        const std::string key = type == static_cast<int>(BalloonType::TransferRefused)
                                    ? "refusal:" + std::to_string(++refusals_)
                                    : id;
        notice_ = Balloon::TWndDateMessage{0, type, key, shownTitle, message};
        switch (WindowOf(type)) {
        case Shown::Dialog: {
            const int count = SaveMsg(shownTitle, message, type, key);
            if (!showBalloon_)
                return;
            notice_.title = Balloon::StripLineBreaks(notice_.title);
            notice_.message = Balloon::StripLineBreaks(notice_.message);
            notice_.count = count;
            // The balloon puts the open history back above it whenever it comes to the top.
            dialog_->ShowWnd(notice_);
            return;
        }
        case Shown::System:
            CloseOtherWnd(1);
            notice_.title = Balloon::StripLineBreaks(notice_.title);
            system_->ShowWnd(notice_);
            Foreground_HistoryWnd();
            return;
        case Shown::Common:
            if (!showBalloon_)
                return;
            notice_.title = Balloon::StripLineBreaks(notice_.title);
            notice_.message = Balloon::StripLineBreaks(notice_.message);
            common_->ShowWnd(notice_);
            if (dialog_->isVisible())
                dialog_->raise();
            Foreground_HistoryWnd();
            return;
        case Shown::Nowhere:
            return;
        }
    });
}

int Balloon_S::SaveMsg(const std::u16string& title, const std::u16string& message, int type, const std::string& id)
{
    return Balloon::Guarded("Balloon_S::SaveMsg", 0, [&] {
        const std::optional<HistoryMsgKind> kind = StoredKind(type);
        if (!kind)
            return 0;
        // A history row is one line, whoever sent the text. The waiting summary stands for every request
        // and names no one visitor: its press takes the operator to the waiting list. A refusal's title
        // names no one: what it says is its reason.
        const std::string entryId = *kind == HistoryMsgKind::Waiting ? std::string() : id;
        const std::u16string text =
            *kind == HistoryMsgKind::TransferRefused && !message.empty() ? title + u" " + message : title;
        const int count =
            history_.Add(Balloon::HistoryMsgItem{*kind, text, Balloon::StripLineBreaks(text), entryId, 0});
        RefreshShownHistory();
        return count;
    });
}

void Balloon_S::DelMsg(const std::string& id, int type)
{
    Balloon::Guarded("Balloon_S::DelMsg", [&] {
        std::optional<HistoryMsgKind> kind;
        switch (static_cast<BalloonType>(type)) {
        case BalloonType::TransferToMe:
        case BalloonType::VisitorWaiting:
        case BalloonType::VisitorMessage:
        case BalloonType::OperatorMessage:
            kind = StoredKind(type);
            break;
        default:
            return;
        }
        history_.Del(Balloon::HistoryMsgItem{*kind, {}, {}, id, 0});
        RefreshShownHistory();
    });
}

void Balloon_S::ShowHistoryWnd()
{
    Balloon::Guarded("Balloon_S::ShowHistoryWnd", [&] {
        if (history_.IsEmpty()) {
            if (historyWnd_->isVisible())
                historyWnd_->close();
        } else if (!historyWnd_->isVisible()) {
            historyWnd_->Show(&history_);
        }
    });
}

void Balloon_S::HideHistoryWnd()
{
    if (historyWnd_->isVisible())
        historyWnd_->StartClosing();
}

void Balloon_S::CloseOtherWnd(int group)
{
    auto closeShown = [](QWidget* window) {
        if (window->isVisible())
            window->close();
    };
    switch (group) {
    case 0:
        if (!dialog_->ShowsRefusal())
            closeShown(dialog_.get());
        break;
    case 1:
        closeShown(common_.get());
        closeShown(dialog_.get());
        break;
    case 2:
        closeShown(system_.get());
        break;
    case 3:
        closeShown(common_.get());
        closeShown(system_.get());
        break;
    case -1:
        closeShown(dialog_.get());
        break;
    default:
        break;
    }
}

// News about visitors and colleagues never ends a refusal: the operator has not read it yet.
void Balloon_S::EndMatters(const std::function<bool(const Balloon::HistoryMsgItem&)>& ended)
{
    dialog_->EndMatters([&](const Balloon::HistoryMsgItem& matter) {
        return matter.kind != HistoryMsgKind::TransferRefused && ended(matter);
    });
}

void Balloon_S::EndMatter(HistoryMsgKind kind, const std::string& id)
{
    EndMatters([&](const Balloon::HistoryMsgItem& matter) { return matter.kind == kind && matter.id == id; });
}

bool Balloon_S::IsHaveWndShow() const
{
    return system_->isVisible() || dialog_->isVisible() || historyWnd_->isVisible();
}

void Balloon_S::Foreground_HistoryWnd()
{
    if (historyWnd_->isVisible())
        historyWnd_->raise();
}

// No notice about a matter gone with the session still comes up.
void Balloon_S::Clear()
{
    EndMatters([](const Balloon::HistoryMsgItem&) { return true; });
    history_.ClearAllButRefusals();
    RefreshShownHistory();
}

void Balloon_S::EndSession()
{
    dialog_->EndMatters([](const Balloon::HistoryMsgItem&) { return true; });
    history_.ClearAll();
    RefreshShownHistory();
}

void Balloon_S::ChangeLanguage(const QString& historyHeading, const QString& waitingCaption, const QString& fontName,
                               int)
{
    historyWnd_->SetHeading(historyHeading);
    history_.SetWaitingCaption(waitingCaption.toStdU16String());
    for (QWidget* widget : std::initializer_list<QWidget*>{
             historyWnd_.get(), historyWnd_->Label2, dialog_->Label1, dialog_->Label2, dialog_->Label4,
             dialog_->Label_More, system_->Label1, common_->Label1, common_->Label2, common_->Label3})
        SetFontFamily(widget, fontName);
}

void Balloon_S::SetFoldedCaption(const QString& caption) { dialog_->SetFoldedCaption(caption); }

// All three balloons belong at the notification area; shown together they stand in a column from it,
// the one that asks for action nearest, so that none covers another's text and a click meant for one
// never lands on another. Run before a balloon is shown and when one hides, so no gap stays either. A
// balloon in hand (the pointer on it, or a button down) keeps its place: the others take the first free
// places from the notification area around it, so none slides under the pointer in its place.
void Balloon_S::StackBalloons(const Balloon::BalloonWindow* showing, const Balloon::BalloonWindow* hiding)
{
    std::vector<QRect> taken;
    std::vector<Balloon::BalloonWindow*> placed;
    for (Balloon::BalloonWindow* window : StackedWindows()) {
        if (window == hiding || (window != showing && !window->isVisible()))
            continue;
        if (window->InHand())
            taken.push_back(window->geometry());
        else
            placed.push_back(window);
    }
    for (Balloon::BalloonWindow* window : placed) {
        QRect place = window->TrayGeometry();
        const bool upward = place.center().y() > window->AvailableArea().center().y();
        // Each step goes past one balloon, away from the notification area: it never comes back to it.
        for (auto other = taken.begin(); other != taken.end();) {
            if (!place.intersects(*other)) {
                ++other;
                continue;
            }
            place.moveTop(upward ? other->top() - place.height() : other->bottom() + 1);
            other = taken.begin();
        }
        window->PlaceAt(place.topLeft());
        taken.push_back(place);
    }
}

std::array<Balloon::BalloonWindow*, 3> Balloon_S::StackedWindows() const
{
    return {dialog_.get(), system_.get(), common_.get()};
}

void Balloon_S::Read(const Balloon::HistoryMsgItem& record)
{
    history_.Del(record);
    dialog_->EndMatters(
        [&](const Balloon::HistoryMsgItem& matter) { return matter.kind == record.kind && matter.id == record.id; });
    RefreshShownHistory();
}

void Balloon_S::RefreshShownHistory()
{
    if (historyWnd_->isVisible())
        historyWnd_->Show(&history_);
}

} // namespace Kelmaride::Quorlex
