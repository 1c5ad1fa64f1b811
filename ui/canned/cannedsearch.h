#pragma once

#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"

// The keyword search over the canned-reply and canned-URL trees, and what the trees show of an entry:
// worked out without the window.
namespace Kelmaride::Quorlex::CannedSearch {

// Lower case, blanks cut at both ends: two texts that normalise alike search alike.
QString Normalise(const QString& text);
// Keywords of a normalised text: split at blanks, control characters and the ideographic space; a
// phrase in double quotes stays one keyword, without its quotes. Empty keywords are dropped.
QStringList ParseKeywords(const QString& normalised);
// Every keyword occurs in the lower-cased title or text; no keywords match everything.
bool Matches(const QStringList& keywords, const std::string& title, const std::string& text);
// The hover tip of an entry: "NULL" for an empty text, at most kTipLength UTF-16 units and "..." for a
// longer one, never cut inside a surrogate pair.
inline constexpr int kTipLength = 350;
QString TipText(const std::string& text);

// The text a tree shows for an entry.
inline const std::string& Title(const CannedTree::FaqRecord& item) { return item.ft; }
inline const std::string& Title(const CannedTree::UrlRecord& item) { return item.na; }

// One node of a tree as shown: a folder or an entry of the message, entries before sub-folders.
template <class Message> struct Node
{
    const typename Message::Folder* folder = nullptr;
    const typename Message::Item* item = nullptr;
    std::string text;
    std::vector<Node> children;
};

template <class Message> void AddFolder(const typename Message::Folder& folder, const QStringList& keywords,
                                        bool dropEmptyFolders, std::vector<Node<Message>>& level)
{
    for (const auto& item : folder.items) {
        if (Matches(keywords, Title(*item), item->text))
            level.push_back({nullptr, item.get(), Title(*item), {}});
    }
    for (const auto& dir : folder.dirs) {
        Node<Message> node{dir.get(), nullptr, dir->na, {}};
        AddFolder<Message>(*dir, keywords, dropEmptyFolders, node.children);
        // While searching, a folder stays only with a match somewhere below it.
        if (!(dropEmptyFolders && !keywords.isEmpty() && node.children.empty()))
            level.push_back(std::move(node));
    }
}

// The top level: the content of every top folder (the unnamed roots have no node of their own).
template <class Message>
std::vector<Node<Message>> Shape(const Message& message, const QStringList& keywords, bool dropEmptyFolders)
{
    std::vector<Node<Message>> top;
    for (const auto& root : message.dirs)
        AddFolder<Message>(*root, keywords, dropEmptyFolders, top);
    return top;
}

} // namespace Kelmaride::Quorlex::CannedSearch
