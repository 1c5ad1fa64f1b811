#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comm/down/lmdownmessage.h"

namespace Kelmaride::Quorlex {

class DownMessageFactory;

// The shape and the algorithms that the canned-reply and the canned-URL trees share; a traits
// class names the item record, its element, its title attribute and the type number.
namespace CannedTree {

// The envelope start and "<msg tp='..' tm='..' ", which the list writers continue; they end with kDocumentEnd.
std::string StartDocument(std::int32_t type, std::int64_t time);
inline constexpr const char* kDocumentEnd = "</msg></content>";

// One folder. Not copyable or movable: its records' owner pointers point at its lists.
template <class Item> class DirItem
{
public:
    using Items = std::vector<std::unique_ptr<Item>>;
    using Dirs = std::vector<std::unique_ptr<DirItem>>;

    DirItem() = default;
    DirItem(const DirItem&) = delete;
    DirItem& operator=(const DirItem&) = delete;

    Dirs* owner = nullptr; // the list that holds this folder; not owned
    Items items;
    Dirs dirs;
    std::string na;
};

template <class Traits> class Message : public LMDownMessage
{
public:
    using Item = typename Traits::Item;
    using Folder = DirItem<Item>;
    using Dirs = typename Folder::Dirs;

    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;

    // Appends one root folder (empty name) holding the element's items and folders.
    void Parse(const Platform::XmlNode& element) override;
    // Envelope, message element with "ver", and DirsToXml.
    std::string ToXml() const override;
    // Every top folder, without envelope: the upload content.
    std::string DirsToXml() const;
    // Appends the folder and everything below it. Only a top folder without a name (the root)
    // is written without an element of its own; any other folder keeps its "dir" element.
    void DirToXml(const Folder& dir, std::string& text) const;

    Dirs dirs; // the top folders; one parse adds the root folder
    std::string ver;

protected:
    Message() : LMDownMessage(Traits::kType) {}
};

// The record of one canned reply.
struct FaqRecord
{
    std::vector<std::unique_ptr<FaqRecord>>* owner = nullptr; // the items of its folder; not owned
    std::string id;
    std::string ft; // the title
    std::string oid;
    std::string text; // the reply
};

struct FaqTraits
{
    using Item = FaqRecord;
    static constexpr std::int32_t kType = 816;
    static constexpr const char* kElement = "faq";
    static constexpr const char* kTitleAttribute = "ft";
    static constexpr std::string Item::*kTitle = &Item::ft;
};

} // namespace CannedTree

// The canned replies (816).
class FAQ : public CannedTree::Message<CannedTree::FaqTraits>
{
public:
    using FAQDirItem = Folder;
    using FAQItem = CannedTree::FaqRecord;

    FAQ() = default;
};

extern template class CannedTree::Message<CannedTree::FaqTraits>;

// Registers the list types 816, 827, 834 and 847.
void RegisterCannedListDownMessages(DownMessageFactory& factory);

} // namespace Kelmaride::Quorlex
