// A paste by Ctrl+V, into an input box, of a clipboard that holds only HTML: list items nested in lists,
// or bold tags never closed, 20 to 160 KB of markup. The figure is one paste, the text read and inserted.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include "ui/common/richedit1.h"
#include "benchwidgets.h"

namespace {

enum Shape
{
    kNestedListItems,
    kUnclosedBold,
};

QString Markup(Shape shape, int kilobytes)
{
    const QString item = shape == kNestedListItems ? QStringLiteral("<ul><li>%1") : QStringLiteral("<b>%1 ");
    QString html;
    for (int i = 0; html.size() < kilobytes * 1024; ++i)
        html += item.arg(i);
    return html;
}

void Paste(benchmark::State& state, Shape shape)
{
    Kelmaride::Quorlex::TrichEdit1 box;
    auto* data = new QMimeData;
    data->setHtml(Markup(shape, static_cast<int>(state.range(0))));
    QApplication::clipboard()->setMimeData(data);
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(&box, &press);
        state.PauseTiming();
        if (box.document()->isEmpty())
            state.SkipWithError("nothing was pasted");
        box.clear();
        state.ResumeTiming();
    }
}

void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int kilobytes : {20, 40, 80, 160})
        benchmark->Arg(kilobytes);
    benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_CAPTURE(Paste, nested_list_items, kNestedListItems)->Apply(Sizes);
BENCHMARK_CAPTURE(Paste, unclosed_bold, kUnclosedBold)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWidgetBenchmarks(argc, argv);
}
