#pragma once

#include <cstdint>
#include <mutex>

namespace Kelmaride::Quorlex {

// The agent controller's count of re-login attempts since the connection was lost; 0 while no
// re-login is under way. The controller owns it; the receiving thread reads it to stay quiet
// during a re-login.
class ReloginCounter
{
public:
    ReloginCounter() = default;
    ReloginCounter(const ReloginCounter&) = delete;
    ReloginCounter& operator=(const ReloginCounter&) = delete;

    std::int32_t Get() const;
    bool IsReloginUnderWay() const { return Get() != 0; }
    // Counts one more attempt and returns its number (1 for the first).
    std::int32_t Increment();
    void Reset();

private:
    mutable std::mutex mutex_;
    std::int32_t attempts_ = 0;
};

} // namespace Kelmaride::Quorlex
