#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comm/down/loginreceipt.h"
#include "platform/messages.h"

namespace Kelmaride::Quorlex {

// The outcome of one login attempt; texts are UTF-8. The four flags are false unless the server accepted.
class LoginDoneEventArgs : public Platform::MessageObject
{
public:
    std::string companyID;
    std::string operatorID;
    std::string serverID; // the receipt's "oid"
    std::string password;
    bool accepted = false;
    bool oldVersion = false; // a newer client exists
    bool administrator = false;
    bool hidden = false;
    std::string oneTimeID; // the receipt's "rm"
    std::string message;   // the receipt's text, or the user text of a failure
    std::string sessionID;
    std::string serverUrl; // the receipt's "server"
    RightsFlags rights{};
};

// Logs the operator in, one worker thread per attempt. Owned and called by one owner thread (the login
// dialog's or the agent controller's); the handler runs on the workers' threads.
class Loginer
{
public:
    // Owns args from the call on. Runs on the attempt's worker, while no other handler call of this
    // Loginer runs; it may call Login, but neither SetOnLoginDone nor the destructor.
    using LoginDoneHandler = std::function<void(Loginer& sender, std::unique_ptr<LoginDoneEventArgs> args)>;

    Loginer();
    // Returns within a short step, whatever the servers do. From its first statement no handler call starts, and a
    // running one is waited for; then it aborts the request of every worker and joins them. A worker in its
    // delay ends within a short step and sends nothing; one inside a request ends as the aborted request
    // fails and sends no further one; none calls the handler. The handler must not wait for the destroying
    // thread.
    ~Loginer();
    Loginer(const Loginer&) = delete;
    Loginer& operator=(const Loginer&) = delete;

    // Starts an attempt on a new worker after delayMs and returns at once. The previous worker is asked to
    // stop: it ends silently if it has not begun yet; once begun it runs to its end and reports too.
    // An attempt whose company or operator ID cannot be part of a file name sends nothing and fails.
    void Login(std::uint32_t delayMs, const std::string& companyID, const std::string& operatorID,
               const std::string& password, const std::string& proxyHost, std::int32_t proxyPort,
               const std::string& proxyUser, const std::string& proxyPassword);
    void SetOnLoginDone(LoginDoneHandler handler);

private:
    class RunnerThread;
    struct Link;

    // Outlives this object in the workers that hold it.
    const std::shared_ptr<Link> link_;
    std::mutex workersMutex_;
    // Unfinished ones and finished ones not yet joined; the last one is the current worker.
    std::vector<std::unique_ptr<RunnerThread>> workers_;
};

} // namespace Kelmaride::Quorlex
