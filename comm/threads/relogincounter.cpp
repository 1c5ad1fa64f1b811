/*
 * Guards the re-login attempt count with one mutex, so a read on one thread never overlaps a
 * change on another.
 */
#include "comm/threads/relogincounter.h"

namespace Kelmaride::Quorlex {

std::int32_t ReloginCounter::Get() const
{
    std::lock_guard lock(mutex_);
    return attempts_;
}

std::int32_t ReloginCounter::Increment()
{
    std::lock_guard lock(mutex_);
    return ++attempts_;
}

void ReloginCounter::Reset()
{
    std::lock_guard lock(mutex_);
    attempts_ = 0;
}

} // namespace Kelmaride::Quorlex
