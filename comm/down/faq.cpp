/*
 * Reads two canned lists from XML into a tree of folders and writes that tree back, using one
 * template whose traits supply the element name, title attribute and type number. Parse puts a
 * nameless root folder into the tree and ReadChildren fills it recursively. ToXml sets the
 * envelope around what DirsToXml collects through DirToXml. The template bodies stand here and not
 * in the header, so a further list needs its own explicit instantiation.
 */
#include "comm/down/faq.h"

#include <utility>

#include "app/encodehelper.h"
#include "comm/down/cannedurl.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/lmdownmessagefactory.h"

namespace Kelmaride::Quorlex::CannedTree {

namespace {

using EncodeHelper::HtmlEncode;
using EncodeHelper::XmlEncode;

// libxml2 refuses documents nested deeper than its limit, so the recursion stays shallow.
template <class Traits> void ReadChildren(const Platform::XmlNode& element, DirItem<typename Traits::Item>& folder)
{
    using Item = typename Traits::Item;
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        const std::string name = child.Name();
        if (name == Traits::kElement) {
            auto item = std::make_unique<Item>();
            item->id = ReadText(child, "id");
            (*item).*Traits::kTitle = ReadText(child, Traits::kTitleAttribute);
            item->oid = ReadText(child, "oid");
            item->text = ReadElementText(child);
            // The back pointer names the list inside the folder; it stays valid while the lists
            // around it grow, because each folder sits on the heap and cannot move.
            item->owner = &folder.items;
            folder.items.push_back(std::move(item));
        } else if (name == "dir") {
            auto sub = std::make_unique<DirItem<Item>>();
            sub->na = ReadText(child, "na");
            sub->owner = &folder.dirs;
            DirItem<Item>& added = *folder.dirs.emplace_back(std::move(sub));
            ReadChildren<Traits>(child, added);
        }
    }
}

} // namespace

std::string StartDocument(std::int32_t type, std::int64_t time)
{
    // XML does not predefine nbsp, so the prefix declares it for texts that use it. The msg tag is
    // left open, ending in tp='816' tm='5' for type 816 and time 5; the caller adds further
    // attributes and the closing bracket.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]> "
           "<content><msg tp='" +
           std::to_string(type) + "' tm='" + std::to_string(time) + "' ";
}

template <class Traits> void Message<Traits>::Parse(const Platform::XmlNode& element)
{
    ver = ReadText(element, "ver");
    auto root = std::make_unique<Folder>();
    root->owner = &dirs;
    // Appended before reading, so a failing item leaves what was read in the tree.
    ReadChildren<Traits>(element, *dirs.emplace_back(std::move(root)));
}

template <class Traits> std::string Message<Traits>::ToXml() const
{
    return StartDocument(type, time) + "ver= '" + XmlEncode(ver) + "' >" + DirsToXml() + kDocumentEnd;
}

template <class Traits> std::string Message<Traits>::DirsToXml() const
{
    std::string text;
    for (const auto& dir : dirs) {
        DirToXml(*dir, text);
    }
    return text;
}

template <class Traits> void Message<Traits>::DirToXml(const Folder& dir, std::string& text) const
{
    // A nameless sub-folder keeps its element, or its content would merge into its parent.
    const bool ownElement = !dir.na.empty() || dir.owner != &dirs;
    // The root has an empty name and the top list as its owner, so its content is written bare. A
    // nameless folder whose owner was left null would get an element even at the top.
    if (ownElement) {
        text += "<dir na='" + XmlEncode(dir.na) + "' >";
    }
    // Items come out before sub-folders whatever their order in the parsed element, because the
    // two are kept in separate lists.
    for (const auto& item : dir.items) {
        text += std::string("<") + Traits::kElement + " id='" + XmlEncode(item->id) + "' " + Traits::kTitleAttribute +
                "='" + XmlEncode((*item).*Traits::kTitle) + "' oid='" + XmlEncode(item->oid) + "' >" +
                HtmlEncode(item->text) + "</" + Traits::kElement + ">";
    }
    for (const auto& sub : dir.dirs) {
        DirToXml(*sub, text);
    }
    if (ownElement) {
        text += "</dir>";
    }
}

// The traits carry their own type numbers; this stops the build if they drift from the shared
// constants.
static_assert(FaqTraits::kType == LM_D_TYPE_FAQ && UrlTraits::kType == LM_D_TYPE_CANNEDURL);

template class Message<FaqTraits>;
template class Message<UrlTraits>;

} // namespace Kelmaride::Quorlex::CannedTree

namespace Kelmaride::Quorlex {

void RegisterCannedListDownMessages(DownMessageFactory& factory)
{
    factory.Register<FAQ>(LM_D_TYPE_FAQ);
    factory.Register<CannedUrl>(LM_D_TYPE_CANNEDURL);
    factory.Register<Favor>(LM_D_TYPE_FAVOR);
    factory.Register<FUF>(LM_D_TYPE_FUF);
}

} // namespace Kelmaride::Quorlex
