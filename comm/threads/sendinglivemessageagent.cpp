/*
 * Runs a worker that takes up-commands from its thread's message queue one at a time and sends
 * them to the chat server. Many go out here as a single GET or POST, and the number in the reply
 * becomes the result answered to the target window, with 0 for a failed request. Others are handed
 * on to a retry thread or to the file push starter. Ownership decides who answers: a command
 * pointer still set after handling is answered by the loop, an emptied one is not. Once
 * terminated, the worker answers what is still queued without sending it.
 */
#include "comm/threads/sendinglivemessageagent.h"

#include <exception>
#include <utility>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/logmask.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "comm/up/pushfile.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kExecuteModule[] = "SendingLiveMessageAgent::Execute";
constexpr char kExceptionModule[] = "SendingLiveMessageAgent.Execute";
constexpr char kGetModule[] = "SendingLiveMessageAgent.InternalGet 3";
constexpr char kPostModule[] = "SendingLiveMessageAgent.InternalPost";
constexpr char kPostFailedModule[] = "POST failed content still try:";
constexpr char kFormField[] = "msgContent";
// These three index retryThreads_, so the array given to SetRetryThreads must hold the chat,
// uploads and visitors threads in just this order.
constexpr std::size_t kRetryThreadChat = 0;     // 304, 306
constexpr std::size_t kRetryThreadUploads = 1;  // 346, 347, 406, 407
constexpr std::size_t kRetryThreadVisitors = 2; // 308, 311, 312

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

template <class Command> std::string UrlOf(LMUpMessage& command)
{
    return CommandAs<Command>(command).ToUrl();
}

// An exception from the request counts as a failed request.
template <class Request> bool Attempt(const Request& request)
{
    try {
        return request();
    } catch (const std::exception&) {
        return false;
    }
}

std::int32_t SucceededIfNonZero(std::int64_t number)
{
    // Tests all 64 bits. Cutting the number to 32 bits first would turn 4294967296 into 0 and
    // report a success as a failure.
    return number != 0 ? 1 : 0;
}

} // namespace

// The thread is created suspended, so request_ is in place before Activate first lets Execute run.
SendingLiveMessageAgent::SendingLiveMessageAgent() : Platform::Thread(true)
{
    Log().Debug("SendingLiveMessageAgent()", "begin");
    request_ = Net::HttpRequestFactory::CreateHttpRequest();
    Log().Debug("SendingLiveMessageAgent()", "end");
}

SendingLiveMessageAgent::~SendingLiveMessageAgent()
{
    Log().Debug("~SendingLiveMessageAgent()", "Destory");
    // Stopping and joining must happen here and not in the base class: Execute and OnTerminate use
    // members of this class, which are gone by the time a base destructor runs. After the join no
    // other thread reads the queue, so it can be emptied from here.
    Terminate();
    WaitFor();
    // A thread that never started leaves its whole queue here.
    AnswerAllQueued(targetWindow_, Queue(), kExecuteModule);
    Log().Debug("~SendingLiveMessageAgent()", "end");
}

void SendingLiveMessageAgent::SetTargetWindow(Platform::HWND window)
{
    targetWindow_ = window;
}

void SendingLiveMessageAgent::SetRetryThreads(const std::array<Platform::ThreadId, kRetryThreads>& threads)
{
    for (std::size_t i = 0; i < kRetryThreads; ++i)
        retryThreads_[i] = threads[i];
}

void SendingLiveMessageAgent::SetFilePushStarter(FilePushStarter starter)
{
    // The worker copies the starter under the same lock, so a new one takes effect with the next
    // file push and never changes under a copy in progress.
    std::lock_guard lock(filePushMutex_);
    startFilePush_ = std::move(starter);
}

void SendingLiveMessageAgent::Activate()
{
    constexpr char kModule[] = "SendingLiveMessageAgent::Activate()";
    Log().Debug(kModule, "begin");
    Resume();
    Log().Debug(kModule, "end");
}

void SendingLiveMessageAgent::Deactivate()
{
    constexpr char kModule[] = "SendingLiveMessageAgent::Deactivate";
    Log().Debug(kModule, "begin");
    // The loop heeds this only at WaitWhilePaused, after it has taken a message and before it
    // executes it. A command already being sent is finished; the next one is held.
    Suspend();
    Log().Debug(kModule, "end");
}

void SendingLiveMessageAgent::OnTerminate()
{
    // Two waits have to be broken: the abort ends one on the server, the WM_QUIT below ends one on
    // the queue. With only one of them the join in the destructor could hang on the other.
    request_->Abort();
    // Wakes a wait for the next message; whatever is queued before it is answered, not executed.
    Queue().Post(Platform::Message{0, Platform::WM_QUIT, 0, 0, {}, {}});
}

void SendingLiveMessageAgent::Execute()
{
    Platform::Message message;
    for (;;) {
        // False stands for WM_QUIT, which ends the loop; what is queued behind it is dealt with
        // after the loop.
        const bool got = Queue().GetMessage(message);
        Log().Debug(kExecuteModule, "Just GetMessage");
        if (!got)
            break;
        WaitWhilePaused();
        // The message has already left the queue, so AnswerAllQueued below would not find it. It
        // must be answered here or its sender would get no answer.
        if (Terminated()) {
            AnswerUnexecuted(targetWindow_, message, kExecuteModule);
            break;
        }
        if (message.message != WM_LMUPMESSAGE)
            continue;
        std::unique_ptr<LMUpMessage> command = TakeUpMessage(message);
        if (!command)
            continue;
        std::int32_t result = 0;
        try {
            // Passed by reference so that a handler can take the command away; whether it did is
            // read from the pointer afterwards.
            result = HandleUpMessage(command);
        } catch (const std::exception& error) {
            Log().Debug(kExecuteModule, error.what());
            Log().Debug(kExceptionModule, "Sending the up cmd with an exception");
            result = 0;
        }
        // Forward, a started file push and the default case leave the pointer empty, and then the
        // result is ignored. A command whose handler threw before giving it away is still here and
        // is answered with 0.
        if (command)
            AnswerUpCommand(targetWindow_, std::move(command), result, kExecuteModule);
    }
    // Commands behind WM_QUIT, or all of them once terminated.
    AnswerAllQueued(targetWindow_, Queue(), kExecuteModule);
}

// Returns the number to answer with, which counts only while the command is still set on return.
// The type named in each case must be the one that belongs to that command number, as the URL is
// built from it.
std::int32_t SendingLiveMessageAgent::HandleUpMessage(std::unique_ptr<LMUpMessage>& command)
{
    // Not to be used once Forward, StartFilePush or reset has run: the object may by then belong
    // to another thread or be destroyed.
    LMUpMessage& c = *command;
    switch (c.command) {
    case LM_U_CMD_LOGOUT:
        return Get(UrlOf<Logout>(c));
    case LM_U_CMD_SENDMSG:
        Forward(command, kRetryThreadChat, "OnCmdSendMsg");
        return 0;
    case LM_U_CMD_SENDMSGTOOPERATOR: {
        auto& message = CommandAs<SendMsgToOperator>(c);
        const std::int64_t number = InternalPost(TFastServerDetector::GetInstance().GetFastUrl() + message.ToUrl(),
                                                 FormFieldsOf(message).value());
        // The full number travels back as text inside the command, because the result only tells
        // success from failure. A reply of 5000000000, too large for 32 bits, gives the answer
        // "5000000000" and the result 1.
        message.answer = std::to_string(number);
        return SucceededIfNonZero(number);
    }
    case LM_U_CMD_PUSH:
        Forward(command, kRetryThreadChat, "OnCmdPush");
        return 0;
    case LM_U_CMD_TYPING:
        return Get(UrlOf<Typing>(c));
    case LM_U_CMD_PICKVISITOR:
        Forward(command, kRetryThreadVisitors, "OnCmdPickVisitor");
        return 0;
    case LM_U_CMD_CLOSEVISITORCHAT:
        return Get(UrlOf<CloseVisitorChat>(c));
    case LM_U_CMD_SETVIEWINSTANTTYPING: {
        const std::string url = UrlOf<SetViewInstantTyping>(c);
        // With the setting on, the request waits first, and every command behind it in the queue
        // waits too. If termination cuts the wait short, nothing is sent and the loop answers 0.
        if (AppConfig::GetEvalueConfig().GetIsViewInstantTyping() && !SleepUnlessTerminated(kInstantTypingDelayMs))
            return 0;
        return Get(url);
    }
    case LM_U_CMD_TRANSFERCHAT:
        Forward(command, kRetryThreadVisitors, "OnCmdTransferChat");
        return 0;
    case LM_U_CMD_ACCEPTTRANSFER:
        Forward(command, kRetryThreadVisitors, "OnCmdAcceptTransfer");
        return 0;
    case LM_U_CMD_INVITEDCHAT:
        return Get(UrlOf<InvitedChat>(c));
    case LM_U_CMD_INITIATEDCHAT:
        return Get(UrlOf<InitiatedChat>(c));
    case LM_U_CMD_SETSTATUS:
        return Get(UrlOf<SetStatus>(c));
    case LM_U_CMD_GETFAQ:
        Log().Debug("OnCmdGetFAQ", "before PostThreadMessage");
        return Get(UrlOf<GetFAQ>(c));
    case LM_U_CMD_CHANGEPASSWORD:
        return Get(UrlOf<ChangePassword>(c));
    case LM_U_CMD_GETVISITORINFO:
        return Get(UrlOf<GetVisitorInfo>(c));
    case LM_U_CMD_GETRANDOMID: {
        auto& request = CommandAs<GetRandomID>(c);
        // The reply is the next one-time ID: all 64 bits are kept.
        const std::int64_t number = InternalGet(TFastServerDetector::GetInstance().GetFastUrl() + request.ToUrl());
        // Set after a failure as well: randomID is then "0", and the result 0 marks it as no
        // usable ID.
        request.randomID = std::to_string(number);
        return SucceededIfNonZero(number);
    }
    case LM_U_CMD_CONNECTIVITYTEST:
        return Get(UrlOf<ConnectivityTest>(c));
    case LM_U_CMD_PUSHFILE:
        StartFilePush(command);
        // Reaches the sender only when no starter is set; otherwise the command is gone and
        // OnPushFileDone answers.
        return 0;
    case LM_U_CMD_VISITORINFOURL:
        return Get(UrlOf<VisitorInfoUrl>(c));
    case LM_U_CMD_DELFREUFILE:
    case LM_U_CMD_SENDFREUFILE:
        Forward(command, kRetryThreadUploads, nullptr);
        return 0;
    case LM_U_CMD_GETCANNEDURL:
        Log().Debug("OnCmdGetUrl", "before PostThreadMessage");
        return Get(UrlOf<GetCannedUrl>(c));
    case LM_U_CMD_SENDQUESTIONARY:
        return Get(UrlOf<SendQuestionary>(c));
    case LM_U_CMD_SENDCOLLECTINFOTABLE:
        return Get(UrlOf<SendCollectInfoTable>(c));
    case LM_U_CMD_MONITOROPERATOR:
        return Get(UrlOf<MonitorOperator>(c));
    case LM_U_CMD_CLOSEOPERATOR:
        return Get(UrlOf<CloseOperator>(c));
    case LM_U_CMD_UPLOADFAQ:
        Forward(command, kRetryThreadUploads, "OnCmdUploadFAQ");
        return 0;
    case LM_U_CMD_UPLOADCANNEDURL:
        Forward(command, kRetryThreadUploads, "OnCmdUploadCannedUrl");
        return 0;
    case LM_U_CMD_UPLOADFAVOR:
        return Post(c, UrlOf<UploadFavor>(c));
    default:
        // Logins, polls and numbers nobody sends here: nothing is sent and nothing answered.
        command.reset();
        return 0;
    }
}

std::int32_t SendingLiveMessageAgent::Get(const std::string& commandUrl)
{
    // The server's base URL is asked for with each request and not kept, and the 64-bit reply
    // number is narrowed to the 32-bit result.
    return Net::ReplyNumberToInt32(InternalGet(TFastServerDetector::GetInstance().GetFastUrl() + commandUrl));
}

std::int32_t SendingLiveMessageAgent::Post(const LMUpMessage& command, const std::string& commandUrl)
{
    return Net::ReplyNumberToInt32(
        InternalPost(TFastServerDetector::GetInstance().GetFastUrl() + commandUrl, FormFieldsOf(command).value()));
}

// The request under way reads the session ID once, for the request and its log line alike.
std::string SendingLiveMessageAgent::PrepareRequest()
{
    // One request object serves all commands, so proxy and session ID are set again before each
    // use instead of once at construction.
    Net::ApplyEffectiveProxy(*request_);
    const std::string sessionId = Net::CurrentSessionID();
    request_->SetJSessionID(sessionId);
    return sessionId;
}

// Returns the reply read as a number: "12" gives 12, text that is no number gives 0. A failed
// request gives 0 too, so callers cannot tell it from a reply of "0".
std::int64_t SendingLiveMessageAgent::InternalGet(const std::string& url)
{
    const std::string requestUrl = Net::WithTickStamp(url);
    const std::string sessionId = PrepareRequest();
    std::string reply;
    if (!Attempt([&] { return request_->Get(requestUrl, reply); })) {
        Log().Debug(kGetModule, "JSessionID=" + sessionId + " url=" + Net::MaskPasswords(requestUrl) + " time out");
        return 0;
    }
    return Platform::StrToInt64Def(reply, 0);
}

std::int64_t SendingLiveMessageAgent::InternalPost(const std::string& url, const Net::HttpRequest::FormFields& fields)
{
    const std::string requestUrl = Net::WithTickStamp(url);
    const std::string sessionId = PrepareRequest();
    std::string reply;
    if (!Attempt([&] { return request_->InternalPost(requestUrl, fields, reply); })) {
        // Logs just the key of the first field, not what it holds; the check keeps begin() of an
        // empty list from being dereferenced.
        Log().Debug(kPostFailedModule, fields.empty() ? std::string() : fields.begin()->first);
        return 0;
    }
    Log().Debug(kPostModule, "JSessionID=" + sessionId + " ret=" + reply + " url=" + Net::MaskPasswords(requestUrl));
    return Platform::StrToInt64Def(reply, 0);
}

// Moves the command out of the caller's pointer, which keeps the loop from answering it a second
// time. The envelope takes along the target window as it is now. A null module means no log line.
void SendingLiveMessageAgent::Forward(std::unique_ptr<LMUpMessage>& command, std::size_t retryThread,
                                      const char* module)
{
    if (module)
        Log().Debug(module, "before PostThreadMessage");
    // Should the retry thread be gone, the envelope answers the command as it is freed.
    Platform::PostThreadMessage(retryThreads_[retryThread], WM_LMUPMESSAGE, 0, 0,
                                std::make_unique<ForwardedUpMessage>(std::move(command), targetWindow_));
}

void SendingLiveMessageAgent::StartFilePush(std::unique_ptr<LMUpMessage>& command)
{
    // The result is not used. Should the call throw, the command is still the caller's, and the
    // loop answers it with 0.
    CommandAs<PushFile>(*command);
    FilePushStarter start;
    {
        std::lock_guard lock(filePushMutex_);
        // Copied under the lock but called after it is released, so a slow starter does not block
        // SetFilePushStarter, and one that calls it does not deadlock.
        start = startFilePush_;
    }
    if (!start)
        return; // answered with 0 by the loop
    // The release empties the caller's pointer, so from here on the loop stays silent and the
    // answer is left to OnPushFileDone.
    std::unique_ptr<PushFile> push(static_cast<PushFile*>(command.release()));
    start(std::move(push));
}

void SendingLiveMessageAgent::OnPushFileDone(std::unique_ptr<PushFile> command, bool ok)
{
    if (!command)
        return;
    // Let go before the answer is sent, so the window never receives a command that still holds
    // the file.
    command->file.reset();
    AnswerUpCommand(targetWindow_, std::move(command), ok ? 1 : 0, kExecuteModule);
}

} // namespace Kelmaride::Quorlex
