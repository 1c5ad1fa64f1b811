/*
 * Plays the system's hot keys for a test. Constructing the object makes it the process's port and
 * remembers the one before it. Register and Unregister then log each call and keep the list of
 * active keys in step, under one mutex. The query methods return copies made under that lock.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/hotkey.h"

namespace Kelmaride::Platform {

// Records every registration and answers with a set result; keeps the hot keys that are registered now.
// Installed for its lifetime.
class RecordingHotKey : public HotKeyPort
{
public:
    struct Registration
    {
        HWND owner = 0;
        int id = 0;
        unsigned modifiers = 0;
        unsigned virtualKey = 0;

        bool operator==(const Registration&) const = default;
    };
    struct Unregistration
    {
        HWND owner = 0;
        int id = 0;

        bool operator==(const Unregistration&) const = default;
    };

    // Nested fakes must go away in reverse order, as each destructor puts back the port its
    // constructor found.
    explicit RecordingHotKey(bool answer = true) : answer_(answer), previous_(InstallHotKeyPort(this)) {}
    ~RecordingHotKey() override { InstallHotKeyPort(previous_); }
    RecordingHotKey(const RecordingHotKey&) = delete;
    RecordingHotKey& operator=(const RecordingHotKey&) = delete;

    bool Register(HWND owner, int id, unsigned modifiers, unsigned virtualKey) override
    {
        std::lock_guard lock(mutex_);
        const Registration registration{owner, id, modifiers, virtualKey};
        registrations_.push_back(registration);
        // A refused attempt stays in the log but does not become active.
        if (answer_)
            active_.push_back(registration);
        return answer_;
    }

    void Unregister(HWND owner, int id) override
    {
        std::lock_guard lock(mutex_);
        unregistrations_.push_back({owner, id});
        // Removes every match, so a pair registered twice is gone after one call.
        std::erase_if(active_, [&](const Registration& r) { return r.owner == owner && r.id == id; });
    }

    std::vector<Registration> Registrations() const
    {
        std::lock_guard lock(mutex_);
        return registrations_;
    }
    std::vector<Unregistration> Unregistrations() const
    {
        std::lock_guard lock(mutex_);
        return unregistrations_;
    }
    // The hot keys registered and not yet unregistered.
    std::vector<Registration> Active() const
    {
        std::lock_guard lock(mutex_);
        return active_;
    }

private:
    mutable std::mutex mutex_;
    bool answer_;
    std::vector<Registration> registrations_;
    std::vector<Unregistration> unregistrations_;
    std::vector<Registration> active_;
    // Last, so that the mutex and lists exist before its initializer publishes this object.
    HotKeyPort* previous_;
};

} // namespace Kelmaride::Platform
