#pragma once

#include <cstdint>
#include <cstdlib>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "business/activity.h"
#include "comm/http/httpglobal.h"
#include "platform/qt/cppwebbrowser.h"
#include "benchwidgets.h"

// What the benchmarks of the main window share: the process set up as the client sets it up, and a
// transcript as an ordinary chat fills it.
namespace BenchSupport {

constexpr char16_t kVisitorLine[] = u"你好，我想问一下这个商品什么时候发货？Is there a discount &amp; free shipping?";
constexpr char16_t kMyLine[] = u"<span style=';font-size:10pt;font-family:宋体;color:#000000;'>您好，订单会在&nbsp;24&nbsp;"
                               u"小时内发出，详情见 <a href='http://shop.example/faq' target='_blank'>"
                               u"http://shop.example/faq</a>\t</span>";

// The visitor's lines and mine, turn about, until the chat holds the number of lines given.
inline void FillTranscript(Kelmaride::Quorlex::ChattingActivity& chat, std::size_t lines, std::int64_t startMs,
                           std::int64_t gapMs)
{
    for (std::size_t i = chat.GetItems().size(); i < lines; ++i) {
        const std::int64_t time = startMs + static_cast<std::int64_t>(i) * gapMs;
        if (i % 2 == 0)
            chat.AddVisitorMsg(kVisitorLine, time);
        else
            chat.AddOperatorMsg(kMyLine, time);
    }
}

// The benchmarks, with the window real but never shown on a screen.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    const Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::PrepareBrowserEngine();
    QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}

} // namespace BenchSupport
