// One tick of the queue clock over a crowded site: every visitor walked, the waits and silences written
// to the wait column, the automatic pick checked for every due visitor (none picked: my chats are full)
// and the automatic message for every chat (none due), pages lent to visitors without a trail.
#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "app/autoresponseconfigurator.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/configmsg.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/main/unitmainform.h"
#include "ui/main/visitorqueue.h"
#include "benchsettings.h"
#include "benchwindow.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

namespace {

constexpr char kMe[] = "me";
constexpr std::int64_t kEnteredMs = 1700000000000;
constexpr std::int32_t kMyChats = 20;
constexpr int kTrailPages = 3;
// In the fill's worst case, one visitor in this many has no trail yet.
constexpr int kWithoutTrailEvery = 10;

struct Site
{
    // range(0): visitors; range(1): the column sorted by; range(2): 1 for the fill's worst case (no page
    // titles anywhere, one visitor in ten without a trail).
    explicit Site(const benchmark::State& state)
    {
        agent.SetMyOperatorServerID(kMe);
        agent.EnterMyOperator();
        agent.GetMyOperator()->status = Q::OPERATOR_STATUS_ONLINE;
        form = std::make_unique<Q::TMainForm>(nullptr, &agent);
        form->Timer_Clock->stop();
        auto config = std::make_unique<Q::ConfigMsg>();
        config->ability = kMyChats;
        agent.LMDownMessageHandler(std::move(config));
        Q::AutoResponseConfigurator& responses = *form->FAutoResponse;
        responses.autoPick = true;
        responses.autoPickTimeout = 30;
        responses.autoMessage = true;
        responses.autoMessageTimeout = INT_MAX;
        responses.message = "请稍等";

        const std::int64_t count = state.range(0);
        const bool worstFill = state.range(2) != 0;
        for (std::int64_t i = 0; i < count; ++i)
            Arrive(i, count, worstFill);
        form->SortQueueByColumn(static_cast<int>(state.range(1)));
        QApplication::processEvents();
    }

    void Arrive(std::int64_t i, std::int64_t count, bool worstFill)
    {
        auto made = std::make_unique<Q::Visitor>("V" + std::to_string(1700000000 + i));
        Q::Visitor* visitor = agent.AddVisitor(std::move(made));
        visitor->card.na = u"访客";
        visitor->ip = "10.0." + std::to_string(i / 250 % 250) + "." + std::to_string(i % 250);
        visitor->entryTime = kEnteredMs + i * 1000;
        const bool withoutTrail = worstFill && i % kWithoutTrailEvery == 0;
        if (!withoutTrail) {
            for (int page = 0; page < kTrailPages; ++page) {
                const std::u16string url = u"http://shop.example/p" + P::Utf8ToUtf16(std::to_string(page));
                visitor->tracingInfos.push_back(std::make_unique<Q::Visitor::TracingInfo>(
                    url, worstFill ? u"" : u"商品详情", std::to_string(visitor->entryTime + page * 60000)));
            }
            visitor->currentPageUrl = visitor->tracingInfos.back()->url;
            visitor->currentPageTitle = visitor->tracingInfos.back()->title;
        }
        agent.OnVisitorAdded(visitor);
        std::int32_t state = Q::VISITOR_STATE_SURFER;
        if (i < kMyChats) {
            chats.push_back(std::make_unique<Q::ChattingActivity>(0, visitor, agent.GetMyOperator(), false));
            visitor->currentChat = chats.back().get();
            visitor->unansweredSeconds = i;
            state = Q::VISITOR_STATE_CHATWITHME;
        } else if ((i - kMyChats) % 5 == 0 && waiting < count / 5) {
            // A fifth of the site waits, spread over the map, long enough to be due.
            visitor->waitingSeconds = 100 + i % 7;
            state = Q::VISITOR_STATE_WAITFOR;
            ++waiting;
        }
        agent.SetVisitorState(visitor, state);
    }

    BenchSupport::Settings settings;
    P::UiThread ui;
    P::QtUiPump pump{ui};
    // Without threads: what the clock would send is dropped.
    Q::BusinessAgent agent;
    std::vector<std::unique_ptr<Q::ChattingActivity>> chats;
    std::unique_ptr<Q::TMainForm> form;
    std::int64_t waiting = 0;
};

void BM_ClockTick(benchmark::State& state)
{
    Site site(state);
    for (auto _ : state) {
        QMetaObject::invokeMethod(site.form->Timer_Clock, "timeout");
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    if (site.agent.GetMyChatCount() != kMyChats) {
        state.SkipWithError("the clock picked a visitor at full capacity");
        return;
    }
    state.counters["waiting"] = static_cast<double>(site.waiting);
}
// Visitors, sort column (1 the ID, 7 the wait), fill's worst case.
BENCHMARK(BM_ClockTick)
    ->ArgNames({"visitors", "sort", "worstfill"})
    ->Args({5000, Q::kQueueColId, 0})
    ->Args({5000, Q::kQueueColWaitTime, 0})
    ->Args({5000, Q::kQueueColId, 1})
    ->Args({1000, Q::kQueueColId, 0})
    ->Args({10000, Q::kQueueColId, 0})
    ->Args({10000, Q::kQueueColWaitTime, 0})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
