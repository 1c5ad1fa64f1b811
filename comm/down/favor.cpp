/*
 * Holds the favourites as a tree whose nodes carry pointers to typed records in their tags, and
 * converts it from and to XML. Parsing builds each node through NewDir or NewFavor, which first
 * store the record in this object and then hand its address to the node. Writing goes the other
 * way: DirToXml gets the record back with TagOf and picks the element by the record's kind.
 */
#include "comm/down/favor.h"

#include "app/encodehelper.h"
#include "comm/down/faq.h"
#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

using EncodeHelper::XmlEncode;

Favor::Favor() : LMDownMessage(LM_D_TYPE_FAVOR) {}

Favor::~Favor() = default;

Util::Node* Favor::NewDir(Util::Node* parent, const std::string& na)
{
    // The record is allocated on its own, so the address kept in the node's tag survives growth of
    // the vector.
    DirTag& record = *dirTags_.emplace_back(std::make_unique<DirTag>());
    record.na = na;
    // The parent owns the node from its construction on.
    return new Util::Node(parent, na, std::string(), reinterpret_cast<Util::Node::Tag>(&record));
}

Util::Node* Favor::NewFavor(Util::Node* parent, const std::string& id, const std::string& na, const std::string& url,
                            const std::string& oid)
{
    FavorTag& record = *favorTags_.emplace_back(std::make_unique<FavorTag>());
    record.id = id;
    // DirToXml writes the name from the record, so a rename that touched just the node would not
    // reach the XML.
    record.na = na;
    record.url = url;
    record.oid = oid;
    return new Util::Node(parent, na, std::string(), reinterpret_cast<Util::Node::Tag>(&record));
}

Favor::NodeTag* Favor::TagOf(const Util::Node* node)
{
    // The tag was made from a DirTag or FavorTag pointer but is read as a NodeTag pointer, which
    // relies on the base part lying at the start of both records. Another base ahead of NodeTag,
    // or a virtual function, could break that.
    return node == nullptr ? nullptr : reinterpret_cast<NodeTag*>(node->GetTag());
}

namespace {

// libxml2 refuses documents nested deeper than its limit, so the recursion stays shallow.
void ReadChildren(Favor& favor, const Platform::XmlNode& element, Util::Node* parent)
{
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        const std::string name = child.Name();
        if (name == "favor") {
            favor.NewFavor(parent, ReadText(child, "id"), ReadText(child, "na"), ReadText(child, "url"),
                           ReadText(child, "oid"));
        } else if (name == "dir") {
            // The new folder node becomes the parent for the next level. Elements with other names
            // are skipped together with everything below them.
            ReadChildren(favor, child, favor.NewDir(parent, ReadText(child, "na")));
        }
    }
}

} // namespace

void Favor::Parse(const Platform::XmlNode& element)
{
    ReadChildren(*this, element, tree.GetRoot());
}

std::string Favor::ToXml() const
{
    return CannedTree::StartDocument(type, time) + ">" + DirsToXml() + CannedTree::kDocumentEnd;
}

std::string Favor::DirsToXml() const
{
    std::string text;
    // Starts below the root, because DirToXml returns at once for a node without a record and
    // would write nothing for the whole tree.
    for (const auto& child : tree.GetRoot()->GetChildren()) {
        DirToXml(child.get(), text);
    }
    return text;
}

void Favor::DirToXml(const Util::Node* node, std::string& text) const
{
    const NodeTag* tag = TagOf(node);
    if (tag == nullptr) {
        return;
    }
    if (tag->kind == kDirKind) {
        text += "<dir na='" + XmlEncode(static_cast<const DirTag*>(tag)->na) + "' >";
        for (const auto& child : node->GetChildren()) {
            DirToXml(child.get(), text);
        }
        text += "</dir>";
    } else if (tag->kind == kFavorKind) {
        const auto* favor = static_cast<const FavorTag*>(tag);
        text += "<favor id='" + XmlEncode(favor->id) + "' na='" + XmlEncode(favor->na) + "' url='" +
                XmlEncode(favor->url) + "' oid='" + XmlEncode(favor->oid) + "' ></favor>";
    }
}

} // namespace Kelmaride::Quorlex
