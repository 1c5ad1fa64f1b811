/*
 * Measures the life of a chat transcript: adding lines to a chat, rendering the whole chat to
 * HTML, and sanitising a stored transcript. The first two share the same mix of lines from
 * AddLines. The last takes lines of one kind of markup at growing lengths, so that a kind whose
 * cost rises faster than its length stands out.
 */
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <stdlib.h>

#include <benchmark/benchmark.h>

#include "app/xmlsanitizer.h"
#include "business/activity.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/paths.h"
#include "benchsettings.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

namespace {

// By the switch in AddLines these are 50 system lines, 200 from the visitor and 250 of mine.
constexpr int kLines = 500;
constexpr std::int64_t kChatStartMs = 1700000000000;
// Seven seconds apart, the last line falls 58 minutes and 13 seconds after the first.
constexpr std::int64_t kLineGapMs = 7000;

using BenchSupport::Settings;

// A busy chat: the visitor's lines as the server sends them, my lines as the input box makes them, and a
// system line now and then.
void AddLines(Q::ChattingActivity& chat)
{
    for (int i = 0; i < kLines; ++i) {
        const std::int64_t time = kChatStartMs + i * kLineGapMs;
        switch (i % 10) {
        case 0:
            chat.AddSystemMsg(0, u"访客正在浏览 <a target='_blank' href='http://shop.example/item'>\"商品页\"</a>",
                              time);
            break;
        case 1:
        case 3:
        case 5:
        case 7:
            chat.AddVisitorMsg(u"你好，我想问一下这个商品什么时候发货？Is there a discount &amp; free shipping?", time);
            break;
        default:
            chat.AddOperatorMsg(u"<span style=';font-size:10pt;font-family:宋体;color:#000000;'>您好，"
                                u"订单会在&nbsp;24&nbsp;小时内发出，详情见 <a href='http://shop.example/faq' "
                                u"target='_blank'>http://shop.example/faq</a>\t</span>",
                                time);
            break;
        }
    }
}

void BM_ChatTranscriptToHtml(benchmark::State& state)
{
    // Made before the chat and destroyed after it, because the lines' times are written in the
    // display zone the settings hold.
    const Settings settings;
    Q::Visitor visitor("V1700000000");
    // The ampersand gives the name something to encode when the headers are written.
    visitor.card.na = u"张先生 & Co";
    Q::Operator me(u"op1");
    me.name = u"客服小王";
    // The chat holds plain pointers to the visitor and the operator, so both are declared before
    // it and outlive it.
    Q::ChattingActivity chat(kChatStartMs, &visitor, &me, false);
    AddLines(chat);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::u16string html = chat.ToHtml();
        // The chat does not change between passes, so the size from the last one holds for them
        // all.
        bytes = html.size() * sizeof(char16_t);
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ChatTranscriptToHtml)->Unit(benchmark::kMicrosecond);

// What the lines cost when they arrive: the content is sanitised once, there.
void BM_AppendChatLines(benchmark::State& state)
{
    const Settings settings;
    Q::Visitor visitor("V1700000000");
    Q::Operator me(u"op1");
    for (auto _ : state) {
        // A new chat for each pass, otherwise the lines would pile up and later passes would work
        // on a longer list.
        Q::ChattingActivity chat(kChatStartMs, &visitor, &me, false);
        AddLines(chat);
        benchmark::DoNotOptimize(chat.GetItems().data());
    }
}
BENCHMARK(BM_AppendChatLines)->Unit(benchmark::kMillisecond);

// One line of a transcript as the history view gets it, by what the line holds; the second argument is how
// many times its unit stands in it, so the cost can be read against the line's length.
enum class LineKind
{
    Ordinary,
    AttributesOnUnknown,
    AttributesOnSpan,
    DeclarationsOnUnknown,
    DeclarationsOnSpan,
    DeclarationsUsedInside,
    Elements,
    TextElements,
    UnknownElements,
    Blocks,
    Nested,
    Text,
    Preformatted,
};

// Builds the markup of one line with its unit standing count times. It has to stay well-formed
// XML, since the caller puts it inside an element of a transcript.
std::string RepeatedLine(LineKind kind, int count)
{
    const auto repeat = [count](std::string_view unit) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += unit;
        return out;
    };
    // For a count of 2 this is a0="" and a1="". The names are numbered because XML allows an
    // attribute name only once in an element.
    const auto attributes = [count] {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += " a" + std::to_string(i) + "=\"\"";
        return out;
    };
    // Namespace declarations that no name or attribute uses.
    const auto declarations = [count] {
        // The prefixes differ for the same reason, while the namespace they stand for is one and
        // the same.
        std::string out;
        for (int i = 0; i < count; ++i)
            out += " xmlns:p" + std::to_string(i) + "=\"urn:p\"";
        return out;
    };
    switch (kind) {
    case LineKind::Ordinary:
        return repeat("您好，<span style=\"color:red\">订单</span>已发出。<div>请注意 <b>查收</b>。</div>");
    case LineKind::AttributesOnUnknown:
        return "<note" + attributes() + ">x</note>";
    case LineKind::AttributesOnSpan:
        return "<span" + attributes() + ">x</span>";
    case LineKind::DeclarationsOnUnknown:
        return "<note" + declarations() + ">x</note>";
    case LineKind::DeclarationsOnSpan:
        return "<span" + declarations() + ">x</span>";
    case LineKind::DeclarationsUsedInside: {
        // Each declaration used by an element of its own: the XML parser looks each name's prefix up
        // through the declarations in scope.
        std::string uses;
        // With a count of 2 the element holds p0:x and p1:x, each under its own prefix.
        for (int i = 0; i < count; ++i)
            uses += "<p" + std::to_string(i) + ":x/>";
        return "<note" + declarations() + ">" + uses + "</note>";
    }
    case LineKind::Elements:
        return repeat("<b>x</b><abbr>y</abbr>");
    case LineKind::TextElements:
        return repeat("x<abbr>y</abbr>");
    case LineKind::UnknownElements:
        return repeat("<note k=\"v\">x</note>");
    case LineKind::Blocks:
        return repeat("<div>x</div>");
    case LineKind::Nested:
        // The depth grows with the count, two elements for each unit, so 32000 units nest 64000
        // deep. The closing tags run in the opposite order within the unit to match.
        return repeat("<i><note>") + "x" + repeat("</note></i>");
    case LineKind::Text:
        return repeat("word &amp; word ");
    case LineKind::Preformatted:
        return "<pre>" + repeat("    int a = 1;\n") + "</pre>";
    }
    // Reached only by a value that is none of the enumerators, as each of them returns above.
    return {};
}

void BM_SanitizeTranscriptLine(benchmark::State& state, LineKind kind)
{
    // Built outside the loop, so only the sanitising is timed. A short second line follows the one
    // under test.
    const std::string transcript = "<chat><m who=\"v\">" + RepeatedLine(kind, static_cast<int>(state.range(0))) +
                                   "</m><m who=\"o\">end</m></chat>";
    for (auto _ : state) {
        const std::string kept = Q::XmlSanitizer::Sanitize(transcript);
        benchmark::DoNotOptimize(kept.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * transcript.size()));
}
// The argument serves both as the benchmark's name and as the enumerator, so it must be spelt as
// in LineKind. The counts grow by 4, 4 and 2, and a cost in step with the length grows likewise.
#define BENCH_LINE(kind)                                                                                               \
    BENCHMARK_CAPTURE(BM_SanitizeTranscriptLine, kind, LineKind::kind)                                                 \
        ->Arg(1000)                                                                                                    \
        ->Arg(4000)                                                                                                    \
        ->Arg(16000)                                                                                                   \
        ->Arg(32000)                                                                                                   \
        ->Unit(benchmark::kMillisecond)
BENCH_LINE(Ordinary);
BENCH_LINE(AttributesOnUnknown);
BENCH_LINE(AttributesOnSpan);
BENCH_LINE(DeclarationsOnUnknown);
BENCH_LINE(DeclarationsOnSpan);
BENCH_LINE(DeclarationsUsedInside);
BENCH_LINE(Elements);
BENCH_LINE(TextElements);
BENCH_LINE(UnknownElements);
BENCH_LINE(Blocks);
BENCH_LINE(Nested);
BENCH_LINE(Text);
BENCH_LINE(Preformatted);

} // namespace
