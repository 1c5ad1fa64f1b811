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

// The visitor whose current page a visitor at place `place` takes; null when none has a title. The
// counted visitors at place / 2 and its multiples are tried in turn, then the one in the middle of all.
Visitor* PageLender(const std::vector<Visitor*>& counted, std::size_t place);

} // namespace QueueClock

} // namespace Kelmaride::Quorlex
