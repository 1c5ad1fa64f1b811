/*
 * Simulates a web site's visitors and the server's side of their chats, by queueing timestamped
 * messages in a ChatSim and reacting to the requests it records. Step moves the site on by one
 * tick, on the object's own thread or called directly, while OnRequest takes what the client
 * sends. Both work on the same visitors and counters under mutex_. Picking, writing, transferring
 * and inviting just set a flag or a countdown on the visitor, which a later step acts on; closing
 * a chat and answering an offer change the visitor at once.
 */
#include "tools/chatsim/demosite.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string_view>
#include <utility>

#include "tools/chatsim/crmstore.h"
#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

namespace {

// The codes named Command are matched against incoming requests in OnRequest; the others are
// message types handed to Queue.
constexpr int kPickCommand = 308;
constexpr int kSendMsgCommand = 304;
constexpr int kCloseChatCommand = 309;
constexpr int kTransferCommand = 311;
constexpr int kInviteCommand = 314;
constexpr int kAcceptTransferCommand = 312;
constexpr int kTransferChatInfo = 823;
constexpr int kOperatorToOperatorMsg = 825;
constexpr int kSurferInfo = 803;
constexpr int kTrustfulVisitorInfo = 844;
constexpr int kWaitForAcceptInfo = 801;
constexpr int kChaterInfo = 802;
constexpr int kOperatorStatusInfo = 804;
constexpr int kRefuseTransferInfo = 805;
constexpr int kChaterToOperatorMsg = 813;
constexpr int kTracingInfo = 817;
constexpr int kSurferRefuseInvite = 826;
constexpr int kPersonLogout = 806;
// Both are "ptp" values of 806. A chat that runs its course sends this one and then kLeftSite;
// EndChat sends this one alone, because the visitor stays on the site.
constexpr const char* kChatEnded = "2";
constexpr const char* kLeftSite = "0";

// The site's size and pace, in steps.
constexpr std::size_t kMaxVisitors = 8;
constexpr std::int64_t kStepsBetweenArrivals = 3;
constexpr int kStepsBetweenPages = 2;
constexpr int kAskEvery = 3; // one visitor in kAskEvery asks for a chat
constexpr int kStepsBeforeAsking = 2;
// Compared with phaseAge, so it counts from the request for a chat, while kStepsBrowsing is
// compared with the age since arrival.
constexpr int kStepsWaiting = 20;
constexpr int kStepsBrowsing = 24;
// Bounds the index into kLines, so it must not exceed the number of entries there. Setting a
// visitor's lines to this value also means that he writes nothing more.
constexpr int kChatLines = 3;
constexpr int kStepsAfterLastLine = 4;
// A visitor waits this long for the operator's answer before writing on.
constexpr int kStepsWaitingForAnswer = 30;

// Arrive compares two of these names literally to choose a CRM cookie, so a renamed entry must be
// changed there too.
const char* const kNames[] = {"张先生", "Anna", "李女士", "王小姐", "Tom", "陈先生", "佐藤", "Maria"};
const char* const kCities[] = {"深圳", "上海", "北京", "广州", "杭州", "成都"};
const char* const kPages[][2] = {{"http://shop.example/", "首页"},
                                 {"http://shop.example/phones", "手机"},
                                 {"http://shop.example/phones/x1", "X1 手机 - 详情"},
                                 {"http://shop.example/cart", "购物车"},
                                 {"http://shop.example/help/delivery", "配送说明"}};
const char* const kLines[] = {"你好，请问 X1 有现货吗？", "大概几天能送到深圳？", "好的，谢谢！"};
const char* const kQuestion = "售前咨询";

// The operator's colleagues: an online one takes a transferred chat, a busy one refuses it.
struct Colleague
{
    const char* oid;
    const char* name;
    const char* status; // "sta": 1 online, 2 busy
};
// The first entry must stay an online one: the notes, the offers and the taking of waiting
// visitors use kColleagues[0] without looking at its status.
const Colleague kColleagues[] = {{"op-li", "李娜", "1"}, {"op-zhang", "张伟", "2"}};
constexpr const char* kOnline = "1";
// The online colleague's notes to the operator, and the reason she gives when she offers a chat.
const char* const kColleagueNotes[] = {"下午三点开会，别忘了。", "X1 的新价格已经更新了。", "帮我看一下这位客户，谢谢！"};
constexpr const char* kOfferReason = "我要去开会，这位客户请你接待一下。";
constexpr const char* kToOneOperator = "1";
constexpr const char* kAccepted = "1";
constexpr const char* kBusyRefusal = "不好意思，我这边正忙，请转给其他同事。";
constexpr const char* kAbsentRefusal = "对方不在线，无法接受传送。";
// The chats the server lets the operator hold at once; the colleague takes a waiting visitor after
// this many steps.
constexpr int kConfigMsg = 829;
constexpr const char* kAbility = "3";
// Must stay below kStepsWaiting, or the visitor leaves before the colleague's turn comes.
constexpr int kStepsBeforeColleagueTakes = 12;

// The operators' departments, one inside the other, and what the server tells a newly logged-in operator.
constexpr int kLoginCommand = 301;
constexpr int kGroupInfo = 824;
constexpr int kFlowCapacityInfo = 831;
constexpr int kAccountTypeInfo = 833;
constexpr int kUnRepliedLeaveWords = 850;
// QueueOperators files the operators under these two ids and QueueAfterLogin builds the department
// tree from them, so both must use the same values.
constexpr const char* kServiceDepartment = "1";
constexpr const char* kSalesTeam = "2";

} // namespace

DemoSite::DemoSite(ChatSim& sim, std::string operatorServerId, std::uint32_t stepMs, std::optional<Crowd> crowd)
    : sim_(sim), operatorServerId_(std::move(operatorServerId)), stepMs_(stepMs), crowd_(crowd)
{
    // Both calls lock mutex_ themselves. The observer is set last, so the operators and the
    // configuration are already queued when the first request reaches OnRequest.
    QueueOperators();
    QueueConfig();
    sim_.SetRequestObserver([this](const RecordedRequest& request) { OnRequest(request); });
}

DemoSite::~DemoSite()
{
    // The observer captures this, so it is taken off before the object is torn down. The ChatSim
    // must therefore outlive the DemoSite.
    sim_.SetRequestObserver(nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Not joinable when Start was never called, as when a caller drives Step by hand.
    if (thread_.joinable())
        thread_.join();
}

void DemoSite::SetRush(std::size_t requests)
{
    std::lock_guard lock(mutex_);
    rushRequests_ = requests;
}

void DemoSite::Start()
{
    // Call it once: assigning over a thread that is still joinable terminates the program.
    thread_ = std::thread([this] { Run(); });
}

void DemoSite::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // Step locks mutex_ itself and std::mutex is not recursive, so the lock must be released
        // around the call.
        lock.unlock();
        Step();
        lock.lock();
        // The predicate is checked before sleeping, so a stop requested during Step ends the loop
        // without another wait.
        wake_.wait_for(lock, std::chrono::milliseconds(stepMs_), [this] { return stopping_; });
    }
}

std::size_t DemoSite::VisitorCount() const
{
    std::lock_guard lock(mutex_);
    return visitors_.size();
}

void DemoSite::Step()
{
    // Held for the whole step, so OnRequest sees visitors only between steps. The helpers called
    // from here rely on this lock and must not take it again.
    std::lock_guard lock(mutex_);
    if (crowd_) {
        if (steps_++ == 0)
            ArriveCrowd();
        // A still crowd still answers the operator.
        for (Visitor& visitor : visitors_)
            Answer(visitor);
        // Advance never runs for a crowd, so nobody writes on or leaves by himself, and a rush set
        // with SetRush does not happen.
        return;
    }
    // rushStep_ is -1 until a login schedules the rush and steps_ starts at 0, so the two cannot
    // match before that.
    if (steps_ == rushStep_)
        Rush();
    // Tries at steps 0, 3, 6 and so on. The limit holds back only these arrivals; Rush and
    // OfferChat add visitors regardless of it.
    if (steps_++ % kStepsBetweenArrivals == 0 && visitors_.size() < kMaxVisitors)
        Arrive();
    ColleagueStep();
    // These calls hold references into visitors_, so neither may add a visitor. Those who arrived
    // earlier in this step are advanced here too, reach age 1 and open their first page.
    for (Visitor& visitor : visitors_) {
        Answer(visitor);
        Advance(visitor);
    }
    const auto gone = std::remove_if(visitors_.begin(), visitors_.end(), [](const Visitor& v) {
        return v.phase == Phase::Ended;
    });
    visitors_.erase(gone, visitors_.end());
}

// The caller must hold mutex_, which guards lastTime_. With a last time of 1000, a clock that
// reads 1000 or was set back to 900 gives 1001.
std::int64_t DemoSite::NextTime()
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Strictly increasing, so no poll misses a message.
    lastTime_ = std::max(now, lastTime_ + 1);
    return lastTime_;
}

// The caller must hold mutex_. The inner text goes into the document as given, so callers escape
// plain text first; attribute values are escaped by the XML writer and must be passed raw.
void DemoSite::Queue(int type, std::vector<Field> fields, std::string inner)
{
    sim_.QueueMessage({type, NextTime(), std::move(fields), std::move(inner)});
}

void DemoSite::QueueOperators()
{
    std::lock_guard lock(mutex_);
    const auto queue = [this](const std::string& oid, const char* name, const char* type, const char* status,
                              const char* group) {
        Queue(kOperatorStatusInfo, {{"oid", oid}, {"gid", group}, {"otp", type}, {"ona", name}, {"em", ""}, {"ph", ""},
                                    {"sta", status}, {"plg", ""}});
    };
    queue(operatorServerId_, "小王", "5", kOnline, kServiceDepartment);
    for (const Colleague& colleague : kColleagues)
        queue(colleague.oid, colleague.name, "4", colleague.status, kSalesTeam);
}

void DemoSite::Arrive()
{
    // Identity follows from the running number: n = 8 gives "D1008", the first name again (8 % 8 =
    // 0) and the third city (8 % 6 = 2).
    const std::int64_t n = arrivals_++;
    Visitor visitor;
    visitor.id = "D" + std::to_string(1000 + n);
    visitor.name = kNames[n % std::size(kNames)];
    visitor.city = kCities[n % std::size(kCities)];
    const std::string_view name = visitor.name;
    // Two of the names carry a fixed CRM cookie and so return as the same customer under a new
    // visitor id; the others use their own id and are new each time.
    visitor.cookie = name == "张先生" ? CrmStore::kZhangCookie : name == "佐藤" ? CrmStore::kSatoCookie : visitor.id;
    const std::string entered = std::to_string(NextTime());
    Queue(kSurferInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"ip", "10.0.0." + std::to_string(n % 250)},
                        {"cou", "中国"}, {"pvc", ""}, {"ct", visitor.city}, {"lan", "zh-cn"}, {"ckid", visitor.cookie},
                        {"tms", std::to_string(1 + n % 4)}, {"etm", entered}});
    // The returning member is known to the company's own site: a trusted visitor.
    if (visitor.cookie == CrmStore::kSatoCookie)
        Queue(kTrustfulVisitorInfo, {{"vid", visitor.id}, {"vna", "佐藤（会员）"}, {"uid", CrmStore::kSatoUserId}});
    // Adding to the vector can move its elements, so references to visitors taken before a call to
    // Arrive are no longer valid after it.
    visitors_.push_back(std::move(visitor));
}

void DemoSite::ArriveCrowd()
{
    // The loop bound also caps the chats: a chats value above visitors has no further effect.
    for (std::size_t i = 0; i < crowd_->visitors; ++i) {
        Arrive();
        Visitor& visitor = visitors_.back();
        ShowPage(visitor);
        if (i < crowd_->chats) {
            StartChat(visitor, operatorServerId_);
            Queue(kChaterToOperatorMsg, {{"fid", visitor.id}}, EscapeXml(kLines[0]));
            visitor.lines = 1;
        }
    }
}

void DemoSite::ShowPage(const Visitor& visitor)
{
    // The page changes every second step and wraps around: ages 1, 3 and 5 give entries 0, 1 and
    // 2, and age 11 gives entry 0 again.
    const auto& page = kPages[(visitor.age / kStepsBetweenPages) % std::size(kPages)];
    Queue(kTracingInfo, {{"vid", visitor.id}, {"act", "0"}, {"url", page[0]}, {"na", page[1]}, {"ser", ""},
                         {"key", ""}, {"ref", ""}});
}

// Also moves a running chat to another operator. It leaves lines, stepsSinceLine and offered
// alone, so callers that need other values set them afterwards.
void DemoSite::StartChat(Visitor& visitor, const std::string& operatorId)
{
    Queue(kChaterInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"oid", operatorId},
                        {"stm", std::to_string(NextTime())}, {"ip", "10.0.0.9"}, {"cou", "中国"}, {"pvc", ""},
                        {"ct", visitor.city}, {"lan", "zh-cn"}, {"ckid", visitor.cookie}, {"tms", "1"},
                        {"mid", "M" + visitor.id}, {"q", kQuestion}});
    visitor.phase = Phase::Chatting;
    visitor.phaseAge = 0;
    visitor.chatOperator = operatorId;
    // The question the visitor asked with follows at once; later lines wait for the operator.
    visitor.answered = true;
}

// The operator ended the chat: the visitor browses on without asking again, and leaves in time.
void DemoSite::EndChat(Visitor& visitor)
{
    Queue(kPersonLogout, {{"id", visitor.id}, {"ptp", kChatEnded}});
    // The age is not reset. Having passed kStepsBeforeAsking he cannot ask again, and if he is
    // already kStepsBrowsing old he leaves at the next Advance.
    visitor.phase = Phase::Browsing;
    visitor.phaseAge = 0;
    visitor.chatOperator.clear();
    visitor.transferTo.clear();
}

void DemoSite::Answer(Visitor& visitor)
{
    // With a wait of 2, the first step after the request brings it to 1 and the second to 0, which
    // triggers the answer. An empty transferTo means that no transfer is pending.
    if (!visitor.transferTo.empty() && --visitor.transferWait <= 0)
        AnswerTransfer(visitor);
    if (visitor.invited && --visitor.inviteWait <= 0)
        AnswerInvitation(visitor);
}

void DemoSite::AnswerTransfer(Visitor& visitor)
{
    // Cleared before any return, so a transfer is answered at most once. It is dropped silently if
    // the chat has ended or changed hands in the meantime.
    const std::string to = std::exchange(visitor.transferTo, {});
    if (visitor.phase != Phase::Chatting || visitor.chatOperator != operatorServerId_)
        return;
    const auto colleague = std::find_if(std::begin(kColleagues), std::end(kColleagues),
                                        [&](const Colleague& c) { return to == c.oid; });
    // An id that is not among the colleagues, the operator's own included, is refused as absent; a
    // known colleague who is not online is refused as busy.
    if (colleague == std::end(kColleagues) || std::string_view(colleague->status) != kOnline) {
        const char* reason = colleague == std::end(kColleagues) ? kAbsentRefusal : kBusyRefusal;
        Queue(kRefuseTransferInfo, {{"vid", visitor.id}}, EscapeXml(reason));
        return;
    }
    // The colleague takes the chat over; the visitor writes to him now and is done a little later.
    StartChat(visitor, to);
    visitor.lines = kChatLines;
    visitor.stepsSinceLine = 0;
}

void DemoSite::AnswerInvitation(Visitor& visitor)
{
    visitor.invited = false;
    // An invitation can be overtaken: invited at age 1, he may ask for a chat at age 2, and is
    // then Waiting when the countdown ends. Nothing is sent, and the turn between accepting and
    // refusing is not used up.
    if (visitor.phase != Phase::Browsing)
        return;
    if (invitations_++ % 2 == 0)
        StartChat(visitor, operatorServerId_);
    else
        Queue(kSurferRefuseInvite, {{"vid", visitor.id}});
}

// The online colleague writes to me now and then, and now and then chats with a new visitor whom she
// offers me a step later.
void DemoSite::ColleagueStep()
{
    const Colleague& colleague = kColleagues[0];
    // steps_ has already been incremented here, so step 0 never counts: the first note comes at 15
    // with entry 1, then entry 2 at 30 and entry 0 at 45.
    if (steps_ % kStepsBetweenNotes == 0) {
        const char* note = kColleagueNotes[(steps_ / kStepsBetweenNotes) % std::size(kColleagueNotes)];
        Queue(kOperatorToOperatorMsg, {{"fid", colleague.oid}, {"ttp", kToOneOperator}}, EscapeXml(note));
    }
    if (steps_ % kStepsBetweenOffers == 0)
        OfferChat();
}

void DemoSite::OfferChat()
{
    const Colleague& colleague = kColleagues[0];
    Arrive();
    Visitor& visitor = visitors_.back();
    StartChat(visitor, colleague.oid);
    // Marks the chat as written out, so that if it stays with the colleague it just runs down to
    // its end; AnswerOffer sets it back to 0 on acceptance.
    visitor.lines = kChatLines;
    visitor.offered = true;
    visitor.offerAge = 0;
    Queue(kTransferChatInfo, {{"oid", colleague.oid}, {"vid", visitor.id}}, EscapeXml(kOfferReason));
}

void DemoSite::AskForChat(Visitor& visitor)
{
    Queue(kWaitForAcceptInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"ip", "10.0.0.9"},
                               {"cou", "中国"}, {"pvc", ""}, {"ct", visitor.city}, {"lan", "zh-cn"},
                               {"ckid", visitor.cookie}, {"tms", "1"}, {"etm", std::to_string(NextTime())},
                               {"wtm", "0"}});
    visitor.phase = Phase::Waiting;
    visitor.phaseAge = 0;
}

// Everyone at once, in one poll: the requests, then the colleague's offer behind them.
void DemoSite::Rush()
{
    for (std::size_t i = 0; i < rushRequests_; ++i) {
        Arrive();
        // The age at which a visitor asks by himself. The Advance later in this step moves it past
        // that value, so he does not ask a second time after his chat is ended.
        visitors_.back().age = kStepsBeforeAsking;
        AskForChat(visitors_.back());
    }
    OfferChat();
}

void DemoSite::AnswerOffer(Visitor& visitor, bool accepted)
{
    // Ignores an answer that comes after the offer was taken back or already answered.
    if (!visitor.offered || visitor.phase != Phase::Chatting)
        return;
    visitor.offered = false;
    // Restarts the countdown: a refused chat still has lines at kChatLines, so Advance ends it
    // kStepsAfterLastLine steps from now.
    visitor.stepsSinceLine = 0;
    if (!accepted)
        return;
    // Mine now: the visitor asks afresh and writes on.
    StartChat(visitor, operatorServerId_);
    visitor.lines = 0;
}

// The offer ends as a server ends it: the chat is taken (back by her, her 802), so that no client
// keeps offering it; she then ends the chat as after a refusal.
void DemoSite::TakeOfferBack(Visitor& visitor)
{
    StartChat(visitor, kColleagues[0].oid);
    // Without this Advance would stay in its branch for offered chats and never end this one.
    visitor.offered = false;
    visitor.lines = kChatLines;
    visitor.stepsSinceLine = 0;
}

void DemoSite::Advance(Visitor& visitor)
{
    ++visitor.age;
    ++visitor.phaseAge;
    switch (visitor.phase) {
    case Phase::Browsing:
        if (visitor.age % kStepsBetweenPages == 1)
            ShowPage(visitor);
        // Tests the count of all arrivals so far, not the visitor's own number. With regular
        // arrivals three steps apart, the third visitor reaches age 2 while the count is 3, and
        // asks; offered visitors shift this rhythm, as they count too.
        if (visitor.age == kStepsBeforeAsking && arrivals_ % kAskEvery == 0) {
            AskForChat(visitor);
        } else if (visitor.age >= kStepsBrowsing && !visitor.invited) { // an invited visitor answers first
            Leave(visitor);
        }
        break;
    case Phase::Waiting:
        // Checked first, so the operator's pick wins over the time limit and over the colleague
        // when they fall in the same step.
        if (visitor.picked) {
            StartChat(visitor, operatorServerId_);
        } else if (visitor.phaseAge >= kStepsWaiting) {
            Leave(visitor);
        } else {
            LetColleagueTake(visitor);
        }
        break;
    case Phase::Chatting:
        // An offered chat waits for my answer, for a while.
        if (visitor.offered) {
            if (++visitor.offerAge >= kStepsOfferOpen)
                TakeOfferBack(visitor);
            break;
        }
        ++visitor.stepsSinceLine;
        if (visitor.lines < kChatLines) {
            // The next line comes once the operator has answered, or after a long wait.
            if (!visitor.answered && visitor.stepsSinceLine < kStepsWaitingForAnswer)
                break;
            Queue(kChaterToOperatorMsg, {{"fid", visitor.id}}, EscapeXml(kLines[visitor.lines]));
            ++visitor.lines;
            visitor.answered = false;
            visitor.stepsSinceLine = 0;
        } else if (visitor.stepsSinceLine >= kStepsAfterLastLine) {
            // Leave adds a second 806, so the client hears first that the chat is over and then
            // that the visitor is gone.
            Queue(kPersonLogout, {{"id", visitor.id}, {"ptp", kChatEnded}});
            Leave(visitor);
        }
        break;
    // Step erases ended visitors before its next pass, so this case only completes the switch.
    case Phase::Ended:
        break;
    }
}

void DemoSite::QueueConfig()
{
    std::lock_guard lock(mutex_);
    Queue(kConfigMsg, {{"maxSendMsgLength", "1024"}, {"operatorSessionTime", "300"}, {"ability", kAbility}});
}

// Before the visitor would give up, the colleague takes every other one the operator left waiting.
void DemoSite::LetColleagueTake(Visitor& visitor)
{
    // The first test must come first, so that a waiter is counted once, in the step he reaches
    // that age. The first counted is taken, the second left, the third taken; of four rushed
    // requests that reach it together, two are taken.
    if (visitor.phaseAge != kStepsBeforeColleagueTakes || waitersSeen_++ % 2 != 0)
        return;
    StartChat(visitor, kColleagues[0].oid);
    visitor.lines = kChatLines;
    visitor.stepsSinceLine = 0;
}

void DemoSite::Leave(Visitor& visitor)
{
    Queue(kPersonLogout, {{"id", visitor.id}, {"ptp", kLeftSite}});
    visitor.phase = Phase::Ended;
}

void DemoSite::OnRequest(const RecordedRequest& request)
{
    if (request.command == kLoginCommand) {
        // Must run before the lock below, because it takes mutex_ itself.
        QueueAfterLogin();
        std::lock_guard lock(mutex_);
        // Only the first login that finds a rush set schedules it; later ones leave the step as it
        // is.
        if (rushRequests_ > 0 && rushStep_ < 0)
            rushStep_ = steps_ + kStepsBeforeRush;
        return;
    }
    const std::string id = request.QueryValue("visitorID");
    std::lock_guard lock(mutex_);
    const auto found =
        std::find_if(visitors_.begin(), visitors_.end(), [&](const Visitor& visitor) { return visitor.id == id; });
    // Visitors who have left are no longer in the list, so late requests about them are ignored.
    if (found == visitors_.end())
        return;
    Visitor& visitor = *found;
    const bool chatsWithMe = visitor.phase == Phase::Chatting && visitor.chatOperator == operatorServerId_;
    switch (request.command) {
    case kPickCommand:
        // Only notes the pick; the 802 follows from the next Advance.
        if (visitor.phase == Phase::Waiting)
            visitor.picked = true;
        break;
    case kSendMsgCommand:
        if (chatsWithMe)
            visitor.answered = true;
        break;
    case kCloseChatCommand:
        if (chatsWithMe)
            EndChat(visitor);
        break;
    case kTransferCommand:
        if (chatsWithMe) {
            // A second transfer before the answer replaces the target and restarts the wait.
            visitor.transferTo = request.QueryValue("operatorID");
            visitor.transferWait = kStepsToAnswer;
        }
        break;
    case kAcceptTransferCommand:
        // Does not ask for chatsWithMe, since an offered chat still belongs to the colleague.
        AnswerOffer(visitor, request.QueryValue("accept") == kAccepted);
        break;
    case kInviteCommand:
        if (visitor.phase == Phase::Browsing) {
            visitor.invited = true;
            visitor.inviteWait = kStepsToAnswer;
        }
        break;
    default:
        break;
    }
}

void DemoSite::QueueAfterLogin()
{
    std::lock_guard lock(mutex_);
    // Real markup, so it is not passed through EscapeXml: the sales team is nested inside the
    // service department.
    Queue(kGroupInfo, {},
          std::string("<g id=\"") + kServiceDepartment + "\" na=\"客服部\" des=\"\"><g id=\"" + kSalesTeam +
              "\" na=\"售前组\" des=\"\"></g></g>");
    Queue(kFlowCapacityInfo, {{"bnfc", "1284533"}, {"tfc", "2817"}, {"cfc", "36"}});
    Queue(kAccountTypeInfo, {{"atp", "2"}, {"ana", "包年"}, {"sg", "1"}});
    Queue(kUnRepliedLeaveWords, {{"ln", "3"}});
}

} // namespace Kelmaride::ChatSim
