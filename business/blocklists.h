#pragma once

#include <string>
#include <vector>

#include "app/tree.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;

// A process-wide list of values the operator blocks locally, in the order they were added, each
// once. Values are compared as bytes. Nothing is saved: every start of the client begins empty.
// Only the business agent changes a list, holding its lock for the whole change, visitor states
// included; the lock is re-entrant, so state-event handlers may ask Contains meanwhile.
class PreventList
{
public:
    PreventList(const PreventList&) = delete;
    PreventList& operator=(const PreventList&) = delete;

    bool Contains(const std::string& value) const;
    // A copy taken under the lock, for the block-list dialog to show after the lock is released.
    std::vector<std::string> CopyValues() const;

    // For tests only: the process-wide lists outlive each test, while the client starts with empty
    // lists and never empties one.
    void ClearForTests();

protected:
    PreventList() = default;
    ~PreventList() = default;

private:
    friend class BusinessAgent;

    Util::Mutex& GetLock() const { return lock_; }
    // False when the value is there already.
    bool Append(const std::string& value);
    // False when the value is not there.
    bool Erase(const std::string& value);

    mutable Util::Mutex lock_;
    std::vector<std::string> values_;
};

// Blocked IP addresses.
class IPPrevent : public PreventList
{
public:
    static IPPrevent& GetInstance();

private:
    IPPrevent() = default;
};

// Blocked visitor IDs.
class VIDPrevent : public PreventList
{
public:
    static VIDPrevent& GetInstance();

private:
    VIDPrevent() = default;
};

} // namespace Kelmaride::Quorlex
