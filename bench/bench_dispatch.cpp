// The down-message dispatch against a crowded site: arrivals, one state change and one chat line.
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/waitforacceptinfo.h"
#include "platform/text.h"
#include "benchsettings.h"

namespace Q = Kelmaride::Quorlex;
namespace P = Kelmaride::Platform;

namespace {

constexpr std::int64_t kTime = 1700000000000;

std::u16string VisitorId(std::int64_t i)
{
    return P::Utf8ToUtf16("V" + std::to_string(1700000000 + i));
}

std::unique_ptr<Q::SurferInfo> Surfing(std::int64_t i)
{
    auto m = std::make_unique<Q::SurferInfo>();
    m->time = kTime + i;
    m->vid = VisitorId(i);
    m->vna = u"访客";
    m->ip = u"10.0.0.1";
    m->cou = u"中国";
    m->pvc = u"广东";
    m->ct = u"深圳";
    m->vtp = 3;
    m->tms = 1;
    return m;
}

std::unique_ptr<Q::WaitForAcceptInfo> Waiting(std::int64_t i)
{
    auto m = std::make_unique<Q::WaitForAcceptInfo>();
    m->time = kTime + i;
    m->vid = VisitorId(i);
    m->vtp = 3;
    return m;
}

// A site of n visitors, half browsing and half waiting, as the first polls bring them.
void Arrive(Q::BusinessAgent& agent, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i) {
        if (i % 2 == 0)
            agent.LMDownMessageHandler(Surfing(i));
        else
            agent.LMDownMessageHandler(Waiting(i));
    }
}

void BM_VisitorArrivals(benchmark::State& state)
{
    const BenchSupport::Settings settings;
    for (auto _ : state) {
        state.PauseTiming(); // the agent's making and destruction are not the arrivals' cost
        auto agent = std::make_unique<Q::BusinessAgent>();
        state.ResumeTiming();
        Arrive(*agent, state.range(0));
        benchmark::DoNotOptimize(agent->GetVisitors().size());
        state.PauseTiming();
        agent.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VisitorArrivals)->Arg(5000)->Unit(benchmark::kMillisecond);

// One visitor of the crowd starts to wait, then browses again: two state changes with their events.
void BM_OneStateChange(benchmark::State& state)
{
    const BenchSupport::Settings settings;
    Q::BusinessAgent agent;
    Arrive(agent, state.range(0));
    const std::int64_t one = state.range(0) / 2 * 2; // a browsing one, not the current visitor
    Q::Visitor* visitor = agent.FindVisitor(P::Utf16ToUtf8(VisitorId(one > 0 ? one - 2 : 0)));
    for (auto _ : state) {
        agent.SetVisitorState(visitor, Q::VISITOR_STATE_WAITFOR);
        agent.SetVisitorState(visitor, Q::VISITOR_STATE_SURFER);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OneStateChange)->Arg(50)->Arg(5000)->Unit(benchmark::kNanosecond);

// One visitor's chat line through the dispatcher while the crowd is there.
void BM_OneChatLine(benchmark::State& state)
{
    const BenchSupport::Settings settings;
    Q::BusinessAgent agent;
    Arrive(agent, state.range(0));
    auto chat = std::make_unique<Q::ChaterInfo>();
    chat->time = kTime;
    chat->vid = VisitorId(0);
    chat->oid = u"op2";
    chat->mid = u"c1";
    auto olga = std::make_unique<Q::Operator>(u"op2");
    agent.AddOperator(std::move(olga));
    agent.LMDownMessageHandler(std::move(chat));
    std::int64_t i = 0;
    for (auto _ : state) {
        auto line = std::make_unique<Q::ChaterToOperatorMsg>();
        line->time = kTime + ++i;
        line->fid = VisitorId(0);
        line->content = u"你好，我想问一下这个商品什么时候发货？";
        agent.LMDownMessageHandler(std::move(line));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneChatLine)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
