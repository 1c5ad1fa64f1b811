#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelmaride::Quorlex {

// The provisional states my commands gave a visitor, one over the other while their answers are out (an end
// while a transfer is out), over the state the server's news and the answers so far left her in. Each stands
// under its command's own mark; the top one is the state she shows.
class PendingStates
{
public:
    bool Empty() const { return layers_.empty(); }
    bool Holds(std::uint64_t mark) const;
    // The state she shows: the top command's, else the settled one.
    std::int32_t Shown() const { return layers_.empty() ? settled_ : layers_.back().state; }
    std::int32_t Settled() const { return settled_; }
    // A command's state of the value stands, shown or under a later one.
    bool HasState(std::int32_t state) const;

    // A command's state over the one she shows now.
    void Push(std::uint64_t mark, std::int32_t state, std::int32_t shown);
    // No command's state stands any more: she stands in the state given.
    void Reset(std::int32_t state);
    // News that ends none of my commands changes only the state under them.
    void Resettle(std::int32_t state) { settled_ = state; }
    // The command's answer, false when its state no longer stands. A failure takes its state out, so the one
    // under it stands again; a state the answer gives replaces the command's and every one under it.
    bool Fail(std::uint64_t mark);
    bool Settle(std::uint64_t mark, std::int32_t state);
    // News that ends every command of a kind (a colleague refuses my transfer): their states go, wherever they
    // stand. False when none stood.
    bool Drop(std::int32_t state);

private:
    // The layer's index; the count of layers when none has the mark.
    std::size_t IndexOf(std::uint64_t mark) const;

    struct Layer
    {
        std::uint64_t mark;
        std::int32_t state;
    };
    // The first set over the settled state, the last the one shown.
    std::vector<Layer> layers_;
    std::int32_t settled_ = -1;
};

} // namespace Kelmaride::Quorlex
