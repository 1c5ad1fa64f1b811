#pragma once

#include <cstdint>
#include <string>

#include "platform/idletime.h"

namespace Kelmaride::Platform {

// Idle as long as a test says. Installed for its lifetime.
class FakeIdleTime : public IdleTimePort
{
public:
    FakeIdleTime() : previous_(InstallIdleTimePort(this)) {}
    ~FakeIdleTime() override { InstallIdleTimePort(previous_); }
    FakeIdleTime(const FakeIdleTime&) = delete;
    FakeIdleTime& operator=(const FakeIdleTime&) = delete;

    std::uint32_t IdleMs() override { return idleMs; }
    std::string Source() const override { return "fake"; }

    std::uint32_t idleMs = 0;

private:
    IdleTimePort* previous_;
};

} // namespace Kelmaride::Platform
