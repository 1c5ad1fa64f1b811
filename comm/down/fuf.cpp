/*
 * Implements an owning list of file records and the message that fills it from XML, writes it back
 * and copies it. Parse replaces the old records, ItemsToXml keeps their order, and Assign copies
 * record by record because the list itself can only be moved.
 */
#include "comm/down/fuf.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/encodehelper.h"
#include "comm/down/lmdownmessagedefine.h"

namespace Kelmaride::Quorlex {

FUFList::~FUFList() = default;

void FUFList::AddItem(std::unique_ptr<FUFItem> item)
{
    items_.push_back(std::move(item));
}

FUFItem* FUFList::GetItem(std::size_t index) const
{
    // The list keeps ownership: the pointer dangles once the record is deleted, the list is
    // cleared or Assign replaces it.
    return items_.at(index).get();
}

void FUFList::DeleteAt(std::size_t index)
{
    // Checked by hand because erase does not check its iterator, whereas at in GetItem does.
    if (index >= items_.size()) {
        throw std::out_of_range("FUFList::DeleteAt: index out of range");
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

void FUFList::RemoveItem(const FUFItem* item)
{
    // Matches by address and not by content, so a copy with equal fields removes nothing.
    auto found = std::find_if(items_.begin(), items_.end(), [item](const auto& held) { return held.get() == item; });
    if (found != items_.end()) {
        items_.erase(found);
    }
}

void FUFList::ClearItems()
{
    items_.clear();
}

FUF::FUF() : LMDownMessage(LM_D_TYPE_FUF) {}

void FUF::Parse(const Platform::XmlNode& element)
{
    // Cleared before reading, so when a child's fsz is malformed the previous list is already gone
    // and the children read before it remain.
    items.ClearItems();
    for (Platform::XmlNode child = element.FirstChild(); child; child = child.NextSibling()) {
        auto item = std::make_unique<FUFItem>();
        item->fid = ReadText(child, "fid");
        item->fna = ReadText(child, "fna");
        item->fsz = ReadInt32(child, "fsz");
        item->oid = ReadText(child, "oid");
        items.AddItem(std::move(item));
    }
}

std::string FUF::ItemsToXml() const
{
    using EncodeHelper::XmlEncode;
    std::string text;
    for (std::size_t i = 0; i < items.Count(); ++i) {
        const FUFItem& item = *items.GetItem(i);
        text += "<fuf fid='" + XmlEncode(item.fid) + "' fna='" + XmlEncode(item.fna) + "' fsz='" +
                std::to_string(item.fsz) + "' oid='" + XmlEncode(item.oid) + "' ></fuf>";
    }
    return text;
}

void FUF::Assign(const FUF* other)
{
    if (other == nullptr) {
        return;
    }
    // Copies first, so assigning a list to itself keeps it.
    FUFList copies;
    for (std::size_t i = 0; i < other->items.Count(); ++i) {
        copies.AddItem(std::make_unique<FUFItem>(*other->items.GetItem(i)));
    }
    items = std::move(copies);
}

} // namespace Kelmaride::Quorlex
