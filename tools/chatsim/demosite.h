#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/chatsim/chatsim.h"

namespace Kelmaride::ChatSim {

// A living web site for a local run: visitors arrive, browse pages, some ask for a chat, and leave,
// on a loop; a visitor the operator picks chats with him, writes a few lines and goes. Runs on a thread
// of its own from Start to destruction, one step every stepMs.
// It also plays the server's part in the operator's chat actions, with the down-messages a server sends:
//   309 end a chat     - at once 806 "ptp" 2; the visitor writes no more, browses on and leaves;
//   311 transfer       - kStepsToAnswer steps later the colleague answers: an online colleague accepts
//                        (802 naming the colleague; the chat with him ends a few steps later), a busy
//                        or unknown one refuses (805 with the reason);
//   314 invite         - kStepsToAnswer steps later a browsing visitor accepts (802, then chats as a
//                        picked visitor) or refuses (826), in turn, the first invitation accepted.
//   312 accept a chat  - the chat the online colleague offered me (her 802, then 823 with her reason)
//                        becomes mine (802 naming me) when I accept; refused, she ends it herself.
//                        Left unanswered for kStepsOfferOpen steps, she takes it back (her 802) and
//                        ends it herself.
// The server's configuration (829) is queued on construction: the client picks visitors by its ability.
// The online colleague takes every other waiting visitor the operator leaves waiting (her 802).
// Now and then the online colleague writes to the operator (825). The company's operators (804: the
// operator and his colleagues) are queued on construction.
class DemoSite
{
public:
    static constexpr std::uint32_t kStepMs = 2000;
    // Steps between an operator's transfer or invitation and its answer.
    static constexpr int kStepsToAnswer = 2;
    // The online colleague's pace: a note to the operator, and a chat offered to him.
    static constexpr std::int64_t kStepsBetweenNotes = 15;
    static constexpr std::int64_t kStepsBetweenOffers = 25;
    // How long an offered chat waits for my answer.
    static constexpr int kStepsOfferOpen = 20;

    // A still crowd in place of the living site, so that a client can be measured at rest: at the
    // first step `visitors` arrive and open one page each, and the first `chats` of them (at most
    // `visitors`) are already chatting with the operator and have written one line; then nothing
    // happens and nobody leaves.
    struct Crowd
    {
        std::size_t visitors = 0;
        std::size_t chats = 0;
    };

    // operatorServerId: the "oid" of the chats the operator picks.
    DemoSite(ChatSim& sim, std::string operatorServerId, std::uint32_t stepMs = kStepMs,
             std::optional<Crowd> crowd = std::nullopt);
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    // A busy poll on demand: `requests` new visitors ask for a chat together kStepsBeforeRush steps after
    // the first login, and in that same step the online colleague offers me a chat. Set before Start.
    static constexpr std::int64_t kStepsBeforeRush = 5;
    void SetRush(std::size_t requests);

    void Start();
    // One step at once, for tests.
    void Step();
    // Visitors on the site now.
    std::size_t VisitorCount() const;

private:
    enum class Phase
    {
        Browsing,
        Waiting,
        Chatting,
        Ended
    };
    struct Visitor
    {
        std::string id;
        std::string name;
        std::string city;
        std::string cookie; // returning visitors keep theirs, so their cards are found
        int age = 0;       // steps since arrival
        int phaseAge = 0;  // steps in the phase
        Phase phase = Phase::Browsing;
        int lines = 0;     // chat lines written
        bool picked = false;
        bool answered = false;  // the operator wrote since the visitor's last line
        int stepsSinceLine = 0;
        std::string chatOperator;  // while chatting: the server ID of the operator
        std::string transferTo;    // a transfer waiting for the colleague's answer
        int transferWait = 0;
        bool invited = false;      // an invitation waiting for the visitor's answer
        int inviteWait = 0;
        bool offered = false;      // the colleague's chat, offered to the operator
        int offerAge = 0;          // steps the offer has waited
    };

    void Run();
    void OnRequest(const RecordedRequest& request);
    void Arrive();
    void ArriveCrowd();
    void ShowPage(const Visitor& visitor);
    void QueueOperators();
    // The departments, the site's traffic, the account and the unanswered leave-words, on each login.
    void QueueAfterLogin();
    void StartChat(Visitor& visitor, const std::string& operatorId);
    void EndChat(Visitor& visitor);
    void Answer(Visitor& visitor);
    void AnswerTransfer(Visitor& visitor);
    void AnswerInvitation(Visitor& visitor);
    void ColleagueStep();
    void AskForChat(Visitor& visitor);
    void OfferChat();
    void Rush();
    void AnswerOffer(Visitor& visitor, bool accepted);
    void TakeOfferBack(Visitor& visitor);
    void Advance(Visitor& visitor);
    void Leave(Visitor& visitor);
    // The configuration and the colleague's share of the waiting visitors.
    void QueueConfig();
    void LetColleagueTake(Visitor& visitor);
    std::int64_t waitersSeen_ = 0;

    std::int64_t NextTime();
    void Queue(int type, std::vector<Field> fields, std::string inner = {});

    ChatSim& sim_;
    const std::string operatorServerId_;
    const std::uint32_t stepMs_;
    const std::optional<Crowd> crowd_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<Visitor> visitors_;
    std::int64_t arrivals_ = 0;
    std::int64_t invitations_ = 0;
    std::int64_t steps_ = 0;
    std::int64_t lastTime_ = 0;
    std::size_t rushRequests_ = 0;
    std::int64_t rushStep_ = -1;
    std::thread thread_;
};

} // namespace Kelmaride::ChatSim
