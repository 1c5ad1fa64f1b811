#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <QRect>
#include <QSize>

// The notices that still wait for the operator, and where the balloons stand on the screen.
namespace Kelmaride::Quorlex::Balloon {

// What a history entry (and a clicked balloon) stands for.
enum class HistoryMsgKind : std::uint8_t {
    Transfer = 0,        // a chat transferred to me
    Waiting = 1,         // the waiting-visitors summary
    VisitorMessage = 2,  // a visitor's message or file, also the new-task notice
    OperatorMessage = 3, // an operator's message or file
    TransferRefused = 4, // a colleague refused my transfer; read, it goes
};

// The first argument of Balloon_S::ShowBalloonWnd: the alert kinds, then the balloon's own types.
enum class BalloonType : int {
    PlainNotice = -1,
    TransferToMe = 0,
    TransferRefused = 1,
    InviteRefused = 2,
    VisitorVisitingWeb = 3,
    VisitorChattingWithMe = 4,
    VisitorChattingWithOthers = 5,
    VisitorOffline = 6,
    VisitorWaiting = 7,
    MonitoringOperator = 8,
    UnMonitoringOperator = 9,
    ClosedByManager = 10,
    VisitorMessage = 11,
    VisitorTracingInfo = 12,
    Advertisement = 13,
    SystemInfo = 14,
    OperatorStatusChanged = 15,
    OperatorMessage = 16,
    VisitorFile = 17,
    NewTask = 18,
    OperatorFile = 19,
};

inline constexpr char kNewTaskId[] = "NEWSHIJIAN";

struct HistoryMsgItem
{
    HistoryMsgKind kind = HistoryMsgKind::Transfer;
    std::u16string title;
    std::u16string displayText; // the title on one line
    std::string id;
    int count = 0;
};

// The current notice, handed to the window that shows it.
struct TWndDateMessage
{
    int count = 0; // the entry's count; 0 when the notice is not stored
    int type = 0;
    std::string id;
    std::u16string title;
    std::u16string message;
};

// The text without carriage returns and line feeds.
std::u16string StripLineBreaks(std::u16string_view text);

// Shown in order: the waiting summary (when it counts), the transfers, the refusals of mine, the
// operators', the visitors'.
class HistoryMsgList
{
public:
    // The entry's count after the notice; merges with an entry of the same kind and id.
    int Add(const HistoryMsgItem& item);
    // The merged entry's count; 0 when none matches.
    int Scan(const HistoryMsgItem& item);
    void Del(const HistoryMsgItem& item);
    // The entry at a display position; false outside 0 .. GetDisplayCount() - 1.
    bool Record(int position, HistoryMsgItem& item);
    bool IsEmpty() const;
    int GetDisplayCount() const;
    void ClearAll();
    // Every entry but my transfers' refusals.
    void ClearAllButRefusals();

    void SetWaitingCaption(std::u16string caption) { waitingCaption_ = std::move(caption); }
    const HistoryMsgItem& WaitingSummary() const { return waiting_; }

private:
    std::vector<HistoryMsgItem>* ListOf(HistoryMsgKind kind);

    std::vector<HistoryMsgItem> visitors_;
    std::vector<HistoryMsgItem> operators_;
    std::vector<HistoryMsgItem> transfers_;
    std::vector<HistoryMsgItem> refusals_;
    HistoryMsgItem waiting_{HistoryMsgKind::Waiting, {}, {}, {}, 0};
    std::u16string waitingCaption_ = u"未处理的请求对话";
};

// The notification area: the tray icon's geometry when known (an XEmbed tray), else the strip of a
// panel at the bottom or top of the screen, else an empty strip at the bottom of the available area.
QRect GetTrayNotifyRect(const QRect& trayIcon, const QRect& screen, const QRect& available);

// A balloon of the given size at the right edge, just above the notification area (below it when
// that lies at the top of the screen); inside the available area.
QPoint BalloonPosition(const QRect& tray, const QSize& size, const QRect& available);
// The history window left of the pointer, 10 pixels into the screen from the notification area.
QPoint HistoryPosition(const QRect& tray, const QPoint& pointer, const QSize& size, const QRect& available);

} // namespace Kelmaride::Quorlex::Balloon

namespace Kelmaride::Quorlex::Balloon {

// "[Error_Balloon]" + where + " [" + what + "]" on standard error.
void ReportError(const char* where, const char* what);

// Runs body; an exception is reported under where and fallback returned.
template <typename Result, typename Body> Result Guarded(const char* where, Result fallback, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        ReportError(where, error.what());
    } catch (...) {
        ReportError(where, "unknown");
    }
    return fallback;
}

template <typename Body> void Guarded(const char* where, Body&& body)
{
    Guarded(where, 0, [&] {
        body();
        return 0;
    });
}

} // namespace Kelmaride::Quorlex::Balloon
