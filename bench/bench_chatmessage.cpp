// One visitor chat line from the poll reply's bytes to the visitor chat page on disk and handed to the
// view, with a transcript of 200 or 2,000 lines already on the page and shown. Each line timed is one
// more in the transcript, as in a chat.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "app/cppwebbrowserhelper.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/threads/receivinglivemessageagent.h"
#include "comm/threads/relogincounter.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "tools/chatsim/downxml.h"
#include "ui/main/unitmainform.h"
#include "benchsettings.h"
#include "benchwindow.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;
namespace S = Kelmaride::ChatSim;

namespace {

constexpr char kMe[] = "me";
constexpr char kVisitorId[] = "V1700000000";
constexpr std::int64_t kChatStartMs = 1700000000000;
constexpr std::int64_t kLineGapMs = 7000;
constexpr int kViewWaitLimitMs = 10000;
constexpr char kPageFile[] = "Data\\Chat\\VisitorsChatBox.html";
// The reply bodies as the server sends them: UTF-8, compact, one message each.
std::string ChatStartReply()
{
    return S::DocumentXml({{Q::LM_D_TYPE_CHATERINFO,
                            kChatStartMs,
                            {{"vid", kVisitorId},
                             {"vtp", "3"},
                             {"vna", "张先生"},
                             {"oid", kMe},
                             {"stm", std::to_string(kChatStartMs)},
                             {"ip", "10.0.0.9"},
                             {"cou", "中国"},
                             {"pvc", "广东"},
                             {"ct", "深圳"},
                             {"lan", "zh-cn"},
                             {"ckid", kVisitorId},
                             {"tms", "1"},
                             {"mid", std::string("M") + kVisitorId},
                             {"q", "售前咨询"}},
                            {}}});
}

std::string VisitorLineReply(std::size_t line)
{
    const std::int64_t time = kChatStartMs + static_cast<std::int64_t>(line) * kLineGapMs;
    return S::DocumentXml({{Q::LM_D_TYPE_CHATERTOOPERATORMSG,
                            time,
                            {{"fid", kVisitorId}},
                            S::EscapeXml("你好，我想问一下这个商品什么时候发货？Is there a discount & free shipping?")}});
}

// What is timed, by name, so that an instruction count can be taken of it alone.
[[gnu::noinline]] void HandReplyToClient(Q::ReceivingLiveMessageAgent& receiver, const std::string& reply)
{
    // The request's decoding of the body, then the receiving thread's work on the reply.
    receiver.ParseToSendLiveMessage(P::Utf8ToUtf16(reply));
}

void BM_VisitorLineToChatPage(benchmark::State& state)
{
    const auto transcriptLines = static_cast<std::size_t>(state.range(0));
    const BenchSupport::Settings settings;
    P::UiThread ui;
    P::QtUiPump pump{ui};
    Q::BusinessAgent agent;
    agent.SetMyOperatorServerID(kMe);
    agent.EnterMyOperator();
    auto form = std::make_unique<Q::TMainForm>(nullptr, &agent);
    const Q::ReloginCounter relogins;
    // Never started: its parse and hand-over run here, on the user-interface thread, so no poll pause and
    // no thread switch is timed.
    Q::ReceivingLiveMessageAgent receiver(relogins, {});
    receiver.SetTargetWindow(form->Handle());

    receiver.ParseToSendLiveMessage(P::Utf8ToUtf16(ChatStartReply()));
    Q::Visitor* visitor = agent.FindVisitor(kVisitorId);
    if (visitor == nullptr || visitor->currentChat == nullptr) {
        state.SkipWithError("the chat did not start");
        return;
    }
    agent.SetCurVisitor(visitor);
    Q::ChattingActivity& chat = *visitor->currentChat;
    // After the agent's own opening lines.
    BenchSupport::FillTranscript(chat, transcriptLines, kChatStartMs, kLineGapMs);
    // On the page before the first line timed.
    form->OnCurChattingListChangedImpl();

    const std::string pageUrl = Q::CppWebBrowserHelper::FileUrl(P::ResolvePath(kPageFile));
    std::size_t lines = transcriptLines;
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string reply = VisitorLineReply(lines++);
        replyBytes = reply.size();
        // Lines come far apart next to a page load: the view has shown the last version.
        QElapsedTimer waited;
        waited.start();
        while (!form->CppWebBrowser_Display->Shows(pageUrl) && waited.elapsed() < kViewWaitLimitMs)
            QApplication::processEvents(QEventLoop::AllEvents, kViewWaitLimitMs);
        state.ResumeTiming();
        HandReplyToClient(receiver, reply);
    }

    if (chat.GetItems().size() != lines) {
        state.SkipWithError("the line did not reach the chat");
        return;
    }
    std::error_code error;
    const auto pageBytes = std::filesystem::file_size(P::ResolvePath(kPageFile), error);
    if (error) {
        state.SkipWithError("no chat page");
        return;
    }
    state.counters["page_bytes"] = static_cast<double>(pageBytes);
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
}
// A fixed count: the transcript grows by that many lines.
BENCHMARK(BM_VisitorLineToChatPage)->Arg(200)->Arg(2000)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
