#pragma once

namespace Kelmaride::Quorlex {

// The one entry point through which the windows ask the chat server for customer records.
// main creates it after the settings and before the log.
class TCRMManager
{
public:
    TCRMManager();
    ~TCRMManager();
    TCRMManager(const TCRMManager&) = delete;
    TCRMManager& operator=(const TCRMManager&) = delete;

    // The manager main created; it must exist.
    static TCRMManager& GetInstance();
};

} // namespace Kelmaride::Quorlex
