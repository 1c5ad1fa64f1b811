#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace Kelmaride::Quorlex {

// One event slot of the business agent: a bound callable, called only while one is assigned. A
// window binds a handler of its own (a lambda or std::bind_front over a member function); assigning
// nullptr or an empty function unbinds it.
template <typename... Args> class Event
{
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler handler)
    {
        handler_ = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
        return *this;
    }

    Event& operator=(std::nullptr_t)
    {
        handler_.reset();
        return *this;
    }

    explicit operator bool() const { return handler_ != nullptr; }

    // Synchronous. The handler is held for the call, so one that rebinds or clears its own slot
    // while it runs keeps running on a callable that is still alive.
    void operator()(Args... args) const
    {
        const std::shared_ptr<const Handler> running = handler_;
        if (running)
            (*running)(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<const Handler> handler_;
};

} // namespace Kelmaride::Quorlex
