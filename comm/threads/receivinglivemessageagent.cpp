#include "comm/threads/receivinglivemessageagent.h"

#include <exception>
#include <limits>
#include <utility>
#include <vector>

#include "app/appconfig.h"
#include "app/functions.h"
#include "app/quorlexbuilder.h"
#include "comm/down/configmsg.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/messagebox.h"
#include "platform/text.h"
#include "platform/xmldocument.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kExecuteModule[] = "ReceivingLiveMessageAgent.Execute";
constexpr char kParseModule[] = "ReceivingLiveMessageAgent.ParseToSendLiveMessage";
constexpr char kHandOverModule[] = "SendMesageTimeout";
constexpr double kMsPerSecond = 1000.0;
constexpr float kDefaultPollPeriodSeconds = 1.0F;
// The attribute as the server writes it: blank, "tm=" and the opening quote.
constexpr std::u16string_view kTmAttributeStart = u" tm=\"";
// Where the text is taken from when no "tm" attribute is found: the reply's fifth character.
constexpr std::size_t kTextStartWithoutTm = 4;
constexpr char16_t kQuote = u'"';
constexpr char16_t kNoticeCaption[] = u"Message ERROR";
// The notice window is the agent's own, so any number serves.
constexpr Platform::UINT kNoticeMessage = Platform::WM_USER;

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

// The text of an unparsable reply in which lastMsgTime is looked for: after the last " tm=\"" that
// has a character after it, up to the next quote (empty without one).
std::u16string TextOfLastTm(const std::u16string& reply)
{
    std::size_t start = kTextStartWithoutTm;
    if (reply.size() > kTmAttributeStart.size()) {
        const std::size_t found = reply.rfind(kTmAttributeStart, reply.size() - kTmAttributeStart.size() - 1);
        if (found != std::u16string::npos)
            start = found + kTmAttributeStart.size();
    }
    if (start >= reply.size())
        return {};
    const std::size_t end = reply.find(kQuote, start);
    return end == std::u16string::npos ? std::u16string() : reply.substr(start, end - start);
}

// Travels to the user-interface thread, which shows it; the poll loop does not wait for the operator.
// It clears the agent's open flag when it dies: after its box has returned, or unshown when dropped.
class InvalidReplyNotice : public Platform::MessageObject
{
public:
    InvalidReplyNotice(std::u16string text, std::shared_ptr<std::atomic<bool>> open)
        : text(std::move(text)), open_(std::move(open))
    {
    }
    ~InvalidReplyNotice() override { *open_ = false; }
    InvalidReplyNotice(const InvalidReplyNotice&) = delete;
    InvalidReplyNotice& operator=(const InvalidReplyNotice&) = delete;

    std::u16string text;

private:
    std::shared_ptr<std::atomic<bool>> open_;
};

Platform::LRESULT ShowNotice(Platform::Message& message)
{
    if (const auto* notice = dynamic_cast<const InvalidReplyNotice*>(message.object.get())) {
        ShowMessageBox(notice->text, kNoticeCaption, Platform::MB_TOPMOST);
        // The box is closed: the next invalid reply may show one again.
        message.object.reset();
    }
    return 0;
}

bool IsPostedType(std::int32_t type)
{
    return type == LM_D_TYPE_FAQ || type == LM_D_TYPE_CANNEDURL || type == LM_D_TYPE_FAVOR || type == LM_D_TYPE_FUF;
}

} // namespace

ReceivingLiveMessageAgent::ReceivingLiveMessageAgent(const ReloginCounter& relogins, StorePollPeriod storePollPeriod,
                                                     ConnectivityCheck isConnected, const DownMessageFactory& factory)
    : Platform::Thread(true), relogins_(relogins), storePollPeriod_(std::move(storePollPeriod)),
      isConnected_(std::move(isConnected)), factory_(factory), request_(Net::HttpRequestFactory::CreateHttpRequest())
{
    if (Platform::IsUiThread())
        noticeWindow_ = Platform::CreateWindowHandle(*Platform::UiQueue(), &ShowNotice);
}

ReceivingLiveMessageAgent::~ReceivingLiveMessageAgent()
{
    Terminate();
    WaitFor();
    Platform::DestroyWindowHandle(noticeWindow_);
    Log().Debug("ReceivingLiveMessageAgent::~ReceivingLiveMessageAgent()", "Destory");
}

void ReceivingLiveMessageAgent::SetRate(float pollsPerSecond)
{
    std::lock_guard lock(rateMutex_);
    rate_ = pollsPerSecond;
}

std::int64_t ReceivingLiveMessageAgent::GetLastMsgTime() const
{
    std::lock_guard lock(lastMsgTimeMutex_);
    return pendingLastMsgTime_.value_or(lastMsgTime_);
}

void ReceivingLiveMessageAgent::SetLastMsgTime(std::int64_t time)
{
    std::lock_guard lock(lastMsgTimeMutex_);
    pendingLastMsgTime_ = time;
}

std::int64_t ReceivingLiveMessageAgent::TakeLastMsgTimeForPoll()
{
    std::lock_guard lock(lastMsgTimeMutex_);
    if (pendingLastMsgTime_) {
        lastMsgTime_ = *pendingLastMsgTime_;
        pendingLastMsgTime_.reset();
    }
    return lastMsgTime_;
}

void ReceivingLiveMessageAgent::StoreLastMsgTime(std::int64_t time)
{
    std::lock_guard lock(lastMsgTimeMutex_);
    lastMsgTime_ = time;
}

void ReceivingLiveMessageAgent::SetTargetWindow(Platform::HWND window)
{
    targetWindow_ = window;
}

void ReceivingLiveMessageAgent::Activate()
{
    constexpr char kModule[] = "ReceivingLiveMessageAgent::Activate()";
    Log().Debug(kModule, "begin");
    // The controller activates after a re-login: a later loss is a new one.
    lossReported_ = false;
    Resume();
    Log().Debug(kModule, "end");
}

void ReceivingLiveMessageAgent::Deactivate()
{
    constexpr char kModule[] = "ReceivingLiveMessageAgent::Deactivate()";
    Log().Debug(kModule, "begin");
    Suspend();
    Log().Debug(kModule, "end");
}

std::uint32_t ReceivingLiveMessageAgent::PauseMs(float pollsPerSecond)
{
    const double pauseMs = 1.0 / static_cast<double>(pollsPerSecond) * kMsPerSecond;
    if (!(pauseMs > 0.0))
        return 0;
    if (pauseMs >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(pauseMs);
}

void ReceivingLiveMessageAgent::Execute()
{
    int unpausedPolls = 0;
    int failedPolls = 0;
    while (!Terminated()) {
        WaitWhilePaused();
        if (Terminated())
            break;
        std::uint32_t pauseMs = 0;
        {
            std::lock_guard lock(rateMutex_);
            pauseMs = PauseMs(rate_);
        }
        if (unpausedPolls < kUnpausedPolls) {
            ++unpausedPolls;
        } else {
            SleepUnlessTerminated(pauseMs);
            // A Deactivate or Terminate during the pause holds back the poll.
            WaitWhilePaused();
            if (Terminated())
                break;
        }
        try {
            PollState state = PollState::Failed;
            std::u16string reply;
            ReceiveLiveMessage(state, reply);
            // Terminate aborts the request: that failure is no lost connection.
            if (Terminated())
                break;
            if (state != PollState::Failed)
                lossReported_ = false;
            if (state == PollState::Reply) {
                failedPolls = 0;
                ParseToSendLiveMessage(reply);
            } else if (state == PollState::Failed) {
                HandleFailedPoll(failedPolls);
            }
        } catch (...) {
            // What a poll or a reply raises has been logged where it arose; the loop goes on.
        }
    }
    Log().Debug(kExecuteModule, "thread terminated");
}

void ReceivingLiveMessageAgent::OnTerminate()
{
    // Later polls fail at once too, so the loop cannot start another wait on the server; a hand-over under
    // way stops waiting for a window that does not answer (the message stays queued for it).
    request_->Abort();
    handOverCancellation_.Cancel();
}

void ReceivingLiveMessageAgent::HandleFailedPoll(int& failedPolls)
{
    ++failedPolls;
    if (failedPolls < kFailedPollsBeforeLost && isConnected_())
        return;
    failedPolls = 0;
    if (relogins_.IsReloginUnderWay() || lossReported_)
        return;
    if (Platform::PostMessage(targetWindow_, WM_CONNECTIONSTATUS, 0, 0,
                              std::make_unique<ConnectionStatus>(ConnectionStatus::kLost)))
        lossReported_ = true;
    else
        Log().Warn(kExecuteModule, "no main window: the lost connection was not reported");
    SleepUnlessTerminated(kPauseAfterLostReportMs);
    Log().Warn(kExecuteModule, "bad connection");
}

void ReceivingLiveMessageAgent::ReceiveLiveMessage(PollState& state, std::u16string& reply)
{
    state = PollState::Failed;
    reply.clear();
    std::string url;
    try {
        url = TFastServerDetector::GetInstance().GetFastUrl() + GetMsg(TakeLastMsgTimeForPoll()).ToUrl();
    } catch (const std::exception&) {
        return;
    }
    Net::ApplyProxyAndSession(*request_);
    bool succeeded = false;
    try {
        succeeded = request_->GetHttpDataByMethod(url, "GET", u"", reply);
    } catch (const std::exception& error) {
        Log().Debug("ReceivingLiveMessageAgent.ReceiveLiveMessage http->get exception", error.what());
    }
    if (!succeeded)
        reply.clear();
    else
        state = reply.empty() ? PollState::Empty : PollState::Reply;
}

void ReceivingLiveMessageAgent::ParseToSendLiveMessage(const std::u16string& reply)
{
    Platform::XmlDocument document;
    try {
        document = Platform::XmlDocument::Parse(reply);
    } catch (const std::exception& error) {
        HandleInvalidReply(reply, error.what());
        return;
    }
    const Platform::XmlNode root = document.DocumentElement();
    if (!root || !root.FirstChild())
        return;
    const bool paced = root.ChildCount() > kUnpacedChildrenMax;
    // Read whole first, so the last message that reaches the window is known: it closes the poll.
    std::vector<ReadChild> children;
    for (Platform::XmlNode child = root.FirstChild(); child; child = child.NextSibling())
        children.push_back(Read(child));
    std::size_t lastToWindow = children.size();
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].message && !dynamic_cast<const GetMsgPeriodMsg*>(children[i].message.get()))
            lastToWindow = i;
    }
    int paceCounter = 0;
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Each hand-over may wait its full time-out on a window that does not answer.
        if (Terminated())
            return;
        ReadChild& child = children[i];
        // Before the type is looked at: a dropped child still moves lastMsgTime.
        if (child.time)
            StoreLastMsgTime(*child.time);
        if (child.failed) {
            Log().Warn(kParseModule, "Parse a node of the down xml document with an exception,just ignore it");
            continue; // a skipped child does not count for the pauses
        }
        if (child.message) {
            child.message->pollGoesOn = i < lastToWindow;
            HandOver(std::move(child.message));
        }
        if (paced) {
            paceCounter = (paceCounter + 1) % kPaceCycleChildren;
            if (paceCounter == kPaceCycleChildren - 1)
                SleepUnlessTerminated(kPacePauseMs);
        }
    }
}

ReceivingLiveMessageAgent::ReadChild ReceivingLiveMessageAgent::Read(const Platform::XmlNode& child) const
{
    ReadChild read;
    try {
        read.time = ReadInt64(child, "tm");
        if (child.Xml().empty())
            return read;
        read.message = factory_.Create(ReadInt32(child, "tp"));
        if (read.message)
            read.message->ParseHeader(child);
    } catch (const std::exception&) {
        read.message.reset();
        read.failed = true;
    }
    return read;
}

void ReceivingLiveMessageAgent::HandOver(std::unique_ptr<LMDownMessage> message)
{
    const Platform::HWND target = targetWindow_;
    const std::int32_t type = message->type;
    bool delivered = false;
    try {
        if (target == 0) {
            // Nothing reaches a main window that does not exist yet, not even the poll period.
        } else if (IsPostedType(type)) {
            delivered = Platform::PostMessage(target, WM_LMDOWNMESSAGE, 0, 0, std::move(message));
        } else if (const auto* period = dynamic_cast<const GetMsgPeriodMsg*>(message.get())) {
            ApplyPollPeriod(*period);
            delivered = true;
        } else {
            // A send that timed out stays queued for the window; only a window gone loses it.
            delivered = Platform::SendMessageTimeout(target, WM_LMDOWNMESSAGE, 0, 0, std::move(message),
                                                     kDownMessageSendTimeoutMs, nullptr, &handOverCancellation_) ||
                        Platform::IsWindow(target);
        }
    } catch (const std::exception& error) {
        Log().Debug(kHandOverModule, error.what());
        return;
    }
    if (!delivered)
        Log().Warn(kParseModule, "no main window: dropped the down-message of type " + std::to_string(type));
}

void ReceivingLiveMessageAgent::ApplyPollPeriod(const GetMsgPeriodMsg& message)
{
    const float period = message.period > 0.0F ? message.period : kDefaultPollPeriodSeconds;
    if (storePollPeriod_)
        storePollPeriod_(period);
    SetRate(1.0F / period);
}

void ReceivingLiveMessageAgent::HandleInvalidReply(const std::u16string& reply, const std::string& error)
{
    const std::string taken = Platform::Utf16ToUtf8(TextOfLastTm(reply));
    {
        // Without a readable time stamp the last one stays: anything else would make the server send
        // the whole session again, or skip messages.
        std::lock_guard lock(lastMsgTimeMutex_);
        lastMsgTime_ = Platform::StrToInt64Def(taken, lastMsgTime_);
    }
    Log().Warn(kExecuteModule, "Parse an invalid xml document with an exception,parse the lastmsgtime manully");
    Log().Warn(kExecuteModule, "find lastmsgtime from the invalid xml document: " + taken);
    Log().Warn(kExecuteModule, "catch a exception that to be considered as invalid xml");
    if (noticeOpen_->exchange(true))
        Log().Warn(kExecuteModule, "a notice of an invalid reply is still open, not shown: " + error);
    else if (!Platform::PostMessage(noticeWindow_, kNoticeMessage, 0, 0,
                                    std::make_unique<InvalidReplyNotice>(Platform::Utf8ToUtf16(error), noticeOpen_)))
        Log().Warn(kExecuteModule, "no user-interface thread: the notice was not shown");
    Log().Warn("E.MESSAGE", Platform::Utf16ToUtf8(reply));
}

} // namespace Kelmaride::Quorlex
