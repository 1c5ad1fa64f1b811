#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/up/lmupcommand.h"
#include "platform/messages.h"

// The numbers of the messages between the client's threads and the records that travel in them.
// A record is a MessageObject: it belongs to the message, so an undeliverable one is freed with it.
namespace Kelmaride::Quorlex {

// Window messages to the main window, posted or sent from worker threads.
inline constexpr Platform::UINT WM_LMDOWNMESSAGE = Platform::WM_USER + 100;    // a down-message
inline constexpr Platform::UINT WM_LMUPRESPONSE = Platform::WM_USER + 102;     // an LMUpResponse
inline constexpr Platform::UINT WM_CONNECTIONSTATUS = Platform::WM_USER + 103; // a ConnectionStatus
// A thread message to the sending thread and the retry threads: an up-command.
inline constexpr Platform::UINT WM_LMUPMESSAGE = Platform::WM_USER + 101;
// To the window of a dialog that waits for a worker: an AsyDelegate.
inline constexpr Platform::UINT WM_ASYDELEGATE = Platform::WM_USER + 900;
// To the main window from a balloon; wParam points to the clicked item, which the balloon keeps.
inline constexpr Platform::UINT WM_BALLOONCLICK = Platform::WM_USER + 1001;
// A thread message to the customer-record command thread only, so sharing the number of
// WM_LMDOWNMESSAGE is harmless.
inline constexpr Platform::UINT WM_CRMCOMMAND = Platform::WM_USER + 100;

// The result of one executed up-command.
class LMUpResponse : public Platform::MessageObject
{
public:
    LMUpResponse(std::unique_ptr<LMUpMessage> message, std::int32_t result)
        : message(std::move(message)), result(result)
    {
    }
    ~LMUpResponse() override;

    std::unique_ptr<LMUpMessage> message;
    // 0 always means failure; otherwise what the executing thread makes of the reply.
    std::int32_t result = 0;
};

// An up-command that one worker forwards to another. Should it never be handled (the receiving thread
// has ended, or the post failed), it answers its command with result 0 as it dies: no command handed to
// a thread goes unanswered.
class ForwardedUpMessage : public Platform::MessageObject
{
public:
    ForwardedUpMessage(std::unique_ptr<LMUpMessage> message, Platform::HWND responseWindow)
        : message_(std::move(message)), responseWindow_(responseWindow)
    {
    }
    ~ForwardedUpMessage() override;
    ForwardedUpMessage(const ForwardedUpMessage&) = delete;
    ForwardedUpMessage& operator=(const ForwardedUpMessage&) = delete;

    // The receiver takes the command, and with it the duty to answer it.
    std::unique_ptr<LMUpMessage> Take() { return std::move(message_); }

private:
    std::unique_ptr<LMUpMessage> message_;
    Platform::HWND responseWindow_ = 0;
};

// Posts the command's response to the window; false, with both freed, when the window is gone.
bool PostUpResponse(Platform::HWND window, std::unique_ptr<LMUpMessage> message, std::int32_t result);

// As PostUpResponse; a response that no window takes is logged as a warning under `module`.
void AnswerUpCommand(Platform::HWND window, std::unique_ptr<LMUpMessage> command, std::int32_t result,
                     const char* module);
// A worker's answer to a message it takes off its queue but will not execute: an up-command is answered
// with result 0, anything else is left alone.
void AnswerUnexecuted(Platform::HWND window, Platform::Message& message, const char* module);
// Empties the queue, answering every up-command in it with result 0.
void AnswerAllQueued(Platform::HWND window, Platform::MessageQueue& queue, const char* module);

// The command of a message, posted bare or forwarded; null for any other payload, which stays where it is.
std::unique_ptr<LMUpMessage> TakeUpMessage(Platform::Message& message);

// A change of the connection to the server.
class ConnectionStatus : public Platform::MessageObject
{
public:
    static constexpr std::int32_t kLost = 0;

    explicit ConnectionStatus(std::int32_t state) : state(state) {}
    ~ConnectionStatus() override;

    std::int32_t state = kLost;
};

// A call that a worker asks a window to make on the user-interface thread.
class AsyDelegate : public Platform::MessageObject
{
public:
    AsyDelegate(std::string name, std::uintptr_t value, std::unique_ptr<Platform::MessageObject> args)
        : name(std::move(name)), value(value), args(std::move(args))
    {
    }
    ~AsyDelegate() override;

    // The handler of the window: "OnLoginDoneImpl" or "OnProxyTestDoneImpl".
    std::string name;
    // The worker object that raised the event, as an integer; never dereferenced by a handler.
    std::uintptr_t value = 0;
    // The event's arguments; the handler finds their class by dynamic_cast.
    std::unique_ptr<Platform::MessageObject> args;
};

} // namespace Kelmaride::Quorlex
