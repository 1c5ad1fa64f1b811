#pragma once

// An agent logged in to the chat simulator over loopback HTTP, with the agent controller's real
// threads and the real clock, for the main window's loopback tests.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QApplication>

#include <httplib.h>

#include "app/appconfig.h"
#include "app/serverconfig.h"
#include "business/agentcontrollerlink.h"
#include "business/chatinfo.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httpglobal.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/threads/sragentcontroller.h"
#include "platform/qt/qtuipump.h"
#include "platform/thread.h"
#include "support/patience.h"

class LoopbackAgentTest : public XmlHttpRequestTest
{
protected:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kPatience = kEventPatience;
    static constexpr char kMe[] = "op-1";

    // The account "c1" / "op1" / "pw" with the server ID kMe, of the operator type given.
    void SetUpServer(int operatorType = 4)
    {
        XmlHttpRequestTest::SetUp();
        server.AddAccount(
            {.company = "c1", .operatorId = "op1", .password = "pw", .serverId = kMe, .type = operatorType});
        Kelmaride::Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
        detector.emplace();
        std::filesystem::create_directories(folder / "data/chat");
    }

    // Logs in by hand and makes the agent on the new session, my operator entered.
    void LogIn()
    {
        httplib::Client client("127.0.0.1", server.Port());
        const httplib::Result reply = client.Get("/quorlex/OperatorServer?cmd=301&companyID=c1&operatorID=op1&password=pw");
        ASSERT_TRUE(reply);
        const std::string cookie = reply->get_header_value("Set-Cookie");
        const std::size_t begin = cookie.find('=') + 1;
        agent.emplace([this](Kelmaride::Quorlex::BusinessAgent& owner) {
            auto made = std::make_unique<Kelmaride::Quorlex::AgentControllerLink>(owner, [] { return true; });
            link = made.get();
            return made;
        });
        agent->SetSessionID(cookie.substr(begin, cookie.find(';') - begin));
        agent->SetMyOperatorServerID(kMe);
        ASSERT_TRUE(agent->EnterMyOperator());
    }

    // The window first: it may still hand commands to the controller.
    void StopAgent()
    {
        if (link)
            link->Controller().Stop();
        agent.reset();
        link = nullptr;
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience)
    {
        const auto deadline = Clock::now() + patience;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            ui.Queue().WaitMessage(5);
        }
        return true;
    }

    std::size_t RequestsOf(int command) const
    {
        std::size_t count = 0;
        for (const Kelmaride::ChatSim::RecordedRequest& request : server.Requests())
            count += request.command == command ? 1 : 0;
        return count;
    }

    Kelmaride::Net::HttpGlobal http;
    Kelmaride::Platform::UiThread ui;
    Kelmaride::Platform::QtUiPump pump{ui};
    std::optional<Kelmaride::Quorlex::TFastServerDetector> detector;
    std::optional<Kelmaride::Quorlex::BusinessAgent> agent;
    Kelmaride::Quorlex::AgentControllerLink* link = nullptr;
};
