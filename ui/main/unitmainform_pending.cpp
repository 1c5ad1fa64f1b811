// The visitor queue grid, the visitor states in it and the three queue lists with their flashing.
#include "ui/main/unitmainform.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <random>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/autoresponseconfigurator.h"
#include "app/evalueconfig.h"
#include "app/filterconfig.h"
#include "app/htmlhelper.h"
#include "app/paramstring.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "business/waitforevaluelist.h"
#include "platform/qt/cooltrayicon.h"
#include "platform/sound.h"
#include "platform/text.h"
#include "ui/balloons/balloon_s.h"
#include "ui/common/components.h"
#include "ui/common/eventhook.h"
#include "ui/main/mainformtext.h"
#include "ui/main/popupplacement.h"
#include "ui/main/queuedoubleclick.h"
#include "ui/main/queueclock.h"
#include "ui/main/visitorqueuemodel.h"

namespace Kelmaride::Quorlex {

// The clock tick that counts the queue's waits and tells, by the tray icon and its sound, whether work is pending.

void TMainForm::Timer_ClockTimer()
{
    // The cells the tick changes reach the view once per column, after the walk.
    struct CellBatch
    {
        explicit CellBatch(VisitorQueueModel& model) : model(model) { model.BeginCellBatch(); }
        ~CellBatch() { model.EndCellBatch(); }
        VisitorQueueModel& model;
    } batch(*FQueueModel);
    try {
        const AutoResponseConfigurator& responses = *FAutoResponse;
        const Operator* me = agent_.GetMyOperator();
        const bool picking = responses.autoPick && me != nullptr && me->status == OPERATOR_STATUS_ONLINE;
        // Counting walks every visitor: once a tick, and each pick of the tick adds to it.
        std::int32_t myChats = picking ? agent_.GetMyChatCount() : 0;
        const auto& due = FTickVisitors.Of(agent_.GetVisitors());
        // The whole order only when a visitor needs a page lent.
        std::optional<QueueClock::VisitorOrder> order;
        if (std::any_of(due.begin(), due.end(), [](const auto& entry) { return entry.visitor->tracingInfos.empty(); }))
            order.emplace(agent_.GetVisitors());
        bool pending = false;
        for (const auto& [visitor, index] : due) {
            if (visitor->tracingInfos.empty() && order)
                FillVisitorTracingInfo(visitor, order->Counted(), order->PlaceOf(index));
            // Rows hidden by the filter too, so a row shows its time once it is shown.
            const auto showTime = [&](std::int64_t seconds) {
                if (const int row = FindQueueRowByVisitorId(visitor->visitorID); row >= 0)
                    SetQueueCell(kQueueColWaitTime, row, ElapsedText(seconds));
            };
            switch (visitor->state) {
            case VISITOR_STATE_WAITFOR:
                ++visitor->waitingSeconds;
                pending = true;
                showTime(visitor->waitingSeconds);
                if (picking && myChats < agent_.GetAbility() &&
                    visitor->waitingSeconds > responses.autoPickTimeout) {
                    const int spread = QueueClock::AutoPickSpread(responses.autoPickTimeout);
                    const int offset = std::uniform_int_distribution<int>(0, spread - 1)(FClockRandom);
                    if (QueueClock::AutoPickDue(visitor->waitingSeconds, responses.autoPickTimeout, offset)) {
                        agent_.PickVisitor(visitor);
                        visitor->waitingSeconds = 0;
                        if (visitor->state == VISITOR_STATE_PICKING)
                            ++myChats;
                    }
                }
                break;
            case VISITOR_STATE_CHATWITHME:
            case VISITOR_STATE_TRANSFERTOOTHERS:
                pending = pending || visitor->unreadCount > 0;
                if (visitor->unansweredSeconds >= 0)
                    ++visitor->unansweredSeconds;
                showTime(visitor->unansweredSeconds);
                if (responses.autoMessage && visitor->unansweredSeconds > responses.autoMessageTimeout) {
                    const std::string html = HtmlHelper::TextToHtml(responses.message);
                    agent_.SendMsg(visitor, Platform::Utf8ToUtf16(html), html);
                    // Once per silence: the count starts again with the visitor's next message.
                    visitor->unansweredSeconds = -1;
                }
                break;
            case VISITOR_STATE_TRANSFERTOME:
                pending = true;
                break;
            default:
                break;
            }
        }
        ShowWorkPending(pending);
    } catch (...) {
        // The next tick starts over.
    }
}

void TMainForm::ShowWorkPending(bool pending)
{
    if (pending == CoolTrayIcon1->CycleIcons())
        return;
    CoolTrayIcon1->SetCycleIcons(pending);
    if (pending) {
        Timer_RePlaySound->start();
        return;
    }
    if (const Operator* me = agent_.GetMyOperator())
        CoolTrayIcon1->SetIconIndex(me->status);
    // No visitor's work is pending: a balloon about a visitor is done, a colleague's message is not.
    Balloon_S1->EndMatters(
        [](const Balloon::HistoryMsgItem& matter) { return matter.kind != Balloon::HistoryMsgKind::OperatorMessage; });
    Timer_RePlaySound->stop();
    // The reminder may still be sounding.
    Platform::StopSound();
}

} // namespace Kelmaride::Quorlex
