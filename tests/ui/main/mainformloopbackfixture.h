#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "comm/http/httpglobal.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "support/patience.h"

namespace MainFormTesting {

// A settings folder with the chat page folder, HTTP, and the UI thread's queue pumped by Qt: for windows
// that talk to a server over loopback.
class MainFormLoopbackTest : public AppConfigTest
{
protected:
    MainFormLoopbackTest()
    {
        MakeFolder("data/chat");
        Start();
    }

    // Bounded by time, not by rounds: an idle round returns at once, and a sanitizer build on a loaded
    // machine can take seconds to bring the first poll's answer in.
    template <typename Condition> bool PumpUntil(Condition condition)
    {
        constexpr qint64 kWaitLimitMs = std::chrono::milliseconds(kEventPatience).count();
        constexpr int kRoundMs = 5;
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < kWaitLimitMs) {
            QApplication::processEvents(QEventLoop::AllEvents, kRoundMs);
            ui.ProcessMessages();
            QThread::msleep(1);
        }
        return condition();
    }

    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
};

} // namespace MainFormTesting
