/*
 * Queues the senders of chat evaluations and matches a reply to the oldest entry with the same
 * chat ID. Sending, dropping and replying change the queue and then call HoldSlot, which binds or
 * clears the manager's callback.
 */
#include "ui/records/evaluationreplies.h"

#include <algorithm>
#include <utility>

#include "business/chatinfo.h"
#include "crm/crmmanager.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

// Emptying the queue first makes HoldSlot clear the callback, which captures this; handlers still
// waiting are dropped without being run.
EvaluationReplies::~EvaluationReplies()
{
    waiting_.clear();
    HoldSlot();
}

std::uint64_t EvaluationReplies::Send(const std::string& cookieId, const ChatDetail& chat, Handler handler)
{
    const std::uint64_t ticket = ++lastTicket_;
    // The reply names the chat as it was sent.
    waiting_.push_back({ticket, Platform::Utf16ToUtf8(chat.mid), std::move(handler)});
    // Bound before the call, so a reply arriving during EvaluateChat itself still finds its entry.
    HoldSlot();
    manager_.EvaluateChat(cookieId, chat);
    return ticket;
}

void EvaluationReplies::Drop(std::uint64_t ticket)
{
    std::erase_if(waiting_, [ticket](const Waiting& waiting) { return waiting.ticket == ticket; });
    HoldSlot();
}

void EvaluationReplies::Reply(const std::string& chatId, bool success)
{
    const auto sender =
        std::find_if(waiting_.begin(), waiting_.end(), [&chatId](const Waiting& waiting) { return waiting.chatId == chatId; });
    if (sender == waiting_.end())
        return;
    // Out of the list before it runs: the handler may send again or close its window.
    const Handler handler = std::move(sender->handler);
    waiting_.erase(sender);
    HoldSlot();
    handler(success);
}

void EvaluationReplies::HoldSlot()
{
    // Writes the slot only when the queue turns from empty to non-empty or back.
    if (holding_ == !waiting_.empty())
        return;
    holding_ = !waiting_.empty();
    if (holding_)
        manager_.OnEvaluateChatDone = [this](std::string chatId, bool success) { Reply(chatId, success); };
    else
        manager_.OnEvaluateChatDone = nullptr;
}

} // namespace Kelmaride::Quorlex
