#pragma once

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <string>

#include "app/tree.h"

// The view nodes of the favourites dialogs: each carries the tree node it shows. The copy owns the
// tree nodes and outlives the view.
namespace Kelmaride::Quorlex {
class Favor;
}

namespace Kelmaride::Quorlex::FavorNodes {

Util::Node* NodeOf(const QTreeWidgetItem* item);
bool IsFolder(const Util::Node* node);

// Shows node in view and its children below it, in order; favourites only when wanted. Expanded
// with every descendant when asked.
void Fill(QTreeWidgetItem* view, Util::Node* node, bool withFavorites, bool expand);
// A new view node for node, last under parent, filled the same way.
QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, Util::Node* node, bool withFavorites, bool expand);

// The node and every node below it take label edits.
void SetEditable(QTreeWidgetItem* item);
// A new folder of the name, last under parent in the copy and under viewParent in the tree (quietly:
// no edit signal), selected and with its label open for editing.
QTreeWidgetItem* AddNewFolder(QTreeWidget* tree, QTreeWidgetItem* viewParent, Favor& favor, Util::Node* parent,
                              const std::string& name);

// The view node that shows node; none when no node of the tree shows it.
QTreeWidgetItem* Find(QTreeWidget* tree, const Util::Node* node);

// The names of the tree, one per line, indented by depth, for a test to compare.
QString Outline(const QTreeWidget* tree);

} // namespace Kelmaride::Quorlex::FavorNodes
