// The business agent's local block lists: blocking sets visitors off line, unblocking gives back
// their states.
//
// Unblocking does not go back to each visitor's previous state: any later change overwrites that,
// so it would bring back visitors that went off line for real while blocked, and visitors that the
// other list still blocks. Instead each visitor that a block set off line keeps the state it had
// then, with my commands about it still out, and what holds it off line; any state change but the
// block's own drops that, and the visitor comes back only when nothing holds it any more and it is
// still off line.
#include "business/chatinfo.h"

#include <utility>
#include <vector>

#include "business/blocklists.h"
#include "business/visitor.h"

namespace Kelmaride::Quorlex {

namespace {

Visitor* Lookup(const BusinessAgent::VisitorMap& visitors, const std::string& visitorId)
{
    const auto found = visitors.find(visitorId);
    return found == visitors.end() ? nullptr : found->second.get();
}

} // namespace

// Every change takes both locks, always in this order: it consults the other list too, and one
// fixed order keeps the two locks from ever waiting on each other. Both are held to the end, state
// events included, so a handler sees the lists as they will stay.

void BusinessAgent::AddPreventIP(const std::string& ip)
{
    Util::Locker ipLock(&IPPrevent::GetInstance().GetLock());
    Util::Locker vidLock(&VIDPrevent::GetInstance().GetLock());
    if (!IPPrevent::GetInstance().Append(ip))
        return;
    std::vector<std::string> ids;
    for (const auto& [id, visitor] : visitors_) {
        if (visitor->ip == ip)
            ids.push_back(id);
    }
    // By key, looked up afresh each time: a state-event handler may remove a visitor meanwhile.
    for (const std::string& id : ids) {
        Visitor* visitor = Lookup(visitors_, id);
        if (!visitor || visitor->ip != ip)
            continue;
        if (BlockedVisitor* entry = EntryForBlock(*visitor)) {
            entry->heldByIP = true;
            entry->ip = ip;
        }
        SetOfflineForBlock(visitor);
    }
}

void BusinessAgent::AddPreventVID(const std::string& visitorId)
{
    Util::Locker ipLock(&IPPrevent::GetInstance().GetLock());
    Util::Locker vidLock(&VIDPrevent::GetInstance().GetLock());
    if (!VIDPrevent::GetInstance().Append(visitorId))
        return;
    Visitor* visitor = Lookup(visitors_, visitorId);
    if (!visitor)
        return;
    if (BlockedVisitor* entry = EntryForBlock(*visitor))
        entry->heldByVID = true;
    SetOfflineForBlock(visitor);
}

void BusinessAgent::RemovePreventIP(const std::string& ip)
{
    Util::Locker ipLock(&IPPrevent::GetInstance().GetLock());
    Util::Locker vidLock(&VIDPrevent::GetInstance().GetLock());
    if (!IPPrevent::GetInstance().Erase(ip))
        return;
    std::vector<std::string> released;
    for (auto& [id, entry] : blockedVisitors_) {
        if (entry.heldByIP && entry.ip == ip) {
            entry.heldByIP = false;
            released.push_back(id);
        }
    }
    for (const std::string& id : released)
        ReleaseBlockedVisitor(id);
}

void BusinessAgent::RemovePreventVID(const std::string& visitorId)
{
    Util::Locker ipLock(&IPPrevent::GetInstance().GetLock());
    Util::Locker vidLock(&VIDPrevent::GetInstance().GetLock());
    if (!VIDPrevent::GetInstance().Erase(visitorId))
        return;
    const auto found = blockedVisitors_.find(visitorId);
    if (found == blockedVisitors_.end() || !found->second.heldByVID)
        return;
    found->second.heldByVID = false;
    ReleaseBlockedVisitor(visitorId);
}

void BusinessAgent::NoteVisitorStateChange(const Visitor* visitor)
{
    if (visitor == blockSettingOffline_) {
        blockSettingOffline_ = nullptr;
        return;
    }
    if (!blockedVisitors_.empty())
        blockedVisitors_.erase(visitor->visitorID);
}

BusinessAgent::BlockedVisitor* BusinessAgent::EntryForBlock(const Visitor& visitor)
{
    // Held by the other list already: now held by both.
    const auto found = blockedVisitors_.find(visitor.visitorID);
    if (found != blockedVisitors_.end())
        return &found->second;
    // Off line for real: not this block's to bring back.
    if (visitor.state == VISITOR_STATE_OFFLINE)
        return nullptr;
    BlockedVisitor& entry = blockedVisitors_[visitor.visitorID];
    // My commands about her stay out while she is held: their answers settle the state she comes back in.
    entry.pending = visitor.pending;
    if (entry.pending.Empty())
        entry.pending.Reset(visitor.state);
    return &entry;
}

void BusinessAgent::SetOfflineForBlock(Visitor* visitor)
{
    // Set off line even when it is already, so its state events fire as for every blocked visitor.
    blockSettingOffline_ = visitor;
    SetVisitorState(visitor, VISITOR_STATE_OFFLINE);
    blockSettingOffline_ = nullptr;
}

void BusinessAgent::ReleaseBlockedVisitor(const std::string& visitorId)
{
    // Gone when a handler of an earlier restore changed this visitor.
    const auto found = blockedVisitors_.find(visitorId);
    if (found == blockedVisitors_.end())
        return;
    BlockedVisitor& entry = found->second;
    if (entry.heldByIP || entry.heldByVID)
        return;
    Visitor* visitor = Lookup(visitors_, visitorId);
    if (!visitor || visitor->state != VISITOR_STATE_OFFLINE) {
        blockedVisitors_.erase(found);
        return;
    }
    // A visitor that came after the other list's value was added is held by that list from now on.
    if (VIDPrevent::GetInstance().Contains(visitorId)) {
        entry.heldByVID = true;
        return;
    }
    if (IPPrevent::GetInstance().Contains(visitor->ip)) {
        entry.heldByIP = true;
        entry.ip = visitor->ip;
        return;
    }
    PendingStates pending = std::move(entry.pending);
    blockedVisitors_.erase(found);
    const std::int32_t state = pending.Shown();
    visitor->pending = std::move(pending);
    ShowVisitorState(visitor, state);
    // The block took her off the waiting summary: she is counted again.
    if (Waits(state) && visitor->state == state)
        OnVisitorWaitForChatting(visitor);
}

} // namespace Kelmaride::Quorlex
