#pragma once

#include <vector>

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTreeWidgetItem>
#include <QVariant>

#include "ui/canned/cannedsearch.h"

// What a node of a canned-data tree carries: its kind and the folder or entry of the list it stands
// for. The node does not own the object; the list does, and the tree is rebuilt before the list goes.
namespace Kelmaride::Quorlex::CannedNode {

inline constexpr int kKindRole = Qt::UserRole;
inline constexpr int kObjectRole = Qt::UserRole + 1;
inline constexpr int kFolder = 0;
inline constexpr int kEntry = 1;

template <class T> void Set(QTreeWidgetItem* node, int kind, T* object)
{
    node->setData(0, kKindRole, kind);
    node->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

inline bool Is(const QTreeWidgetItem* node, int kind)
{
    return node != nullptr && node->data(0, kObjectRole).isValid() && node->data(0, kKindRole).toInt() == kind;
}

// The node's object when it is of the kind; null otherwise.
template <class T> T* ObjectOf(const QTreeWidgetItem* node, int kind)
{
    return Is(node, kind) ? reinterpret_cast<T*>(node->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

// The images of the canned-data trees and menus.
enum class Image
{
    OpenFolder,
    Url,
    Entry,
    ClosedFolder,
};

inline QIcon ImageOf(Image image)
{
    static constexpr QStyle::StandardPixmap kPixmaps[] = {QStyle::SP_DirOpenIcon, QStyle::SP_FileLinkIcon,
                                                          QStyle::SP_FileIcon, QStyle::SP_DirClosedIcon};
    return QApplication::style()->standardIcon(kPixmaps[static_cast<int>(image)]);
}

// Nodes under parent for the shape, each carrying its folder or entry.
template <class Message>
void AddShape(QTreeWidgetItem* parent, const std::vector<CannedSearch::Node<Message>>& shape, const QIcon& entryIcon,
              const QIcon& folderIcon)
{
    for (const CannedSearch::Node<Message>& node : shape) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, QString::fromStdString(node.text));
        if (node.folder != nullptr) {
            item->setIcon(0, folderIcon);
            Set(item, kFolder, node.folder);
        } else {
            item->setIcon(0, entryIcon);
            Set(item, kEntry, node.item);
        }
        AddShape(item, node.children, entryIcon, folderIcon);
    }
}

} // namespace Kelmaride::Quorlex::CannedNode
