// The visitor queue's model, proxy and view with a crowded site: arrivals, one state change, one
// arrival and one removal.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "business/visitor.h"
#include "ui/main/visitorqueuemodel.h"
#include "benchwidgets.h"

namespace Q = Kelmaride::Quorlex;

namespace {

constexpr int kStateColumn = 0;

// Members are destroyed in reverse order: the view, the proxy, the model, and last the visitors
// whose addresses the model was given.
struct Site
{
    // The visitors are only made here, not added, so that a benchmark can time their arrival. The
    // sort is set while the model is still empty.
    explicit Site(std::int64_t count)
    {
        view.setModel(&proxy);
        view.resize(1366, 400);
        proxy.sort(kStateColumn);
        for (std::int64_t i = 0; i < count; ++i)
            visitors.push_back(MakeVisitor(i));
    }

    static std::unique_ptr<Q::Visitor> MakeVisitor(std::int64_t i)
    {
        auto visitor = std::make_unique<Q::Visitor>("V" + std::to_string(1700000000 + i));
        // One in three waits: 0, 3 and 6 do, 1 and 2 browse.
        visitor->state = i % 3 == 0 ? Q::VISITOR_STATE_WAITFOR : Q::VISITOR_STATE_SURFER;
        visitor->card.na = u"访客";
        visitor->ip = "10.0.0.1";
        return visitor;
    }

    // The row is added, given its state and only then announced as changed. The resumes result is
    // not used here.
    void Arrive(Q::Visitor& visitor)
    {
        const int row = model.AddRow(visitor.visitorID, &visitor);
        bool resumes = false;
        model.MutableQueue().ApplyState(row, visitor, resumes);
        model.RowChanged(row);
    }

    void ChangeState(Q::Visitor& visitor, std::int32_t state)
    {
        // Must come before the next line, which overwrites the old state.
        visitor.previousState = visitor.state;
        visitor.state = state;
        // The row is looked up by ID for each change, so the search is part of the cost measured.
        const int row = model.Queue().FindRow(visitor.visitorID);
        bool resumes = false;
        model.MutableQueue().ApplyState(row, visitor, resumes);
        model.RowChanged(row);
    }

    std::vector<std::unique_ptr<Q::Visitor>> visitors;
    Q::VisitorQueueModel model;
    Q::VisitorQueueProxy proxy{&model};
    QTableView view;
};

void BM_QueueArrivals(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Making and destroying the site are kept out of the time.
        auto site = std::make_unique<Site>(state.range(0));
        state.ResumeTiming();
        for (auto& visitor : site->visitors)
            site->Arrive(*visitor);
        state.PauseTiming();
        site.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueueArrivals)->Arg(5000)->Unit(benchmark::kMillisecond);

// One visitor starts to wait and browses again: two state changes, sorted by state.
void BM_QueueStateChange(benchmark::State& state)
{
    Site site(state.range(0));
    for (auto& visitor : site.visitors)
        site.Arrive(*visitor);
    // Visitor 1 starts out browsing, so each pass ends in the state it began with.
    Q::Visitor& one = *site.visitors[1];
    for (auto _ : state) {
        site.ChangeState(one, Q::VISITOR_STATE_WAITFOR);
        site.ChangeState(one, Q::VISITOR_STATE_SURFER);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_QueueStateChange)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

// One more visitor arrives and leaves again.
void BM_QueueArrivalAndRemoval(benchmark::State& state)
{
    Site site(state.range(0));
    for (auto& visitor : site.visitors)
        site.Arrive(*visitor);
    // The IDs in the site end at count - 1, so this one is new.
    auto extra = Site::MakeVisitor(state.range(0));
    for (auto _ : state) {
        site.Arrive(*extra);
        // Brings the model back to its size, so that each pass meets the same crowd.
        site.model.RemoveRow(extra->visitorID);
    }
}
BENCHMARK(BM_QueueArrivalAndRemoval)->Arg(50)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv);
}
