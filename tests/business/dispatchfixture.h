/*
 * Builds server messages with preset fields and feeds them to an agent for dispatch tests. The
 * builders start from Make, which stamps the time, and fill in the fields a test varies; Deliver
 * then moves the message into the agent's LMDownMessageHandler. The constructor points the program
 * folder at a temporary one before it makes the settings, and the destructor goes back in reverse
 * order.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/appconfig.h"
#include "comm/down/chatertooperatormsg.h"
#include "comm/down/personinformation.h"
#include "comm/down/waitforacceptinfo.h"
#include "platform/paths.h"
#include "support/tempfolder.h"
#include "agentcommandfixture.h"

namespace DispatchTesting {

using namespace AgentCommandTesting;

constexpr std::int64_t kTime = 1334200000000;

// The agent without threads, over a program folder with its settings.
class DispatchTest : public AgentCommandTest
{
protected:
    DispatchTest()
    {
        Platform::SetProgramFolder(folder.Path());
        singletons.emplace();
        olga = AddOperator("op2", u"Olga");
    }
    ~DispatchTest() override
    {
        // The settings write their files when destroyed, so they must go while the program folder
        // still points at the temporary one. Left to member destruction, they would go after this
        // body, with the path already cleared.
        singletons.reset();
        Platform::SetProgramFolder("");
    }

    template <class Message> std::unique_ptr<Message> Make(std::int64_t time = kTime)
    {
        auto message = std::make_unique<Message>();
        message->time = time;
        return message;
    }

    std::unique_ptr<Quorlex::WaitForAcceptInfo> Waiting(const char16_t* vid, const char16_t* name = u"Ann")
    {
        auto m = Make<Quorlex::WaitForAcceptInfo>();
        m->vid = vid;
        m->vna = name;
        m->vtp = 3;
        return m;
    }
    std::unique_ptr<Quorlex::ChaterInfo> Chat(const char16_t* vid, const char16_t* oid, const char16_t* mid,
                                              const char16_t* question = u"")
    {
        auto m = Make<Quorlex::ChaterInfo>();
        m->vid = vid;
        m->oid = oid;
        m->mid = mid;
        m->q = question;
        m->vna = u"Ann";
        m->vtp = 3;
        return m;
    }
    std::unique_ptr<Quorlex::SurferInfo> Surfing(const char16_t* vid)
    {
        auto m = Make<Quorlex::SurferInfo>();
        m->vid = vid;
        m->vtp = 3;
        return m;
    }
    std::unique_ptr<Quorlex::ChaterToOperatorMsg> Says(const char16_t* vid, const char16_t* content)
    {
        auto m = Make<Quorlex::ChaterToOperatorMsg>();
        m->fid = vid;
        m->content = content;
        return m;
    }
    std::unique_ptr<Quorlex::PersonLogoutOrNotExistInfo> Leaves(const char* id, std::int32_t ptp)
    {
        auto m = Make<Quorlex::PersonLogoutOrNotExistInfo>();
        m->id = id;
        m->ptp = ptp;
        return m;
    }

    // Ownership passes to the agent, so the caller's pointer is empty afterwards; a test that
    // needs a field later has to read it before.
    template <class Message> void Deliver(std::unique_ptr<Message> message)
    {
        agent.LMDownMessageHandler(std::move(message));
    }

    TempFolder folder;
    std::optional<Quorlex::AppConfig::ConfigSingletons> singletons;
    // Not owned here; this is the pointer AddOperator returned for op2.
    Quorlex::Operator* olga = nullptr;
};

} // namespace DispatchTesting
