/*
 * Runs a message loop on its own thread that takes over posted commands, sends each one and has
 * its completion run before fetching the next. PostCommand feeds the queue, Execute loops over it
 * and ExecuteCommand handles a single command. The sending thread and OnTerminate share current_
 * under currentMutex_, which is how a send under way can be aborted from outside.
 */
#include "comm/threads/crmcommandsender.h"

#include <exception>
#include <string>
#include <utility>

#include "app/quorlexbuilder.h"
#include "comm/threads/threadmessages.h"
#include "comm/up/lmupcommand2.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr char kExecuteModule[] = "TCRMCommandSender.Execute";
// A post the thread did not take.
constexpr char kRefusedPostModule[] = "TCRMCommandSender.Execute  error";
constexpr char kErrorModule[] = "CRMThread.Execute";

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace

// Publishes the command in current_ for the length of a scope. The destructor also runs when Send
// throws, so current_ never points to a command that has been deleted.
class TCRMCommandSender::CurrentCommand
{
public:
    CurrentCommand(TCRMCommandSender& sender, LMUpMessage2& command) : sender_(sender)
    {
        std::lock_guard lock(sender_.currentMutex_);
        sender_.current_ = &command;
    }
    ~CurrentCommand()
    {
        // Waits for an Abort in progress in OnTerminate, which holds the same mutex, before the
        // command may go.
        std::lock_guard lock(sender_.currentMutex_);
        sender_.current_ = nullptr;
    }
    CurrentCommand(const CurrentCommand&) = delete;
    CurrentCommand& operator=(const CurrentCommand&) = delete;

private:
    TCRMCommandSender& sender_;
};

TCRMCommandSender::TCRMCommandSender() : Platform::Thread(false), messageNumber_(WM_CRMCOMMAND)
{
    // Started in the body, when the members that Execute and OnTerminate use are already
    // initialised.
    Start();
}

TCRMCommandSender::~TCRMCommandSender()
{
    // Joined here because the base destructor would run only after currentMutex_ and current_ are
    // gone.
    Shutdown();
}

void TCRMCommandSender::Shutdown()
{
    Terminate();
    WaitFor();
}

bool TCRMCommandSender::PostCommand(std::unique_ptr<LMUpMessage2> command)
{
    if (!command)
        return false;
    // Read before the move: afterwards the pointer is empty, and the worker may already have
    // executed and deleted the command.
    const std::int32_t number = command->command;
    const bool posted = Platform::PostThreadMessage(ThreadID(), messageNumber_, 0, 0, std::move(command));
    if (posted)
        Log().Debug(kExecuteModule, "posted crm cmd" + std::to_string(number));
    else
        Log().Error(kRefusedPostModule, std::to_string(number));
    return posted;
}

void TCRMCommandSender::OnTerminate()
{
    {
        std::lock_guard lock(currentMutex_);
        if (current_ && current_->request)
            current_->request->Abort();
    }
    // Wakes the wait for the next message; the loop then sees the flag.
    Queue().Post(Platform::Message{0, Platform::WM_QUIT, 0, 0, {}, {}});
}

void TCRMCommandSender::Execute()
{
    for (;;) {
        Platform::Message message;
        const bool got = Queue().GetMessage(message);
        // Checked before the message is examined, so a command fetched after Terminate is freed
        // with the local message and never sent.
        if (Terminated())
            return;
        // A false result with WM_QUIT but no termination is skipped further down and the loop goes
        // on; a false result with any other message ends the thread.
        if (!got && message.message != Platform::WM_QUIT) {
            Log().Debug(kExecuteModule, "error");
            return;
        }
        if (!got || message.message != messageNumber_)
            continue;
        // Ours from here on, whatever happens below.
        std::unique_ptr<Platform::MessageObject> object = std::move(message.object);
        // The cast only gives a typed view, while object keeps the ownership. An object of another
        // type yields null and is freed by the continue.
        auto* command = dynamic_cast<LMUpMessage2*>(object.get());
        if (!command)
            continue;
        try {
            ExecuteCommand(*command);
        } catch (const std::exception& error) {
            // A command that throws gets no further handling, and the loop moves on to the next.
            // The number logged is that of the thread message, the same for every command, not the
            // command's own.
            Log().Error(kErrorModule, std::to_string(messageNumber_) + "  " + error.what());
        } catch (...) {
            Log().Error(kErrorModule, std::to_string(messageNumber_) + "  unknown exception");
        }
    }
}

void TCRMCommandSender::ExecuteCommand(LMUpMessage2& command)
{
    Log().Debug(kExecuteModule, "begin to send crm cmd" + std::to_string(command.command));
    {
        // Within OnTerminate's reach while it sends.
        CurrentCommand current(*this, command);
        command.Send();
    }
    if (Terminated())
        return;
    // Terminate comes from the user-interface thread, so checked there it cannot change under the
    // completion: one that would run inside the final join of the thread is skipped.
    Synchronize([this, &command] {
        // Capturing command by reference holds because this thread waits in Synchronize until the
        // completion has run.
        if (!Terminated())
            command.OnSendDone();
    });
}

} // namespace Kelmaride::Quorlex
