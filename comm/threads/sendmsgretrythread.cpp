/*
 * Runs a worker loop that takes up-commands from the thread's queue, sends each over HTTP and
 * posts the outcome to the target window. Execute keeps ownership of the command while
 * HandleUpMessage works on it by reference, so a command whose sending throws can still be
 * answered. HandleUpMessage picks the verb and the time-outs by command number, and UrlOf builds
 * the address at the moment of sending. Termination comes from another thread: it aborts the
 * requests and wakes the queue, after which the commands left over are answered with 0 instead of
 * being sent.
 */
#include "comm/threads/sendmsgretrythread.h"

#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand.h"
#include "platform/clock.h"
#include "platform/exception.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kExecuteModule[] = "SendMsgRetryThread::Execute()";

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

// Reads the current server anew on each call, so a command queued before a re-login moved the
// client to another server is still sent to the new one. The command's fields must be final before
// the call. A number outside the list throws, which Execute turns into result 0.
std::string UrlOf(LMUpMessage& command)
{
    std::string url;
    switch (command.command) {
    case LM_U_CMD_SENDMSG:
        url = CommandAs<SendMsg>(command).ToUrl();
        break;
    case LM_U_CMD_PUSH:
        url = CommandAs<Push>(command).ToUrl();
        break;
    case LM_U_CMD_PICKVISITOR:
        url = CommandAs<PickVisitor>(command).ToUrl();
        break;
    case LM_U_CMD_TRANSFERCHAT:
        url = CommandAs<TransferChat>(command).ToUrl();
        break;
    case LM_U_CMD_ACCEPTTRANSFER:
        url = CommandAs<AcceptTransfer>(command).ToUrl();
        break;
    case LM_U_CMD_DELFREUFILE:
        url = CommandAs<DelFreUFile>(command).ToUrl();
        break;
    case LM_U_CMD_SENDFREUFILE:
        url = CommandAs<SendFreUFile>(command).ToUrl();
        break;
    case LM_U_CMD_UPLOADFAQ:
        url = CommandAs<UploadFAQ>(command).ToUrl();
        break;
    case LM_U_CMD_UPLOADCANNEDURL:
        url = CommandAs<UploadCannedUrl>(command).ToUrl();
        break;
    default:
        throw Platform::Exception("up-command " + std::to_string(command.command) + " is not sent with retries");
    }
    return TFastServerDetector::GetInstance().GetFastUrl() + url;
}

} // namespace

SendMsgRetryThread::SendMsgRetryThread(bool createSuspended)
    : Platform::Thread(createSuspended), request_(Net::HttpRequestFactory::CreateHttpRequest())
{
    // Started only in the body, when the request, the abort slot and the window field already
    // exist for Execute to use.
    if (!createSuspended)
        Start();
}

SendMsgRetryThread::~SendMsgRetryThread()
{
    // Stopping and joining has to happen here, not in the base destructor: by then the override of
    // OnTerminate would no longer be reached and the members Execute uses would be gone.
    Terminate();
    WaitFor();
    // A thread that never started leaves its whole queue here.
    AnswerAllQueued(targetWindow_, Queue(), kExecuteModule);
    Log().Debug("SendMsgRetryThread::~SendMsgRetryThread()", "Destory");
}

void SendMsgRetryThread::SetTargetWindow(Platform::HWND window)
{
    targetWindow_ = window;
}

// Runs on the thread that terminates this one, possibly while Execute is inside a request. Both
// requests are aborted because either may be the one in flight.
void SendMsgRetryThread::OnTerminate()
{
    request_->Abort();
    idRequestSlot_.Abort();
    // Wakes a wait for the next message; whatever is queued before it is answered, not executed.
    Queue().Post(Platform::Message{0, Platform::WM_QUIT, 0, 0, {}, {}});
}

void SendMsgRetryThread::Execute()
{
    Platform::Message message;
    for (;;) {
        Log().Debug(kExecuteModule, "before GetMessage");
        const bool got = Queue().GetMessage(message);
        Log().Debug(kExecuteModule, "end GetMessage");
        if (!got)
            break;
        // Termination may come while commands are still queued ahead of WM_QUIT. The one just
        // taken is answered with 0 here, the rest by the drain after the loop.
        if (Terminated()) {
            AnswerUnexecuted(targetWindow_, message, kExecuteModule);
            break;
        }
        if (message.message != WM_LMUPMESSAGE)
            continue;
        std::unique_ptr<LMUpMessage> command = TakeUpMessage(message);
        if (!command)
            continue;
        std::optional<std::int32_t> result = 0;
        try {
            result = HandleUpMessage(*command);
        } catch (const std::exception& error) {
            Log().Debug("SendMsgRetryThread::Execute ERROR", error.what());
            Log().Debug("SendMsgRetryThread.Execute ERROR", "Sending the up cmd with an exception");
            // The command is still owned here, so the failure is reported like any other.
            result = 0;
        }
        // An empty result differs from 0: 0 is posted as a failure, while an empty one lets the
        // command be freed at the end of this round without a response.
        if (result)
            AnswerUpCommand(targetWindow_, std::move(command), *result, kExecuteModule);
    }
    // Commands behind WM_QUIT, or all of them once terminated.
    AnswerAllQueued(targetWindow_, Queue(), kExecuteModule);
}

std::optional<std::int32_t> SendMsgRetryThread::HandleUpMessage(LMUpMessage& command)
{
    const auto post = [&](const AttemptTimes& times) {
        return request_->Post_MSG64(UrlOf(command), FormFieldsOf(command).value(), times.readTimeoutMs,
                                    times.timeoutIncrementMs, times.watchdogIntervalMs);
    };
    switch (command.command) {
    case LM_U_CMD_SENDMSG: {
        // The reply is the next one-time ID: all 64 bits are kept.
        const std::int64_t number = post(kShortAttempts);
        CommandAs<SendMsg>(command).answer = std::to_string(number);
        // Tested on the full 64 bits, since narrowing first could turn a good ID into 0: a reply
        // of 4294967296 has 32 zero low bits, yet gives result 1 and that number as text in the
        // answer.
        return number != 0 ? 1 : 0;
    }
    case LM_U_CMD_PUSH: {
        const std::int64_t number = post(kShortAttempts);
        CommandAs<Push>(command).answer = std::to_string(number);
        return number != 0 ? 1 : 0;
    }
    case LM_U_CMD_PICKVISITOR:
        return request_->Get_MSG(UrlOf(command), kShortAttempts.readTimeoutMs, kShortAttempts.timeoutIncrementMs,
                                 kShortAttempts.watchdogIntervalMs);
    case LM_U_CMD_TRANSFERCHAT:
    case LM_U_CMD_DELFREUFILE:
    case LM_U_CMD_UPLOADFAQ:
    case LM_U_CMD_UPLOADCANNEDURL:
        return Net::ReplyNumberToInt32(post(kLongAttempts));
    case LM_U_CMD_ACCEPTTRANSFER:
        return Net::ReplyNumberToInt32(post(kShortAttempts));
    case LM_U_CMD_SENDFREUFILE:
        return SendFreUFileWithOwnId(CommandAs<SendFreUFile>(command));
    default:
        // Not one of the nine: nothing is sent and nothing answered.
        return std::nullopt;
    }
}

// Works in two steps on one local request: fetch a new one-time ID, then send the command with it.
// Failing to get the ID does not cancel the command.
std::int32_t SendMsgRetryThread::SendFreUFileWithOwnId(SendFreUFile& command)
{
    const std::unique_ptr<Net::HttpRequest> idRequest = Net::HttpRequestFactory::CreateHttpRequest();
    Net::ApplyProxyAndSession(*idRequest);
    // Terminate may have come before the request was reachable: the slot aborts it at once then.
    const Net::RequestAbortSlot::Hold reachable(idRequestSlot_, *idRequest);

    const std::string base = TFastServerDetector::GetInstance().GetFastUrl();
    std::string reply;
    bool succeeded = false;
    try {
        succeeded = idRequest->Get(Net::WithTickStamp(base + GetRandomID().ToUrl()), reply);
    } catch (const std::exception&) {
        succeeded = false;
    }
    // Without a new ID the command keeps the rid it was made with, and the held ID stays.
    const std::int64_t id = succeeded ? Platform::StrToInt64Def(reply, 0) : 0;
    if (id != 0) {
        // The server's new ID has made the held one stale.
        Net::ClearHeldOneTimeID();
        // Must precede UrlOf below, which builds the URL from the command as it then stands.
        command.rid = std::to_string(id);
    }
    return idRequest->Get_MSG(UrlOf(command), kShortAttempts.readTimeoutMs, kShortAttempts.timeoutIncrementMs,
                              kShortAttempts.watchdogIntervalMs);
}

} // namespace Kelmaride::Quorlex
