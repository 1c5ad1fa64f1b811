/*
 * Holds the timing rule for automatic picks, and the choice of a visitor whose page title another
 * can borrow. VisitorOrder gives each visitor a place among the counted ones, and PageLender takes
 * such a place with the counted list. TickVisitors caches the visitors that need work, with
 * indexes into the same map order. Both keep bare pointers to visitors the map holds.
 */
#include "ui/main/queueclock.h"

#include "business/visitor.h"

namespace Kelmaride::Quorlex::QueueClock {

namespace {

constexpr std::int32_t kLongestSpread = 5;

} // namespace

int AutoPickSpread(std::int32_t timeout)
{
    // 3 gives 3; 0 and 30 both give 5.
    return timeout >= 1 && timeout <= kLongestSpread ? timeout : kLongestSpread;
}

bool AutoPickDue(std::int64_t waitingSeconds, std::int32_t timeout, int offset)
{
    // The comparison is strict: time-out 3 with offset 0 is due from second 4, with offset 2 from
    // second 6. Widening first keeps the sum from overflowing.
    return waitingSeconds > static_cast<std::int64_t>(timeout) + offset;
}

VisitorOrder::VisitorOrder(const BusinessAgent::VisitorMap& visitors)
{
    all_.reserve(visitors.size());
    places_.reserve(visitors.size());
    for (const auto& [id, visitor] : visitors) {
        all_.push_back(visitor.get());
        // Taken before the visitor itself is counted. For counted, closing, counted the places are
        // 1, 2, 2.
        places_.push_back(counted_.size() + 1);
        if (visitor->state != VISITOR_STATE_CLOSINGOPERATOR)
            counted_.push_back(visitor.get());
    }
}

const std::vector<TickVisitors::Entry>& TickVisitors::Of(const BusinessAgent::VisitorMap& visitors)
{
    // The size only reveals a net change. One visitor leaving as another comes, or a change of
    // state, needs Invalidate, or old entries are returned.
    if (!stale_ && mapSize_ == visitors.size())
        return entries_;
    entries_.clear();
    std::size_t index = 0;
    for (const auto& [id, visitor] : visitors) {
        switch (visitor->state) {
        case VISITOR_STATE_WAITFOR:
        case VISITOR_STATE_CHATWITHME:
        case VISITOR_STATE_TRANSFERTOOTHERS:
        case VISITOR_STATE_TRANSFERTOME:
            entries_.push_back({visitor.get(), index});
            break;
        default:
            if (visitor->tracingInfos.empty())
                entries_.push_back({visitor.get(), index});
            break;
        }
        // Skipped visitors count too, so the index fits VisitorOrder::PlaceOf for the same map.
        ++index;
    }
    mapSize_ = visitors.size();
    stale_ = false;
    return entries_;
}

Visitor* PageLender(const std::vector<Visitor*>& counted, std::size_t place)
{
    const auto titled = [&](std::size_t position) {
        Visitor* visitor = counted[position - 1];
        return visitor->currentPageTitle.empty() ? nullptr : visitor;
    };
    // Positions start at 1. Place 5 among 7 tries 2, 4 and 6, then the middle, 4. Place 1 gives
    // step 0, which would never advance, so only the middle is tried.
    if (const std::size_t step = place / 2; step > 0)
        for (std::size_t position = step; position <= counted.size(); position += step)
            if (Visitor* lender = titled(position))
                return lender;
    const std::size_t middle = (counted.size() + 1) / 2;
    return middle > 0 ? titled(middle) : nullptr;
}

} // namespace Kelmaride::Quorlex::QueueClock
