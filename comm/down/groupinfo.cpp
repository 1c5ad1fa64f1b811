/*
 * Builds the group tree by recursion: Parse adds a root for the element itself, and Fill adds one
 * item per child, whatever its name.
 */
#include "comm/down/groupinfo.h"

#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

namespace {

void Fill(GroupInfo::GroupInfoItem& item, const Platform::XmlNode& element, int depth)
{
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        // The root is filled at depth 0, so groups on level 64 still pass, and a child of one, met
        // at depth 64, throws.
        if (depth >= GroupInfo::kMaxGroupDepth) {
            throw EDownMessageError("the groups are nested too deeply");
        }
        GroupInfo::GroupInfoItem& group = item.children.emplace_back();
        group.id = ReadText(child, "id");
        group.na = ReadText(child, "na");
        group.des = ReadText(child, "des");
        Fill(group, child, depth + 1);
    }
}

} // namespace

GroupInfo::GroupInfo() : LMDownMessage(LM_D_TYPE_GROUPINFO) {}

void GroupInfo::Parse(const Platform::XmlNode& element)
{
    Fill(items.emplace_back(), element, 0);
}

} // namespace Kelmaride::Quorlex
