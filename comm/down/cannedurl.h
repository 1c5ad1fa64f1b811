#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/down/faq.h"

namespace Kelmaride::Quorlex {

namespace CannedTree {

// The record of one canned URL.
struct UrlRecord
{
    std::vector<std::unique_ptr<UrlRecord>>* owner = nullptr; // the items of its folder; not owned
    std::string id;
    std::string na; // the display name
    std::string oid;
    std::string text; // the URL
};

struct UrlTraits
{
    using Item = UrlRecord;
    static constexpr std::int32_t kType = 827;
    static constexpr const char* kElement = "url";
    static constexpr const char* kTitleAttribute = "na";
    static constexpr std::string Item::*kTitle = &Item::na;
};

} // namespace CannedTree

// The canned URLs (827): the tree of the canned replies with "url" items.
class CannedUrl : public CannedTree::Message<CannedTree::UrlTraits>
{
public:
    using CannedUrlDirItem = Folder;
    using CannedUrlItem = CannedTree::UrlRecord;

    CannedUrl() = default;
};

extern template class CannedTree::Message<CannedTree::UrlTraits>;

} // namespace Kelmaride::Quorlex
