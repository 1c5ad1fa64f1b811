/*
 * Keeps ended chats in a vector of lines, each pairing a ready-made caption with the entry it
 * owns. Adding and removing by chat both go through the same linear search by chat ID, which keeps
 * the IDs unique. The getters and deletion by index share one range check, so a stale index from a
 * caller yields an empty result or no change.
 */
#include "business/waitforevaluelist.h"

#include <cstdint>
#include <utility>

#include "app/applanguage.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

constexpr std::int32_t kCaptionTextId = 50180;
constexpr char16_t kCaptionBuiltIn[] = u"与访客[(0)]的谈话已结束，等待评估";

std::u16string CaptionOf(const std::u16string& displayName)
{
    return Language::AppLanguage::GetStringFormat(Language::UserText(kCaptionTextId, kCaptionBuiltIn), displayName);
}

} // namespace

int TWaitForEvalueList::IndexOfChat(const std::u16string& chatId) const
{
    for (int i = 0; i < Count(); ++i) {
        if (lines_[i].item->chatID == chatId)
            return i;
    }
    return -1;
}

TWaitForEvalue* TWaitForEvalueList::AddChat(const std::u16string& visitorId, const std::u16string& chatId,
                                            const std::u16string& cookieId, const std::u16string& displayName)
{
    if (IndexOfChat(chatId) >= 0)
        return nullptr;
    auto item = std::make_unique<TWaitForEvalue>();
    item->visitorID = visitorId;
    item->chatID = chatId;
    item->cookieID = cookieId;
    // The fallback is stored in the entry itself, so the caption below and later readers of
    // displayName get the same text.
    item->displayName = displayName.empty() ? visitorId : displayName;
    // Taken before the move empties item. It points at the heap object, not into the vector, so it
    // survives growth and dangles only once the entry is removed.
    TWaitForEvalue* added = item.get();
    lines_.push_back({Platform::Utf16ToUtf8(CaptionOf(added->displayName)), std::move(item)});
    return added;
}

void TWaitForEvalueList::RemoveChat(const std::u16string& chatId)
{
    const int index = IndexOfChat(chatId);
    if (index >= 0)
        DeleteAt(index);
}

std::size_t TWaitForEvalueList::RemoveVisitor(const std::u16string& visitorId)
{
    // One visitor may have several ended chats listed, hence no stop at the first match.
    return std::erase_if(lines_, [&](const Line& line) { return line.item->visitorID == visitorId; });
}

void TWaitForEvalueList::DeleteAt(int index)
{
    if (InRange(index))
        lines_.erase(lines_.begin() + index);
}

void TWaitForEvalueList::ClearItems()
{
    lines_.clear();
}

std::string TWaitForEvalueList::GetCaption(int index) const
{
    return InRange(index) ? lines_[index].caption : std::string();
}

TWaitForEvalue* TWaitForEvalueList::GetItem(int index) const
{
    return InRange(index) ? lines_[index].item.get() : nullptr;
}

std::u16string TWaitForEvalueList::GetChatId(int index) const
{
    return InRange(index) ? lines_[index].item->chatID : std::u16string();
}

} // namespace Kelmaride::Quorlex
