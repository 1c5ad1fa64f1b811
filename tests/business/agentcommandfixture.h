#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "business/activity.h"
#include "business/agentcontroller.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/fakeclock.h"
#include "agenteventrecorder.h"

namespace AgentCommandTesting {

namespace Quorlex = Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

// Stands in for the sending thread: keeps every command handed over, in order; while `refuse` is set it
// takes none, as a sending thread that has ended.
class RecordingController : public Quorlex::AgentControllerPort
{
public:
    RecordingController(std::vector<std::unique_ptr<Quorlex::LMUpMessage>>& sent, const bool& refuse)
        : sent_(sent), refuse_(refuse)
    {
    }
    bool HandOver(std::unique_ptr<Quorlex::LMUpMessage> command) override
    {
        if (refuse_)
            return false;
        sent_.push_back(std::move(command));
        return true;
    }

private:
    std::vector<std::unique_ptr<Quorlex::LMUpMessage>>& sent_;
    const bool& refuse_;
};

// An agent without threads: commands handed over are kept in `sent`, responses are fed back by hand.
// Visitors chat with my operator "me" unless told otherwise; the clock is fake.
class AgentCommandTest : public ::testing::Test
{
protected:
    static constexpr std::uint32_t kStartTick = 100000;

    AgentCommandTest()
    {
        agent.SetMyOperatorServerID("me");
        agent.SetMyOperatorLoginID("me-login");
        agent.EnterMyOperator();
    }

    ~AgentCommandTest() override
    {
        // The chats must outlive the agent's last look at them.
        sent.clear();
    }

    // A visitor in the given state; with a chat (its operator `chatOperator`, or mine) unless noChat.
    Quorlex::Visitor* AddVisitor(const std::string& id, std::int32_t state = Quorlex::VISITOR_STATE_CHATWITHME,
                                 bool withChat = true, Quorlex::Operator* chatOperator = nullptr)
    {
        Quorlex::Visitor* visitor = agent.AddVisitor(std::make_unique<Quorlex::Visitor>(id));
        visitor->state = state;
        visitor->previousState = Quorlex::VISITOR_STATE_WAITFOR;
        if (withChat) {
            Quorlex::Operator* op = chatOperator ? chatOperator : agent.GetMyOperator();
            chats.push_back(std::make_unique<Quorlex::ChattingActivity>(0, visitor, op, false));
            visitor->currentChat = chats.back().get();
            op->currentChats.push_back(visitor->currentChat);
        }
        return visitor;
    }

    Quorlex::Operator* AddOperator(const std::string& serverId, const std::u16string& name = u"Olga")
    {
        auto op = std::make_unique<Quorlex::Operator>(Platform::Utf8ToUtf16(serverId));
        op->name = name;
        return agent.AddOperator(std::move(op));
    }

    void Select(Quorlex::Visitor* visitor)
    {
        agent.SetCurVisitor(visitor);
        events.Take();
    }

    // Takes the commands handed over so far.
    std::vector<std::unique_ptr<Quorlex::LMUpMessage>> TakeSent() { return std::exchange(sent, {}); }

    std::vector<std::int32_t> SentNumbers() const
    {
        std::vector<std::int32_t> numbers;
        for (const auto& command : sent)
            numbers.push_back(command->command);
        return numbers;
    }

    // The response to the command at `index` of `sent`, which leaves `sent` with it.
    void Respond(std::size_t index, std::int32_t result, const std::string& answer = {})
    {
        std::unique_ptr<Quorlex::LMUpMessage> command = std::move(sent.at(index));
        sent.erase(sent.begin() + static_cast<std::ptrdiff_t>(index));
        SetAnswer(*command, answer);
        agent.LMUpResponseHander(std::make_unique<Quorlex::LMUpResponse>(std::move(command), result));
    }

    // The answer field as the executing thread fills it.
    static void SetAnswer(Quorlex::LMUpMessage& command, const std::string& answer)
    {
        if (auto* m = dynamic_cast<Quorlex::SendMsg*>(&command))
            m->answer = answer;
        else if (auto* p = dynamic_cast<Quorlex::Push*>(&command))
            p->answer = answer;
        else if (auto* o = dynamic_cast<Quorlex::SendMsgToOperator*>(&command))
            o->answer = answer;
        else if (auto* r = dynamic_cast<Quorlex::GetRandomID*>(&command))
            r->randomID = answer;
    }

    static std::u16string LastLine(const Quorlex::Visitor& visitor)
    {
        const auto& items = visitor.currentChat->GetItems();
        return items.empty() ? std::u16string() : items.back().html;
    }

    static bool Contains(const std::u16string& text, const std::u16string& part)
    {
        return text.find(part) != std::u16string::npos;
    }

    Platform::FakeClock clock{kStartTick};
    Platform::ScopedClock scopedClock{clock};
    std::vector<std::unique_ptr<Quorlex::LMUpMessage>> sent;
    bool refuseHandOver = false;
    std::vector<std::unique_ptr<Quorlex::ChattingActivity>> chats;
    Quorlex::BusinessAgent agent{
        [this](Quorlex::BusinessAgent&) { return std::make_unique<RecordingController>(sent, refuseHandOver); }};
    AgentEventRecorder events{agent};
};

} // namespace AgentCommandTesting
