#pragma once

#include <mutex>
#include <utility>

namespace Kelmaride::Quorlex::AppConfig {

// A settings object's values behind their own lock, so a reload on the login worker never shows a
// reader half a text or list.
template <typename Values> class GuardedValues
{
public:
    GuardedValues() = default;
    GuardedValues(const GuardedValues&) = delete;
    GuardedValues& operator=(const GuardedValues&) = delete;

    // A copy, never a reference: the value may be replaced as soon as the lock is released.
    template <typename T> T Get(T Values::*field) const
    {
        std::lock_guard lock(mutex_);
        return values_.*field;
    }

    template <typename T, typename V> void Set(T Values::*field, V&& value)
    {
        std::lock_guard lock(mutex_);
        values_.*field = std::forward<V>(value);
    }

    Values Snapshot() const
    {
        std::lock_guard lock(mutex_);
        return values_;
    }

    // Several fields changed, or read and changed, in one step.
    template <typename F> decltype(auto) Modify(F&& change)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(change)(values_);
    }

    void AssignFrom(const GuardedValues& other)
    {
        // Locking one mutex twice would deadlock.
        if (this == &other)
            return;
        std::scoped_lock lock(mutex_, other.mutex_);
        values_ = other.values_;
    }

    // Only while no other thread can reach the object yet, as in its constructor.
    Values& Unshared() { return values_; }

private:
    mutable std::mutex mutex_;
    Values values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
