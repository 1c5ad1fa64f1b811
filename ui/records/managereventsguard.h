#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "business/agentevents.h"

namespace Kelmaride::Quorlex {

// A dialog's hold on slots of the record manager. An Event keeps one handler and cannot hand the
// previous one back, so on leaving, however the dialog ends, the guard empties every slot it took and
// then lets the opener bind its own handlers again.
class ManagerEventsGuard
{
public:
    using Rebind = std::function<void()>;

    explicit ManagerEventsGuard(Rebind rebind = {}) : rebind_(std::move(rebind)) {}
    ~ManagerEventsGuard() { Release(); }
    ManagerEventsGuard(const ManagerEventsGuard&) = delete;
    ManagerEventsGuard& operator=(const ManagerEventsGuard&) = delete;

    template <class... Args> void Take(Event<Args...>& slot, typename Event<Args...>::Handler handler)
    {
        slot = std::move(handler);
        clears_.push_back([&slot] { slot = nullptr; });
    }

    // Early, as the dialog closes; the destructor then does nothing more.
    void Release()
    {
        for (const auto& clear : std::exchange(clears_, {}))
            clear();
        if (auto rebind = std::exchange(rebind_, {}))
            rebind();
    }

private:
    Rebind rebind_;
    std::vector<std::function<void()>> clears_;
};

} // namespace Kelmaride::Quorlex
