#include "tools/chatsim/demosite.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "tools/chatsim/downxml.h"

namespace Kelmaride::ChatSim {

namespace {

constexpr int kPickCommand = 308;
constexpr int kSendMsgCommand = 304;
constexpr int kSurferInfo = 803;
constexpr int kWaitForAcceptInfo = 801;
constexpr int kChaterInfo = 802;
constexpr int kChaterToOperatorMsg = 813;
constexpr int kTracingInfo = 817;
constexpr int kPersonLogout = 806;
constexpr const char* kChatEnded = "2";
constexpr const char* kLeftSite = "0";

// The site's size and pace, in steps.
constexpr std::size_t kMaxVisitors = 8;
constexpr std::int64_t kStepsBetweenArrivals = 3;
constexpr int kStepsBetweenPages = 2;
constexpr int kAskEvery = 3; // one visitor in kAskEvery asks for a chat
constexpr int kStepsBeforeAsking = 2;
constexpr int kStepsWaiting = 20;
constexpr int kStepsBrowsing = 24;
constexpr int kChatLines = 3;
constexpr int kStepsAfterLastLine = 4;
// A visitor waits this long for the operator's answer before writing on.
constexpr int kStepsWaitingForAnswer = 30;

const char* const kNames[] = {"张先生", "Anna", "李女士", "王小姐", "Tom", "陈先生", "佐藤", "Maria"};
const char* const kCities[] = {"深圳", "上海", "北京", "广州", "杭州", "成都"};
const char* const kPages[][2] = {{"http://shop.example/", "首页"},
                                 {"http://shop.example/phones", "手机"},
                                 {"http://shop.example/phones/x1", "X1 手机 - 详情"},
                                 {"http://shop.example/cart", "购物车"},
                                 {"http://shop.example/help/delivery", "配送说明"}};
const char* const kLines[] = {"你好，请问 X1 有现货吗？", "大概几天能送到深圳？", "好的，谢谢！"};

} // namespace

DemoSite::DemoSite(ChatSim& sim, std::string operatorServerId, std::uint32_t stepMs, std::optional<Crowd> crowd)
    : sim_(sim), operatorServerId_(std::move(operatorServerId)), stepMs_(stepMs), crowd_(crowd)
{
    sim_.SetRequestObserver([this](const RecordedRequest& request) { OnRequest(request); });
}

DemoSite::~DemoSite()
{
    sim_.SetRequestObserver(nullptr);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void DemoSite::Start()
{
    thread_ = std::thread([this] { Run(); });
}

void DemoSite::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        Step();
        lock.lock();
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
    std::lock_guard lock(mutex_);
    if (crowd_) {
        if (steps_++ == 0)
            ArriveCrowd();
        return;
    }
    if (steps_++ % kStepsBetweenArrivals == 0 && visitors_.size() < kMaxVisitors)
        Arrive();
    for (Visitor& visitor : visitors_)
        Advance(visitor);
    const auto gone = std::remove_if(visitors_.begin(), visitors_.end(), [](const Visitor& v) {
        return v.phase == Phase::Ended;
    });
    visitors_.erase(gone, visitors_.end());
}

std::int64_t DemoSite::NextTime()
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // Strictly increasing, so no poll misses a message.
    lastTime_ = std::max(now, lastTime_ + 1);
    return lastTime_;
}

void DemoSite::Queue(int type, std::vector<Field> fields, std::string inner)
{
    sim_.QueueMessage({type, NextTime(), std::move(fields), std::move(inner)});
}

void DemoSite::Arrive()
{
    const std::int64_t n = arrivals_++;
    Visitor visitor;
    visitor.id = "D" + std::to_string(1000 + n);
    visitor.name = kNames[n % std::size(kNames)];
    visitor.city = kCities[n % std::size(kCities)];
    const std::string entered = std::to_string(NextTime());
    Queue(kSurferInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"ip", "10.0.0." + std::to_string(n % 250)},
                        {"cou", "中国"}, {"pvc", ""}, {"ct", visitor.city}, {"lan", "zh-cn"}, {"ckid", visitor.id},
                        {"tms", std::to_string(1 + n % 4)}, {"etm", entered}});
    visitors_.push_back(std::move(visitor));
}

void DemoSite::ArriveCrowd()
{
    for (std::size_t i = 0; i < crowd_->visitors; ++i) {
        Arrive();
        Visitor& visitor = visitors_.back();
        ShowPage(visitor);
        if (i < crowd_->chats) {
            StartChat(visitor);
            Queue(kChaterToOperatorMsg, {{"fid", visitor.id}}, EscapeXml(kLines[0]));
            visitor.lines = 1;
        }
    }
}

void DemoSite::ShowPage(const Visitor& visitor)
{
    const auto& page = kPages[(visitor.age / kStepsBetweenPages) % std::size(kPages)];
    Queue(kTracingInfo, {{"vid", visitor.id}, {"act", "0"}, {"url", page[0]}, {"na", page[1]}, {"ser", ""},
                         {"key", ""}, {"ref", ""}});
}

void DemoSite::StartChat(Visitor& visitor)
{
    Queue(kChaterInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"oid", operatorServerId_},
                        {"stm", std::to_string(NextTime())}, {"ip", "10.0.0.9"}, {"cou", "中国"}, {"pvc", ""},
                        {"ct", visitor.city}, {"lan", "zh-cn"}, {"ckid", visitor.id}, {"tms", "1"},
                        {"mid", "M" + visitor.id}, {"q", "售前咨询"}});
    visitor.phase = Phase::Chatting;
    visitor.phaseAge = 0;
    // The question the visitor asked with follows at once; later lines wait for the operator.
    visitor.answered = true;
}

void DemoSite::Advance(Visitor& visitor)
{
    ++visitor.age;
    ++visitor.phaseAge;
    switch (visitor.phase) {
    case Phase::Browsing:
        if (visitor.age % kStepsBetweenPages == 1)
            ShowPage(visitor);
        if (visitor.age == kStepsBeforeAsking && arrivals_ % kAskEvery == 0) {
            Queue(kWaitForAcceptInfo, {{"vid", visitor.id}, {"vtp", "3"}, {"vna", visitor.name}, {"ip", "10.0.0.9"},
                                       {"cou", "中国"}, {"pvc", ""}, {"ct", visitor.city}, {"lan", "zh-cn"},
                                       {"ckid", visitor.id}, {"tms", "1"}, {"etm", std::to_string(NextTime())},
                                       {"wtm", "0"}});
            visitor.phase = Phase::Waiting;
            visitor.phaseAge = 0;
        } else if (visitor.age >= kStepsBrowsing) {
            Leave(visitor);
        }
        break;
    case Phase::Waiting:
        if (visitor.picked) {
            StartChat(visitor);
        } else if (visitor.phaseAge >= kStepsWaiting) {
            Leave(visitor);
        }
        break;
    case Phase::Chatting:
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
            Queue(kPersonLogout, {{"id", visitor.id}, {"ptp", kChatEnded}});
            Leave(visitor);
        }
        break;
    case Phase::Ended:
        break;
    }
}

void DemoSite::Leave(Visitor& visitor)
{
    Queue(kPersonLogout, {{"id", visitor.id}, {"ptp", kLeftSite}});
    visitor.phase = Phase::Ended;
}

void DemoSite::OnRequest(const RecordedRequest& request)
{
    if (request.command != kPickCommand && request.command != kSendMsgCommand)
        return;
    const std::string id = request.QueryValue("visitorID");
    std::lock_guard lock(mutex_);
    for (Visitor& visitor : visitors_) {
        if (visitor.id != id)
            continue;
        if (request.command == kPickCommand && visitor.phase == Phase::Waiting)
            visitor.picked = true;
        else if (request.command == kSendMsgCommand && visitor.phase == Phase::Chatting)
            visitor.answered = true;
    }
}

} // namespace Kelmaride::ChatSim
