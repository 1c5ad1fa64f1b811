#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

class TCRMManager;
struct ChatDetail;

// The record manager tells how every chat evaluation went through one slot, whichever window sent it.
// The evaluation windows send through one of these: while evaluations are outstanding it holds that slot
// and hands each reply to the window that sent that chat's evaluation, the oldest first. A reply that
// nobody waits for any more reaches nobody.
class EvaluationReplies
{
public:
    using Handler = std::function<void(bool success)>;

    explicit EvaluationReplies(TCRMManager& manager) : manager_(manager) {}
    ~EvaluationReplies();
    EvaluationReplies(const EvaluationReplies&) = delete;
    EvaluationReplies& operator=(const EvaluationReplies&) = delete;

    // Sends the evaluation; its reply goes to the handler, once. The ticket is never 0.
    std::uint64_t Send(const std::string& cookieId, const ChatDetail& chat, Handler handler);
    // The sender gives up waiting (it closed): its reply reaches nobody.
    void Drop(std::uint64_t ticket);

private:
    void Reply(const std::string& chatId, bool success);
    // The slot is held exactly while someone waits.
    void HoldSlot();

    struct Waiting
    {
        std::uint64_t ticket = 0;
        std::string chatId;
        Handler handler;
    };

    TCRMManager& manager_;
    std::vector<Waiting> waiting_;
    std::uint64_t lastTicket_ = 0;
    bool holding_ = false;
};

} // namespace Kelmaride::Quorlex
