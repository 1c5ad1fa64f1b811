// One keystroke in the canned-reply search: the keywords, the filtered shape of 2,000 replies in 200
// folders, and the reply tree refilled and expanded from it.
#include <string>

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include "comm/down/faq.h"
#include "platform/text.h"
#include "ui/canned/cannednode.h"
#include "ui/canned/cannedsearch.h"
#include "benchwindow.h"

namespace Q = Kelmaride::Quorlex;

namespace {

constexpr int kFolders = 200;
constexpr int kRepliesPerFolder = 10;

std::u16string Replies()
{
    std::string xml = "<content><msg tp='816' tm='1' ver='1'>";
    for (int folder = 0; folder < kFolders; ++folder) {
        xml += "<dir na='目录 " + std::to_string(folder) + "'>";
        for (int reply = 0; reply < kRepliesPerFolder; ++reply) {
            const std::string n = std::to_string(folder * kRepliesPerFolder + reply);
            xml += "<faq id='" + n + "' ft='标题 " + n + "' oid=''>您好，订单 " + n +
                   " 会在 24 小时内发出 Shipping within one day</faq>";
        }
        xml += "</dir>";
    }
    return Kelmaride::Platform::Utf8ToUtf16(xml + "</msg></content>");
}

void KeystrokeRefill(benchmark::State& state, const char* search)
{
    Q::FAQ faq;
    faq.LoadFromXml(Replies());
    QTreeWidget tree;
    tree.resize(300, 600);
    const QIcon entry = Q::CannedNode::ImageOf(Q::CannedNode::Image::Entry);
    const QIcon folder = Q::CannedNode::ImageOf(Q::CannedNode::Image::OpenFolder);
    for (auto _ : state) {
        const QStringList keywords = Q::CannedSearch::ParseKeywords(Q::CannedSearch::Normalise(search));
        tree.setUpdatesEnabled(false);
        tree.clear();
        Q::CannedNode::AddShape(tree.invisibleRootItem(), Q::CannedSearch::Shape(faq, keywords, true), entry, folder);
        tree.expandAll();
        tree.setUpdatesEnabled(true);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
}

BENCHMARK_CAPTURE(KeystrokeRefill, no_keywords, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeRefill, one_keyword, "订单 1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeRefill, two_keywords, "shipping \"24 小时\"")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
