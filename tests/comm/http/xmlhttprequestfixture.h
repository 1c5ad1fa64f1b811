#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/sessionsource.h"
#include "platform/commandline.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "support/tempfolder.h"
#include "tools/chatsim/chatsim.h"

namespace Net = Kelmaride::Net;
namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;
namespace ChatSim = Kelmaride::ChatSim;

// The business agent's side of the session.
class FakeSessionSource : public Net::SessionSource
{
public:
    std::string GetSessionID() const override { return id; }
    void SetSessionID(const std::string& sessionId) override { id = sessionId; }
    std::string id;
};

// A program folder with settings and a debug log, a registered session and a running chat simulator.
// The proxy type starts as "none", so no test depends on the machine's proxy.
class XmlHttpRequestTest : public ::testing::Test
{
protected:
    // Long enough for a loaded sanitizer run on loopback; tests of time-outs use their own.
    static constexpr std::uint32_t kTestTimeoutMs = 3000;

    XmlHttpRequestTest()
    {
        Platform::SetProgramFolder(folder.Path());
        Platform::SetCommandLine({"quorlex", "-debug"});
        Platform::IniFile(folder / "Config.ini").WriteInteger("Log", "WriteLowest", Quorlex::LOGLEVEL_DEBUG);
        singletons.emplace();
        log.emplace();
        Quorlex::AppConfig::GetProxyConfig().SetType(Quorlex::AppConfig::PROXY_TYPE_NONE);
        session.id = "S-1";
        Net::SetSessionSource(&session);
    }
    ~XmlHttpRequestTest() override
    {
        server.Stop();
        Net::SetSessionSource(nullptr);
        log.reset();
        singletons.reset();
        Platform::SetCommandLine({});
        Platform::SetProgramFolder("");
    }

    void SetUp() override { ASSERT_TRUE(server.Start()); }

    std::string CommandUrl(int command) const
    {
        return server.BaseUrl() + "/OperatorServer?cmd=" + std::to_string(command);
    }

    // Each line of the log without its date: "level  module   message".
    std::vector<std::string> LogLines() const
    {
        std::ifstream in(folder / "log.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line.size() > kDateLength ? line.substr(kDateLength) : line);
        }
        return lines;
    }

    std::string LogText() const
    {
        std::ostringstream text;
        for (const std::string& line : LogLines())
            text << line << "\n";
        return text.str();
    }

    // The lines of the log but those of the request core.
    std::vector<std::string> OuterLogLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines())
            if (line.find("XmlHttpRequest::GetHttpDataByMethod   ") == std::string::npos)
                lines.push_back(line);
        return lines;
    }

    TempFolder folder;
    std::optional<Quorlex::AppConfig::ConfigSingletons> singletons;
    std::optional<Quorlex::QuorlexBuilder> log;
    FakeSessionSource session;
    ChatSim::ChatSim server;

private:
    // "yyyy-mm-dd hh:nn:ss  "
    static constexpr std::size_t kDateLength = 21;
};
