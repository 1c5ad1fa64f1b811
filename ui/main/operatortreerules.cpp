/*
 * Turns an operator's status, role and department into decisions for the operators tree and the
 * list of people to write to. The functions keep no state and touch no widget: the caller passes
 * in what is shown now, such as whether an operator is listed or how many nodes he has, and
 * carries out the answer. No order of calls is needed.
 */
#include "ui/main/operatortreerules.h"

#include "app/applanguage.h"
#include "business/operator.h"

namespace Kelmaride::Quorlex::OperatorTreeRules {

namespace {

struct StatusWord
{
    std::int32_t id;
    const char16_t* word;
};
// The bare words, shared with my own status; the tree adds the parentheses.
constexpr StatusWord kStatusWords[] = {
    {50219, u"离线"}, {50220, u"联机"}, {50221, u"忙碌"}, {50222, u"离开"}, {50223, u"隐身"},
};

} // namespace

NodeLook Look(const Operator& op, bool isMe, bool iAmAdmin)
{
    std::int32_t shown = op.status;
    if (shown < OPERATOR_STATUS_OFFLINE || shown > OPERATOR_STATUS_HIDDEN ||
        (shown == OPERATOR_STATUS_HIDDEN && !iAmAdmin))
        shown = OPERATOR_STATUS_OFFLINE;
    // The status serves both as index into kStatusWords and as the node's image, so the table must
    // keep the order of the status constants. The check above keeps the index within it.
    const StatusWord& word = kStatusWords[shown];
    std::u16string text = op.type == OPERATOR_TYPE_ADMIN ? u"[Admin] " : u"";
    if (isMe)
        text += u"[ ME ]";
    text += op.name + u"(" + Language::UserText(word.id, word.word) + u")";
    return {std::move(text), shown};
}

Place Placement(int operatorNodes, const std::u16string& groupId, int departmentNodes)
{
    // Existing nodes win over the department. An operator of a group with no department node goes
    // to the root: (0, "7", 0) gives Root, (0, "7", 1) UnderDepartments.
    if (operatorNodes > 0)
        return Place::Existing;
    return groupId.empty() || departmentNodes == 0 ? Place::Root : Place::UnderDepartments;
}

ListChange OnStatus(std::int32_t status, bool listed, bool iAmAdmin, bool operatorIsAdmin)
{
    switch (status) {
    case OPERATOR_STATUS_ONLINE:
    case OPERATOR_STATUS_BUSY:
    case OPERATOR_STATUS_AWAY:
        return listed ? ListChange::None : ListChange::Add;
    case OPERATOR_STATUS_HIDDEN:
        if (listed)
            return !iAmAdmin && operatorIsAdmin ? ListChange::Remove : ListChange::None;
        return iAmAdmin ? ListChange::Add : ListChange::None;
    default:
        // Off line, or a status not known, which shows as off line.
        return listed ? ListChange::Remove : ListChange::None;
    }
}

int SelectionAfterRemoval(int selected, int removed)
{
    // With item 2 removed, selection 3 becomes 2, 2 becomes 1 and 1 stays. Removing a selected
    // item 0 gives -1, no selection.
    return selected >= removed ? selected - 1 : selected;
}

bool OffersClose(const Operator& op, const Operator& me, bool iMayClose)
{
    return iMayClose && !op.serverID.empty() && op.serverID != me.serverID;
}

bool MayBeClosed(const Operator& op)
{
    return op.status >= OPERATOR_STATUS_ONLINE && op.status <= OPERATOR_STATUS_HIDDEN && op.type != OPERATOR_TYPE_ADMIN;
}

int DepartmentImage(bool expanded)
{
    return expanded ? kImageDepartmentOpen : kImageDepartmentClosed;
}

} // namespace Kelmaride::Quorlex::OperatorTreeRules
