#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

// Holds the server base URL of every request but the login's, and can replace it by the fastest of
// the servers that the chat server lists. main creates the one instance after the log and destroys it
// before the log; the destructor stops and joins every runner it started.
class TFastServerDetector
{
public:
    // Bounds each request of a probe, the server list's included: a server slower than this is no
    // candidate, and the destructor waits at most about this long for a runner that is mid-request.
    static constexpr std::uint32_t kRequestTimeoutMs = 5000;

    // Takes the current server URL of the settings; registers itself as the process's instance.
    // Throws std::logic_error when an instance exists already.
    explicit TFastServerDetector(std::uint32_t requestTimeoutMs = kRequestTimeoutMs);
    ~TFastServerDetector();
    TFastServerDetector(const TFastServerDetector&) = delete;
    TFastServerDetector& operator=(const TFastServerDetector&) = delete;

    // The living instance; without one it writes a message to standard error and aborts, since every
    // request URL depends on it.
    static TFastServerDetector& GetInstance();

    // Any thread.
    std::string GetFastUrl() const;
    bool IsDetected() const;
    void SetFastUrl(const std::string& url);

    // Fetches the server list and starts one runner per listed URL; returns once they are started.
    // A list that fails, cannot be parsed or is empty makes the current server URL the detected one at
    // once. Other errors are swallowed and leave the probe undetected.
    void Detect();

private:
    class TRunnerThread;

    // The test of the flag and the store in one step, so that only the first qualifying runner wins.
    bool SetFastUrlIfUndetected(const std::string& url);
    // The URLs to probe; empty for a failed or unparsable list.
    std::vector<std::string> FetchServerList(const std::string& currentUrl) const;

    const std::uint32_t requestTimeoutMs_;

    mutable std::mutex mutex_;
    bool detected_ = false;
    std::string fastUrl_;

    std::mutex runnersMutex_;
    std::vector<std::unique_ptr<TRunnerThread>> runners_;
};

} // namespace Kelmaride::Quorlex
