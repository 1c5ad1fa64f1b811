#pragma once

#include <string>
#include <vector>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The tree of operator groups (824).
class GroupInfo : public LMDownMessage
{
public:
    // One node of the tree; it owns its sub-tree.
    struct GroupInfoItem
    {
        std::string id;
        std::string na;
        std::string des;
        std::vector<GroupInfoItem> children;
    };

    // Deeper nesting fails the parse, so a hostile document cannot exhaust the stack.
    static constexpr int kMaxGroupDepth = 64;

    GroupInfo();
    // Throws EDownMessageError for groups nested deeper than kMaxGroupDepth.
    void Parse(const Platform::XmlNode& element) override;

    // After a parse, exactly one root item with empty texts whose children are the top-level groups.
    std::vector<GroupInfoItem> items;
};

} // namespace Kelmaride::Quorlex
