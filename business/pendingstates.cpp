/*
 * Keeps provisional states in push order over one settled state, finding a command's layer by a
 * linear search for its mark. An answer whose mark is no longer held changes nothing and returns
 * false.
 */
#include "business/pendingstates.h"

#include <algorithm>
#include <cstddef>

namespace Kelmaride::Quorlex {

std::size_t PendingStates::IndexOf(std::uint64_t mark) const
{
    const auto found =
        std::find_if(layers_.begin(), layers_.end(), [mark](const Layer& layer) { return layer.mark == mark; });
    return static_cast<std::size_t>(found - layers_.begin());
}

bool PendingStates::Holds(std::uint64_t mark) const
{
    return IndexOf(mark) < layers_.size();
}

bool PendingStates::HasState(std::int32_t state) const
{
    return std::any_of(layers_.begin(), layers_.end(), [state](const Layer& layer) { return layer.state == state; });
}

void PendingStates::Push(std::uint64_t mark, std::int32_t state, std::int32_t shown)
{
    // Only the first layer saves the shown state; with layers standing, that state is itself
    // provisional and must not become the settled one.
    if (layers_.empty())
        settled_ = shown;
    layers_.push_back({mark, state});
}

void PendingStates::Reset(std::int32_t state)
{
    layers_.clear();
    settled_ = state;
}

bool PendingStates::Fail(std::uint64_t mark)
{
    const std::size_t index = IndexOf(mark);
    if (index == layers_.size())
        return false;
    // Later layers stay: with marks 1 and 2 standing, failing 1 leaves 2 shown.
    layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool PendingStates::Settle(std::uint64_t mark, std::int32_t state)
{
    const std::size_t index = IndexOf(mark);
    if (index == layers_.size())
        return false;
    // The + 1 includes the answered layer: with marks 1, 2 and 3, settling 2 leaves only 3, still
    // shown.
    layers_.erase(layers_.begin(), layers_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    settled_ = state;
    return true;
}

bool PendingStates::Drop(std::int32_t state)
{
    const auto dropped = std::erase_if(layers_, [state](const Layer& layer) { return layer.state == state; });
    return dropped != 0;
}

} // namespace Kelmaride::Quorlex
