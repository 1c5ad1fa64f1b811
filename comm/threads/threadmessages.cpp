/*
 * Moves up-commands out of thread messages and posts their responses to a window. Ownership
 * travels with the message object: TakeUpMessage hands it to the worker, and AnswerUpCommand
 * passes it on inside the response.
 */
#include "comm/threads/threadmessages.h"

#include "app/quorlexbuilder.h"

namespace Kelmaride::Quorlex {

// Out of line, so each record's vtable lives in one unit.
LMUpResponse::~LMUpResponse() = default;
ConnectionStatus::~ConnectionStatus() = default;
AsyDelegate::~AsyDelegate() = default;

// A forwarded command that nobody took, for instance because its message was discarded, is still
// answered, with result 0. Once taken, nothing is left here to answer twice.
ForwardedUpMessage::~ForwardedUpMessage()
{
    if (message_)
        PostUpResponse(responseWindow_, std::move(message_), 0);
}

bool PostUpResponse(Platform::HWND window, std::unique_ptr<LMUpMessage> message, std::int32_t result)
{
    return Platform::PostMessage(window, WM_LMUPRESPONSE, 0, 0,
                                 std::make_unique<LMUpResponse>(std::move(message), result));
}

void AnswerUpCommand(Platform::HWND window, std::unique_ptr<LMUpMessage> command, std::int32_t result,
                     const char* module)
{
    if (!PostUpResponse(window, std::move(command), result))
        QuorlexBuilder::GetInstance().GetLoger().Warn(module, "no main window: a response was dropped");
}

void AnswerUnexecuted(Platform::HWND window, Platform::Message& message, const char* module)
{
    if (message.message != WM_LMUPMESSAGE)
        return;
    if (std::unique_ptr<LMUpMessage> command = TakeUpMessage(message))
        AnswerUpCommand(window, std::move(command), 0, module);
}

void AnswerAllQueued(Platform::HWND window, Platform::MessageQueue& queue, const char* module)
{
    // Ends when the queue has no more messages; those that are not up-commands are dropped.
    for (Platform::Message message; queue.PeekMessage(message);)
        AnswerUnexecuted(window, message, module);
}

std::unique_ptr<LMUpMessage> TakeUpMessage(Platform::Message& message)
{
    if (auto* forwarded = dynamic_cast<ForwardedUpMessage*>(message.object.get()))
        return forwarded->Take();
    // Ownership is released only after the type check, so a different record stays with its
    // message.
    if (dynamic_cast<LMUpMessage*>(message.object.get()))
        return std::unique_ptr<LMUpMessage>(static_cast<LMUpMessage*>(message.object.release()));
    return nullptr;
}

} // namespace Kelmaride::Quorlex
