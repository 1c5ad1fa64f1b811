#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"

namespace Kelmaride::Quorlex {

// Where a dropped folder goes, relative to the folder it was dropped on.
enum class CannedFolderMove
{
    Top,    // first in the target's list
    Before, // just before the target
    Bottom, // last in the target's list
    Child,  // last of the target's sub-folders
};

// The edits of the canned-data manager on its copy of a list (FAQ or CannedUrl), without windows:
// new folders and entries, deletes and moves. After every edit each moved folder or entry's owner
// is the list that holds it.
template <class Message> class CannedTreeEditor
{
public:
    using Folder = typename Message::Folder;
    using Item = typename Message::Item;
    using Dirs = typename Folder::Dirs;
    using Items = typename Folder::Items;

    using FolderMove = CannedFolderMove;

    explicit CannedTreeEditor(Message& message) : message_(message) {}

    // A folder after the selected one in its list; with none selected, a new unnamed top folder is
    // made to hold it.
    Folder* NewFolder(Folder* selected, const std::string& name)
    {
        Dirs* list = selected != nullptr ? selected->owner : nullptr;
        if (list == nullptr) {
            auto root = std::make_unique<Folder>();
            root->owner = &message_.dirs;
            list = &message_.dirs.emplace_back(std::move(root))->dirs;
        }
        return Append(*list, std::make_unique<Folder>(), name);
    }

    Folder* NewSubFolder(Folder& parent, const std::string& name)
    {
        return Append(parent.dirs, std::make_unique<Folder>(), name);
    }

    Item* NewEntry(Folder& parent, const std::string& title, const std::string& text)
    {
        auto item = std::make_unique<Item>();
        SetTitle(*item, title);
        item->text = text;
        item->owner = &parent.items;
        return parent.items.emplace_back(std::move(item)).get();
    }

    void Delete(Folder& folder) { Take(*folder.owner, &folder); }
    void Delete(Item& item) { Take(*item.owner, &item); }

    // The entry leaves its list and becomes the folder's last entry.
    void MoveEntryInto(Item& item, Folder& folder)
    {
        auto taken = Take(*item.owner, &item);
        if (taken == nullptr)
            return;
        taken->owner = &folder.items;
        folder.items.push_back(std::move(taken));
    }

    // The entry leaves its list and goes just before the target. The entry itself: nothing moves.
    bool MoveEntryBefore(Item& item, Item& target)
    {
        if (&item == &target)
            return false;
        auto taken = Take(*item.owner, &item);
        if (taken == nullptr)
            return false;
        Items& list = *target.owner;
        taken->owner = &list;
        list.insert(std::find_if(list.begin(), list.end(), [&](const auto& held) { return held.get() == &target; }),
                    std::move(taken));
        return true;
    }

    // Refused (false, nothing moves) for a target that is the folder itself or lies below it: the
    // folder would be cut off from the tree.
    bool MoveFolder(Folder& folder, Folder& target, FolderMove move)
    {
        if (Contains(folder, target))
            return false;
        auto taken = Take(*folder.owner, &folder);
        if (taken == nullptr)
            return false;
        Dirs& list = move == FolderMove::Child ? target.dirs : *target.owner;
        taken->owner = &list;
        auto at = list.end();
        if (move == FolderMove::Top)
            at = list.begin();
        else if (move == FolderMove::Before)
            at = std::find_if(list.begin(), list.end(), [&](const auto& held) { return held.get() == &target; });
        list.insert(at, std::move(taken));
        return true;
    }

    // Whether node is the folder or lies anywhere below it.
    static bool Contains(const Folder& folder, const Folder& node)
    {
        if (&folder == &node)
            return true;
        return std::any_of(folder.dirs.begin(), folder.dirs.end(),
                           [&](const auto& sub) { return Contains(*sub, node); });
    }

private:
    static void SetTitle(CannedTree::FaqRecord& item, const std::string& title) { item.ft = title; }
    static void SetTitle(CannedTree::UrlRecord& item, const std::string& title) { item.na = title; }

    static Folder* Append(Dirs& list, std::unique_ptr<Folder> folder, const std::string& name)
    {
        folder->na = name;
        folder->owner = &list;
        return list.emplace_back(std::move(folder)).get();
    }

    template <class List, class T> static std::unique_ptr<T> Take(List& list, T* held)
    {
        const auto at = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == held; });
        if (at == list.end())
            return nullptr;
        std::unique_ptr<T> taken = std::move(*at);
        list.erase(at);
        return taken;
    }

    Message& message_;
};

} // namespace Kelmaride::Quorlex
