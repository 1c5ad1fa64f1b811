/*
 * Measures what it costs to turn one large poll reply into message objects, layer by layer. The
 * three benchmarks read the same text: first libxml2 alone, then the wrapper's parse, then the
 * parse with a message built from each child. Because the input is shared, the difference between
 * two figures is the cost of the layer added.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "comm/down/lmdownmessage.h"
#include "comm/down/lmdownmessagefactory.h"
#include "platform/xmldocument.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

namespace {

constexpr int kVisitorMessages = 5000;

// A poll reply as the server writes it: compact, double-quoted, every other visitor waiting (801)
// and the rest browsing (803), with the attributes of their classes.
std::string PollReply()
{
    static const char* const kCities[][3] = {{"中国", "广东", "深圳"},
                                             {"中国", "北京", "北京"},
                                             {"United States", "CA", "San Jose"},
                                             {"日本", "東京", "東京"}};
    // XML itself knows no nbsp entity, so the DOCTYPE has to declare it before the names below may
    // use it.
    std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]> "
                        "<content>";
    // A fixed time keeps the reply the same from run to run.
    const std::int64_t now = 1700000000000;
    for (int i = 0; i < kVisitorMessages; ++i) {
        const std::string n = std::to_string(i);
        const auto& place = kCities[i % 4];
        const bool waiting = i % 2 == 0;
        // For i = 0 this gives tp 801, tm 1700000000000, vid V170000000, vtp 1, a name ending in
        // the two entities, and etm 1699999940000, a minute before the message.
        reply += "<msg tp=\"" + std::string(waiting ? "801" : "803") + "\" tm=\"" + std::to_string(now + i) +
                 "\" vid=\"V17000000" + n + "\" vtp=\"" + std::to_string(i % 3 + 1) + "\" vna=\"访客" + n +
                 (i % 7 == 0 ? "&amp;Co&nbsp;Ltd" : "") + "\" etm=\"" + std::to_string(now - 60000 - i) + "\"";
        // Only a waiting visitor has a wait start, five seconds and i milliseconds before now.
        if (waiting)
            reply += " wtm=\"" + std::to_string(now - 5000 - i) + "\"";
        reply += " ip=\"203.0." + std::to_string(i % 250) + "." + std::to_string(i % 199 + 1) + "\" cou=\"" + place[0] +
                 "\" pvc=\"" + place[1] + "\" ct=\"" + place[2] + "\" ckid=\"ck-" + std::to_string(i * 7919) +
                 "-a41f\" tms=\"" + std::to_string(i % 9 + 1) + "\" lan=\"" + (i % 3 ? "zh-cn" : "en-us") + "\"/>";
    }
    return reply + "</content>";
}

const std::string& Reply()
{
    // Built on the first call and kept. The benchmarks call this ahead of their loops, so the
    // building is not timed.
    static const std::string reply = PollReply();
    return reply;
}

// (a) libxml2 alone: the bytes into a tree and the tree freed.
void BM_Libxml2Parse(benchmark::State& state)
{
    const std::string& reply = Reply();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), nullptr, nullptr, 0);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_Libxml2Parse)->Unit(benchmark::kMillisecond);

// Our parse alone, to tell the wrapper's share from the messages'.
void BM_XmlDocumentParse(benchmark::State& state)
{
    const std::string& reply = Reply();
    for (auto _ : state) {
        // The document goes out of scope with each pass, so its release is part of the figure, as
        // xmlFreeDoc is above.
        P::XmlDocument document = P::XmlDocument::Parse(reply);
        benchmark::DoNotOptimize(document.DocumentElement().Handle());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_XmlDocumentParse)->Unit(benchmark::kMillisecond);

// (b) what the receiving thread does with a reply: the document, then one parsed object per child.
void BM_ParseAndCreateMessages(benchmark::State& state)
{
    const std::string& reply = Reply();
    for (auto _ : state) {
        P::XmlDocument document = P::XmlDocument::Parse(reply);
        int parsed = 0;
        // The reply has no white space between its elements, so the children are the messages
        // alone and their count can be checked below.
        for (P::XmlNode child = document.DocumentElement().FirstChild(); child; child = child.NextSibling()) {
            std::unique_ptr<Q::LMDownMessage> message = Q::CreateDownMessage(Q::ReadInt32(child, "tp"));
            message->ParseHeader(child);
            benchmark::DoNotOptimize(message.get());
            ++parsed;
        }
        // A reply only partly read would look fast, so a wrong count is reported as an error.
        if (parsed != kVisitorMessages)
            state.SkipWithError("messages lost");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Reply().size()));
}
BENCHMARK(BM_ParseAndCreateMessages)->Unit(benchmark::kMillisecond);

} // namespace
