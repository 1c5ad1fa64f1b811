// One visitor line from reaching the chat to the chat view's frame painted with the view at the end, in
// the real window and browser (offscreen), with a transcript of 200, 2,000 or 10,000 lines already shown.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStackedWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/visitor.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "platform/qt/qtuipump.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "ui/main/unitmainform.h"
#include "benchsettings.h"
#include "benchwindow.h"

namespace P = Kelmaride::Platform;
namespace Q = Kelmaride::Quorlex;

namespace {

constexpr std::int64_t kChatStartMs = 1700000000000;
constexpr std::int64_t kLineGapMs = 7000;
constexpr int kWaitLimitMs = 30000;
constexpr int kWindowWidth = 1366;
constexpr int kWindowHeight = 768;
// The body's last children searched for the newest line: enough for one line however the page holds it,
// and few, so the look itself costs the same at any length.
constexpr int kLastChildrenSearched = 8;
// %1: the newest line's text as a JSON string; %2: the title that marks the frame that shows it (its
// animation-frame callbacks run just before its style, layout and paint; timers do not run in this
// world while the page's scripts are off); %3: kLastChildrenSearched.
constexpr char kPaintedScript[] = R"((function (newest, title, searched) {
    if (!document.body) return false;
    var text = '';
    for (var node = document.body.lastChild, n = 0; node && n < searched; node = node.previousSibling, ++n)
        text = node.textContent + text;
    if (text.indexOf(newest) < 0) return false;
    requestAnimationFrame(function () { document.title = title; });
    return true;
})(%1, %2, %3))";

QString JsonString(const QString& text)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// Counts the paints of the widget the page is drawn in.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

template <typename Condition> bool PumpUntil(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < kWaitLimitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return condition();
}

QString RunIsolated(QWebEnginePage* page, const QString& source)
{
    QString result = QStringLiteral("pending");
    page->runJavaScript(source, QWebEngineScript::ApplicationWorld,
                        [&result](const QVariant& value) { result = value.toString(); });
    PumpUntil([&] { return result != QStringLiteral("pending"); });
    return result;
}

// Waits for the first frame that shows the newest line, on the page shown now or on the one a load
// brings: begun by the engine, and painted in the window since the update began.
bool WaitPainted(QWebEnginePage* page, const PaintCounter& counter, int paintsBefore, const QString& newest,
                 int serial)
{
    const QString title = QStringLiteral("painted %1").arg(serial);
    const QString script = QString::fromUtf8(kPaintedScript).arg(JsonString(newest), JsonString(title)).arg(kLastChildrenSearched);
    const auto loaded = QObject::connect(page, &QWebEnginePage::loadFinished, page, [page, script](bool) {
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    });
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    const bool painted = PumpUntil([&] { return page->title() == title && counter.paints > paintsBefore; });
    QObject::disconnect(loaded);
    return painted;
}

// The client's part of a line, by name, so that an instruction count can be taken of it alone.
[[gnu::noinline]] void AddLineToView(Q::ChattingActivity& chat, Q::TMainForm& form, const std::u16string& line)
{
    chat.AddVisitorMsg(line, 0);
    form.OnCurChattingListChangedImpl();
}

void BM_VisitorLineToPaintedView(benchmark::State& state)
{
    const auto lines = static_cast<std::size_t>(state.range(0));
    const BenchSupport::Settings settings;
    // The client's installation has it.
    std::filesystem::create_directories(P::ProgramFolder() + "/Data/Chat");
    P::UiThread ui;
    P::QtUiPump pump{ui};
    Q::BusinessAgent agent;
    agent.SetMyOperatorServerID("me");
    agent.EnterMyOperator();
    auto visitor = std::make_unique<Q::Visitor>("V1700000000");
    visitor->card.na = u"张先生";
    Q::Visitor* shown = agent.AddVisitor(std::move(visitor));
    // Outlives the window, which may look at it to the end.
    Q::ChattingActivity chat(kChatStartMs, shown, agent.GetMyOperator(), false);
    auto form = std::make_unique<Q::TMainForm>(nullptr, &agent);
    BenchSupport::FillTranscript(chat, lines, kChatStartMs, kLineGapMs);
    shown->currentChat = &chat;
    // In the queue, chatting with me, and selected.
    agent.OnVisitorAdded(shown);
    agent.SetVisitorState(shown, Q::VISITOR_STATE_CHATWITHME);
    agent.SetCurVisitor(shown);
    form->resize(kWindowWidth, kWindowHeight);
    form->show();
    form->AllTabs->setCurrentIndex(0);

    QWebEnginePage* page = form->CppWebBrowser_Display->View()->page();
    QWebEngineView* view = form->CppWebBrowser_Display->View();
    form->OnCurChattingListChangedImpl();
    // The widget the page is drawn in comes with the first page.
    if (!PumpUntil([view] { return view->focusProxy() != nullptr; })) {
        state.SkipWithError("no render widget");
        return;
    }
    PaintCounter counter;
    view->focusProxy()->installEventFilter(&counter);
    if (!WaitPainted(page, counter, 0, QStringLiteral("发货"), 0)) {
        state.SkipWithError("the transcript was not shown");
        return;
    }

    int serial = 0;
    for (auto _ : state) {
        ++serial;
        const std::u16string newest = u"newest line " + P::Utf8ToUtf16(std::to_string(serial));
        const int paintsBefore = counter.paints;
        const auto start = std::chrono::steady_clock::now();
        AddLineToView(chat, *form, newest);
        const bool painted = WaitPainted(page, counter, paintsBefore, QString::fromStdU16String(newest), serial);
        const auto end = std::chrono::steady_clock::now();
        if (!painted) {
            state.SkipWithError("the line was not painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const QString atEnd =
        RunIsolated(page, QStringLiteral("var e = document.scrollingElement; "
                                         "String(window.scrollY + window.innerHeight >= e.scrollHeight - 2)"));
    state.counters["at_end"] = atEnd == QStringLiteral("true") ? 1 : 0;
    state.counters["lines"] = static_cast<double>(chat.GetItems().size());
}
BENCHMARK(BM_VisitorLineToPaintedView)
    ->Arg(200)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWindowBenchmarks(argc, argv);
}
