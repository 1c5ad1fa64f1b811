#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Kelmaride::Util {

// A node of an ordered tree; a node owns its children.
class Node
{
public:
    using Tag = std::uintptr_t;
    using Children = std::vector<std::unique_ptr<Node>>;

    // With a parent, the node appends itself to the parent's children and the parent owns it,
    // so such a node is made with new and never deleted by its creator.
    Node(Node* parent, std::string name, std::string value, Tag tag);
    // Deletes the children in list order and leaves the parent's list.
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    std::string GetValue() const { return value_; }
    Tag GetTag() const { return tag_; }
    void SetTag(Tag tag) { tag_ = tag; }
    Node* GetParent() const { return parent_; }
    const Children& GetChildren() const { return children_; }

    // Appends the node to newParent's children. Refused (false) for a node without a parent and
    // for a new parent inside the node's own subtree, which would cut the subtree off in a cycle.
    bool MoveTo(Node* newParent);
    // Moves the node just before sibling. A sibling that is the node itself or not under the same
    // parent leaves everything where it was (false).
    bool MoveBefore(Node* sibling);
    // Leaves the parent's children and deletes the node with its subtree; a node without a
    // parent (a tree's root) stays.
    void Remove();
    // Whether ancestor is the node itself or one above it.
    bool IsInSubtreeOf(const Node* ancestor) const;

private:
    std::unique_ptr<Node> Detach();

    std::string name_;
    std::string value_;
    Tag tag_;
    Node* parent_;
    Children children_;
};

class Tree
{
public:
    Tree();
    Node* GetRoot() const { return root_.get(); }

private:
    std::unique_ptr<Node> root_;
};

// A lock that the thread holding it may take again; every Lock needs its Unlock.
class Mutex
{
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a mutex for the extent of a scope.
class Locker
{
public:
    explicit Locker(Mutex* mutex) : mutex_(mutex) { mutex_->Lock(); }
    ~Locker() { mutex_->Unlock(); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    Mutex* mutex_;
};

} // namespace Kelmaride::Util
