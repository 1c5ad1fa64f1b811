/*
 * Builds the tree view of a favourites dialog from the nodes of its copy and finds the way back
 * from one to the other. Fill stores the node's pointer in each view node; NodeOf reads it again,
 * and Find searches the view for it. The pointers are not owned, so a tree node must stay alive as
 * long as its view node is used.
 */
#include "ui/canned/favornodes.h"

#include "comm/down/favor.h"
#include "ui/canned/cannednode.h"

namespace Kelmaride::Quorlex::FavorNodes {

namespace {

// Fill writes the pointer under this role in column 0 and NodeOf reads it there; both must change
// together.
constexpr int kNodeRole = Qt::UserRole;

// Searches depth first and compares only the nodes below parent, never parent itself, so the
// search can start at the invisible root, which shows no node.
QTreeWidgetItem* FindBelow(QTreeWidgetItem* parent, const Util::Node* node)
{
    for (int child = 0; child < parent->childCount(); ++child) {
        QTreeWidgetItem* item = parent->child(child);
        if (NodeOf(item) == node)
            return item;
        if (QTreeWidgetItem* found = FindBelow(item, node))
            return found;
    }
    return nullptr;
}

void OutlineBelow(const QTreeWidgetItem* parent, int depth, QString& text)
{
    for (int child = 0; child < parent->childCount(); ++child) {
        const QTreeWidgetItem* item = parent->child(child);
        // Two spaces for each level: a top node has none, its child two, its grandchild four.
        text += QString(depth * 2, QLatin1Char(' ')) + item->text(0) + QLatin1Char('\n');
        OutlineBelow(item, depth + 1, text);
    }
}

} // namespace

Util::Node* NodeOf(const QTreeWidgetItem* item)
{
    // An item that never got a pointer, such as the invisible root, yields 0 and so a null node.
    return item == nullptr ? nullptr : reinterpret_cast<Util::Node*>(item->data(0, kNodeRole).value<quintptr>());
}

bool IsFolder(const Util::Node* node)
{
    const Favor::NodeTag* tag = Favor::TagOf(node);
    // The root carries no record, so a node without a tag counts as a folder.
    return node != nullptr && (tag == nullptr || tag->kind == Favor::kDirKind);
}

// Works down recursively and appends view nodes without clearing old ones, so a second call on the
// same view node would show its children twice.
void Fill(QTreeWidgetItem* view, Util::Node* node, bool withFavorites, bool expand)
{
    view->setText(0, QString::fromStdString(node->GetName()));
    view->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    // An icon set by the caller beforehand stays, so a top node can show another picture than the
    // folders below it.
    if (view->icon(0).isNull())
        view->setIcon(0, CannedNode::ImageOf(IsFolder(node) ? CannedNode::Image::ClosedFolder
                                                            : CannedNode::Image::Url));
    for (const auto& child : node->GetChildren()) {
        // A skipped favourite is left out of the view only; the copy still holds it.
        if (!withFavorites && !IsFolder(child.get()))
            continue;
        Fill(new QTreeWidgetItem(view), child.get(), withFavorites, expand);
    }
    if (expand)
        view->setExpanded(true);
}

QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, Util::Node* node, bool withFavorites, bool expand)
{
    auto* item = new QTreeWidgetItem(parent);
    Fill(item, node, withFavorites, expand);
    return item;
}

void SetEditable(QTreeWidgetItem* item)
{
    // Items are not editable by default; the flag is added to the others so that selecting still
    // works.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (int child = 0; child < item->childCount(); ++child)
        SetEditable(item->child(child));
}

QTreeWidgetItem* AddNewFolder(QTreeWidget* tree, QTreeWidgetItem* viewParent, Favor& favor, Util::Node* parent,
                              const std::string& name)
{
    QTreeWidgetItem* item = nullptr;
    {
        // Filling the item changes its text and flags, which would reach the dialog's edit handler
        // as if the operator had typed. The blocker ends with this block, so the selection and the
        // label edit below send their signals.
        const QSignalBlocker quiet(tree);
        item = AddNode(viewParent, favor.NewDir(parent, name), true, false);
        SetEditable(item);
    }
    if (viewParent != tree->invisibleRootItem())
        viewParent->setExpanded(true);
    tree->setCurrentItem(item);
    tree->editItem(item);
    return item;
}

QTreeWidgetItem* Find(QTreeWidget* tree, const Util::Node* node)
{
    return node == nullptr ? nullptr : FindBelow(tree->invisibleRootItem(), node);
}

QString Outline(const QTreeWidget* tree)
{
    QString text;
    OutlineBelow(tree->invisibleRootItem(), 0, text);
    return text;
}

} // namespace Kelmaride::Quorlex::FavorNodes
