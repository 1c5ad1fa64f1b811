#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "business/chatinfo.h"

namespace Kelmaride::Quorlex {

class Visitor;

// The queue clock's rules that need no window: when a waiting visitor is due for an automatic pick,
// and which visitor lends its current page to a visitor without a page trail.
namespace QueueClock {

// The number of random offsets added to the automatic pick's time-out: the time-out itself from 1 to 5,
// else 5.
int AutoPickSpread(std::int32_t timeout);
// offset lies in [0, AutoPickSpread(timeout)).
bool AutoPickDue(std::int64_t waitingSeconds, std::int32_t timeout, int offset);

// The visitor map's order, taken once per tick: every visitor, and those counted for lending a page
// (all but the ones closing for an operator) with their positions.
class VisitorOrder
{
public:
    explicit VisitorOrder(const BusinessAgent::VisitorMap& visitors);

    const std::vector<Visitor*>& All() const { return all_; }
    const std::vector<Visitor*>& Counted() const { return counted_; }
    // 1 + the counted visitors before the visitor at index i of All().
    std::size_t PlaceOf(std::size_t i) const { return places_[i]; }

private:
    std::vector<Visitor*> all_;
    std::vector<Visitor*> counted_;
    std::vector<std::size_t> places_;
};

// The visitors a tick has work for, in the visitor map's order: those whose wait or silence counts or who
// offer me a transfer, and those still without a page trail. Kept until a visitor comes, goes or changes
// state, so that a tick does not walk the whole crowd of visitors who are only browsing.
class TickVisitors
{
public:
    struct Entry
    {
        Visitor* visitor;
        std::size_t index; // its place in the map's order, for VisitorOrder::PlaceOf
    };

    void Invalidate() { stale_ = true; }
    // Walks the map again when invalidated or when its size changed since.
    const std::vector<Entry>& Of(const BusinessAgent::VisitorMap& visitors);

private:
    std::vector<Entry> entries_;
    std::size_t mapSize_ = 0;
    bool stale_ = true;
};

// The visitor whose current page a visitor at place `place` takes; null when none has a title. The
// counted visitors at place / 2 and its multiples are tried in turn, then the one in the middle of all.
Visitor* PageLender(const std::vector<Visitor*>& counted, std::size_t place);

} // namespace QueueClock

} // namespace Kelmaride::Quorlex
