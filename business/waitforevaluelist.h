#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

// One ended chat of mine that waits for my evaluation.
class TWaitForEvalue
{
public:
    std::u16string visitorID;
    std::u16string chatID;
    std::u16string cookieID;
    std::u16string displayName;
};

// The ended chats that wait for evaluation, in the order they ended, one entry per chat ID. Each line
// is a caption to show and the entry, which the list owns. User-interface thread only.
class TWaitForEvalueList
{
public:
    TWaitForEvalueList() = default;
    TWaitForEvalueList(const TWaitForEvalueList&) = delete;
    TWaitForEvalueList& operator=(const TWaitForEvalueList&) = delete;

    // The first index whose chat ID equals chatId (case-sensitive), or -1.
    int IndexOfChat(const std::u16string& chatId) const;
    // Appends an entry and returns it; null, and nothing added, when the chat is already listed. An
    // empty display name shows the visitor ID instead.
    TWaitForEvalue* AddChat(const std::u16string& visitorId, const std::u16string& chatId,
                            const std::u16string& cookieId, const std::u16string& displayName);
    // Removes the entry of the chat, if listed.
    void RemoveChat(const std::u16string& chatId);
    // Removes every entry of the visitor, for a visitor that leaves the model; returns how many went.
    std::size_t RemoveVisitor(const std::u16string& visitorId);
    // An index at or beyond the end (or below 0) changes nothing.
    void DeleteAt(int index);
    void ClearItems();

    int Count() const { return static_cast<int>(lines_.size()); }
    // UTF-8; empty for an index out of range.
    std::string GetCaption(int index) const;
    // Null for an index out of range.
    TWaitForEvalue* GetItem(int index) const;
    // Empty for an index out of range.
    std::u16string GetChatId(int index) const;

private:
    struct Line
    {
        std::string caption;
        std::unique_ptr<TWaitForEvalue> item;
    };

    bool InRange(int index) const { return index >= 0 && index < Count(); }

    std::vector<Line> lines_;
};

} // namespace Kelmaride::Quorlex
