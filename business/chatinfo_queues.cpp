// The three chat queues and the one-time-ID chain: the server takes a chat message, a push or an
// operator message only with an ID it handed out before, and each accepted one brings the next ID, so
// they leave one at a time. File pushes and stored files sent to a visitor wait in a fourth queue: each
// fetches an ID of its own, which replaces the server's, so one leaves only while the chain rests, and
// the chain rests until it is done.
#include "business/chatinfo.h"

#include <utility>
#include <vector>

#include "app/quorlexbuilder.h"
#include "comm/up/lmupcommand.h"

namespace Kelmaride::Quorlex {

namespace {

// After this many failed ID requests in a row the agent stops asking until the chain is restarted.
constexpr std::int32_t kMaxRandomIdFailures = 20;

// The held-ID field of the commands that carry one.
std::string* RidOf(LMUpMessage& command)
{
    if (auto* message = dynamic_cast<Quorlex::SendMsg*>(&command))
        return &message->rid;
    if (auto* push = dynamic_cast<Quorlex::Push*>(&command))
        return &push->rid;
    if (auto* toOperator = dynamic_cast<Quorlex::SendMsgToOperator*>(&command))
        return &toOperator->rid;
    return nullptr;
}

const std::string& AnswerOf(const LMUpMessage& command)
{
    static const std::string none;
    if (const auto* message = dynamic_cast<const Quorlex::SendMsg*>(&command))
        return message->answer;
    if (const auto* push = dynamic_cast<const Quorlex::Push*>(&command))
        return push->answer;
    if (const auto* toOperator = dynamic_cast<const Quorlex::SendMsgToOperator*>(&command))
        return toOperator->answer;
    if (const auto* request = dynamic_cast<const Quorlex::GetRandomID*>(&command))
        return request->randomID;
    return none;
}

} // namespace

void BusinessAgent::Enqueue(std::deque<std::unique_ptr<LMUpMessage>>& queue, std::unique_ptr<LMUpMessage> command,
                            bool posted)
{
    queue.push_back(std::move(command));
    // Still in the queue, so still the agent's to read.
    if (posted)
        OnUpMessagePosted(*queue.back());
    SendQueuedMsg();
}

// A command noted with a visitor's chat waits for its turn while messages go on: by then that chat may have
// ended, her next chat with me begun or a colleague taken it over. The server knows the command by the
// visitor only, so it would reach whatever chat she stands in now: it leaves only while its own stands.
bool BusinessAgent::MayLeave(const LMUpMessage& command) const
{
    const std::string& visitorId = command.note.visitorID;
    return visitorId.empty() || FindMyChatSentFor(command, visitorId) != nullptr;
}

// What does not leave is told in the chat it was written in, as a failed send is. Judged only on what a whole
// poll left: between its messages a chat may stand ended that the same poll gives back.
void BusinessAgent::DropCommandsOfGoneChats()
{
    std::vector<std::unique_ptr<LMUpMessage>> dropped;
    for (auto* queue : {&sendMsgQueue_, &pushQueue_, &filePushQueue_}) {
        for (auto command = queue->begin(); command != queue->end();) {
            if (MayLeave(**command)) {
                ++command;
                continue;
            }
            dropped.push_back(std::move(*command));
            command = queue->erase(command);
        }
    }
    // Told once the queues are settled: a line's event may lead a window to send.
    for (const auto& command : dropped)
        TellNotSent(*command);
}

void BusinessAgent::OnPollApplied()
{
    // A chat that ended or passed on takes the sends still waiting in it along, told there at once.
    DropCommandsOfGoneChats();
    if (std::exchange(sendHeldForPoll_, false))
        SendQueuedMsg();
}

void BusinessAgent::SendQueuedMsg()
{
    if (!pollGoesOn_)
        DropCommandsOfGoneChats();
    std::string held = GetOneTimeID();
    std::deque<std::unique_ptr<LMUpMessage>>* queue = nullptr;
    for (auto* candidate : {&sendMsgQueue_, &pushQueue_, &sendMsgToOperatorQueue_}) {
        if (!candidate->empty()) {
            queue = candidate;
            break;
        }
    }
    if (held.empty() || !queue) {
        // The push's own ID request would make the ID of a command that is out stale, so the push waits
        // for the chain to rest and the chain for the push.
        if (!filePushQueue_.empty() && !IsRandomIdRequestInFlight()) {
            if (HoldForPoll(*filePushQueue_.front()))
                return;
            std::unique_ptr<LMUpMessage> push = std::move(filePushQueue_.front());
            filePushQueue_.pop_front();
            HandOverChainCommand(std::move(push), false);
            return;
        }
        if (held.empty()) {
            randomIdFailures_ = 0;
            GetRandomID();
        }
        return;
    }
    if (HoldForPoll(*queue->front()))
        return;
    std::unique_ptr<LMUpMessage> command = std::move(queue->front());
    queue->pop_front();
    if (std::string* rid = RidOf(*command))
        *rid = std::move(held);
    SetOneTimeID(std::string());
    HandOverChainCommand(std::move(command), false);
}

// Amid a poll a command whose chat stands ended waits for the poll's end, which may give that chat back.
bool BusinessAgent::HoldForPoll(const LMUpMessage& command)
{
    if (!pollGoesOn_ || MayLeave(command))
        return false;
    sendHeldForPoll_ = true;
    return true;
}

void BusinessAgent::GetRandomID()
{
    if (IsRandomIdRequestInFlight())
        return;
    HandOverChainCommand(std::make_unique<Quorlex::GetRandomID>(), true);
}

void BusinessAgent::HandOverChainCommand(std::unique_ptr<LMUpMessage> command, bool posted)
{
    chainCommand_ = command.get();
    // Only a shutting-down client has no sending thread; a command it never took must not hold the chain.
    if (!(posted ? PostAndHandOver(std::move(command)) : HandOver(std::move(command)))) {
        chainCommand_ = nullptr;
    }
}

void BusinessAgent::OnFilePushReply(const LMUpMessage& command)
{
    if (&command != chainCommand_)
        return;
    chainCommand_ = nullptr;
    // Whatever the push's outcome, its ID request may have replaced the held ID at the server; the next
    // command to leave asks for a new one.
    SetOneTimeID(std::string());
    if (QueuedCommandCount() > 0)
        SendQueuedMsg();
}

void BusinessAgent::OnOneTimeIdReply(const LMUpMessage& command, std::int32_t result)
{
    if (&command != chainCommand_) {
        // Not the command the chain waits for: its reply must not start a second chain.
        QuorlexBuilder::GetInstance().GetLoger().Warn("BusinessAgent.LMUpResponseHander",
                                                      "a one-time-ID reply outside the chain is ignored");
        return;
    }
    chainCommand_ = nullptr;
    const bool isIdRequest = command.command == LM_U_CMD_GETRANDOMID;
    if (result == 1) {
        if (isIdRequest)
            randomIdFailures_ = 0;
        SetOneTimeID(AnswerOf(command));
        if (!isIdRequest && GetOneTimeID().empty()) {
            randomIdFailures_ = 0;
            GetRandomID();
        } else {
            SendQueuedMsg();
        }
        return;
    }
    if (result != 0)
        return;
    switch (command.command) {
    case LM_U_CMD_SENDMSG:
        randomIdFailures_ = 0;
        GetRandomID();
        break;
    case LM_U_CMD_GETRANDOMID:
        if (++randomIdFailures_ < kMaxRandomIdFailures)
            GetRandomID();
        else
            QuorlexBuilder::GetInstance().GetLoger().Warn("BusinessAgent.LMUpResponseHander", "pause to getrandomid");
        break;
    default:
        // 305 and 306: the queues wait for the next SendQueuedMsg.
        break;
    }
}

} // namespace Kelmaride::Quorlex
