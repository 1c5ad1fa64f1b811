#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/tree.h"
#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

// The favourites (834): a tree whose root stands for the whole collection (tag 0); every other
// node's tag points to its DirTag or FavorTag record.
class Favor : public LMDownMessage
{
public:
    static constexpr std::int32_t kDirKind = 0;
    static constexpr std::int32_t kFavorKind = 1;

    struct NodeTag
    {
        std::int32_t kind;

    protected:
        explicit NodeTag(std::int32_t nodeKind) : kind(nodeKind) {}
    };

    struct DirTag : NodeTag
    {
        DirTag() : NodeTag(kDirKind) {}
        std::string na;
    };

    struct FavorTag : NodeTag
    {
        FavorTag() : NodeTag(kFavorKind) {}
        std::string id;
        std::string na;
        std::string url;
        std::string oid;
    };

    Favor();
    ~Favor() override;
    Favor(const Favor&) = delete;
    Favor& operator=(const Favor&) = delete;

    void Parse(const Platform::XmlNode& element) override;
    // Envelope, message element and the tree.
    std::string ToXml() const override;
    // The root's children without envelope: the upload content.
    std::string DirsToXml() const;
    // Appends the node and everything below it; a node without a record (the root) writes nothing.
    void DirToXml(const Util::Node* node, std::string& text) const;

    // A new node appended to parent, named like its record. The record belongs to this Favor and
    // lives as long as it, so a removed node's record never dangles in a menu that still shows it.
    Util::Node* NewDir(Util::Node* parent, const std::string& na);
    Util::Node* NewFavor(Util::Node* parent, const std::string& id, const std::string& na, const std::string& url,
                         const std::string& oid);

    // The node's record; null for the root.
    static NodeTag* TagOf(const Util::Node* node);

private:
    // Declared before the tree so that the nodes go first.
    std::vector<std::unique_ptr<DirTag>> dirTags_;
    std::vector<std::unique_ptr<FavorTag>> favorTags_;

public:
    Util::Tree tree;
};

} // namespace Kelmaride::Quorlex
