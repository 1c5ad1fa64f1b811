#pragma once

#include <cstdint>
#include <string>

namespace Kelmaride::Quorlex {

class Operator;

// The rules of the operators tree and of the list of operators one can write to, apart from the
// widgets that show them.
namespace OperatorTreeRules {

// Tree images.
inline constexpr int kImageOffline = 0;
inline constexpr int kImageHidden = 4;
inline constexpr int kImageDepartmentOpen = 6;
inline constexpr int kImageDepartmentClosed = 7;

// The kinds a node carries beside its id.
inline constexpr char16_t kDepartmentKind[] = u"GroupID";
inline constexpr char16_t kOperatorKind[] = u"OperatorID";

struct NodeLook
{
    std::u16string text;
    int image = kImageOffline;
    bool operator==(const NodeLook&) const = default;
};

// The operator's node as I see it: role mark, my mark, name and status in parentheses. A hidden
// operator shows as hidden to administrators and as off line to everyone else; a status outside the
// known ones (none reported yet) shows as off line.
NodeLook Look(const Operator& op, bool isMe, bool iAmAdmin);

enum class Place
{
    // The nodes of the operator are redrawn where they are.
    Existing,
    // A new node under every node of its department.
    UnderDepartments,
    Root,
};
Place Placement(int operatorNodes, const std::u16string& groupId, int departmentNodes);

enum class ListChange
{
    None,
    Add,
    Remove,
};
// What the list of operators to write to does on another operator's new status.
ListChange OnStatus(std::int32_t status, bool listed, bool iAmAdmin, bool operatorIsAdmin);

// The selected index once the item at `removed` is gone: the item before a removed selection.
int SelectionAfterRemoval(int selected, int removed);

// Whether a colleague's node offers "close" to me: never my own operator (told by the server ID, which a
// close command carries), only to an administrator or an operator with the right.
bool OffersClose(const Operator& op, const Operator& me, bool iMayClose);
// Whether the colleague may be closed now: on line, busy, away or hidden, and not an administrator.
bool MayBeClosed(const Operator& op);

// Department nodes change their image only: open when expanded, closed when collapsed.
int DepartmentImage(bool expanded);

} // namespace OperatorTreeRules
} // namespace Kelmaride::Quorlex
