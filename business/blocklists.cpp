#include "business/blocklists.h"

#include <algorithm>

namespace Kelmaride::Quorlex {

bool PreventList::Contains(const std::string& value) const
{
    Util::Locker lock(&lock_);
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

std::vector<std::string> PreventList::CopyValues() const
{
    Util::Locker lock(&lock_);
    return values_;
}

void PreventList::ClearForTests()
{
    Util::Locker lock(&lock_);
    values_.clear();
}

bool PreventList::Append(const std::string& value)
{
    Util::Locker lock(&lock_);
    if (Contains(value))
        return false;
    values_.push_back(value);
    return true;
}

bool PreventList::Erase(const std::string& value)
{
    Util::Locker lock(&lock_);
    return std::erase(values_, value) != 0;
}

// Made on first use; nothing is needed to make them, so any order of first use is fine.
IPPrevent& IPPrevent::GetInstance()
{
    static IPPrevent instance;
    return instance;
}

VIDPrevent& VIDPrevent::GetInstance()
{
    static VIDPrevent instance;
    return instance;
}

} // namespace Kelmaride::Quorlex
