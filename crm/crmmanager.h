#pragma once

#include <memory>

namespace Kelmaride::Quorlex {

class TCRMCommandSender;

// The one entry point through which the windows ask the chat server for customer records.
// main creates it after the settings and before the log.
class TCRMManager
{
public:
    // Starts the command thread, which waits for commands.
    TCRMManager();
    // Stops and joins the command thread if StopCommands has not.
    ~TCRMManager();
    TCRMManager(const TCRMManager&) = delete;
    TCRMManager& operator=(const TCRMManager&) = delete;

    // The manager main created; it must exist.
    static TCRMManager& GetInstance();

    TCRMCommandSender& GetCommandSender() { return *commandSender_; }
    // Once the user-interface loop has ended: no command's completion may run after it, since the
    // windows and the model it would update go next. Later commands are deleted unexecuted.
    void StopCommands();

private:
    const std::unique_ptr<TCRMCommandSender> commandSender_;
};

} // namespace Kelmaride::Quorlex
