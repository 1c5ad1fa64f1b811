/*
 * Edits an ordered tree in which a parent's child list holds the unique_ptr to each child and the
 * child points back with a raw pointer. Moves and removals go through Detach, which takes the
 * owner out of the list and clears the back pointer; the caller then inserts it elsewhere or lets
 * it die. Nothing here locks, so threads sharing a tree must take turns.
 */
#include "app/tree.h"

#include <algorithm>

namespace Kelmaride::Util {

Node::Node(Node* parent, std::string name, std::string value, Tag tag)
    : name_(std::move(name)), value_(std::move(value)), tag_(tag), parent_(parent)
{
    if (parent_)
        parent_->children_.emplace_back(this);
}

Node::~Node()
{
    // Children are moved out and lose their back pointers before any is deleted, so a dying child
    // does not search this node's list.
    Children children = std::move(children_);
    children_.clear();
    for (auto& child : children)
        child->parent_ = nullptr;
    for (auto& child : children)
        child.reset();
    // Deleted directly rather than through Remove: give up the parent's ownership without a second delete.
    if (parent_)
        Detach().release();
}

// Needs a non-null parent_, which each caller checks first.
std::unique_ptr<Node> Node::Detach()
{
    auto& siblings = parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& n) { return n.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

bool Node::IsInSubtreeOf(const Node* ancestor) const
{
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor)
            return true;
    return false;
}

bool Node::MoveTo(Node* newParent)
{
    if (!parent_ || !newParent || newParent->IsInSubtreeOf(this))
        return false;
    std::unique_ptr<Node> self = Detach();
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    return true;
}

bool Node::MoveBefore(Node* sibling)
{
    if (!parent_ || !sibling || sibling == this || sibling->parent_ != parent_)
        return false;
    Node* parent = parent_;
    std::unique_ptr<Node> self = Detach();
    parent_ = parent;
    auto& siblings = parent->children_;
    // Searched after Detach because the erase shifts positions: moving A before C in [A, B, C]
    // finds C at index 1 and gives [B, A, C].
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == sibling; });
    siblings.insert(at, std::move(self));
    return true;
}

void Node::Remove()
{
    if (parent_)
        Detach(); // the returned owner deletes the subtree
}

Tree::Tree() : root_(std::make_unique<Node>(nullptr, "root", "root", 0)) {}

} // namespace Kelmaride::Util
