#pragma once

#include <memory>
#include <mutex>

#include "platform/messages.h"
#include "platform/thread.h"

namespace Kelmaride::Quorlex {

class LMUpMessage2;

// The worker that executes the customer-record commands one at a time, in posting order: each command
// sends itself on this thread, then reads its reply on the user-interface thread while this thread waits,
// and is deleted. Created running; WM_QUIT does not end it, only Terminate does.
class TCRMCommandSender : public Platform::Thread
{
public:
    TCRMCommandSender();
    // Stops and joins at once: the request in flight is aborted, and neither that command's completion
    // nor any queued command runs; every command left is deleted.
    ~TCRMCommandSender() override;

    // Any thread; the command belongs to this thread from the call on. False when the thread takes no
    // more commands: the command is then deleted. Logged by the result, as an error only when refused.
    bool PostCommand(std::unique_ptr<LMUpMessage2> command);
    // Terminate and join; no completion starts once this has begun. On the user-interface thread.
    void Shutdown();

protected:
    void Execute() override;
    void OnTerminate() override;

private:
    class CurrentCommand;

    void ExecuteCommand(LMUpMessage2& command);

    const Platform::UINT messageNumber_;
    std::mutex currentMutex_;
    LMUpMessage2* current_ = nullptr; // the command being sent, for OnTerminate to abort
};

} // namespace Kelmaride::Quorlex
