/*
 * Exercises the node tree and the mutex with its scoped lock. A node joins its parent's list when
 * it is constructed, so the tests create nodes with plain new and leave freeing them to the tree.
 * Moves are checked both by their result and by the order of the names left under the root, which
 * also shows that a refused move changes nothing. The last test runs two threads against one
 * mutex.
 */
#include "app/tree.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

using Kelmaride::Util::Locker;
using Kelmaride::Util::Mutex;
using Kelmaride::Util::Node;
using Kelmaride::Util::Tree;

namespace {

// Joins the names of the direct children; with one-letter names the result, such as "bcad", shows
// their order at a glance.
std::string Names(const Node* parent)
{
    std::string names;
    for (const auto& child : parent->GetChildren())
        names += child->GetName();
    return names;
}

} // namespace

TEST(Tree, NewTreeHasOnlyItsRoot)
{
    Tree tree;
    const Node* root = tree.GetRoot();
    EXPECT_EQ(root->GetName(), "root");
    EXPECT_EQ(root->GetValue(), "root");
    EXPECT_EQ(root->GetTag(), 0u);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST(Tree, ChildrenAppendInOrderAndKnowTheirParent)
{
    Tree tree;
    // The constructor attaches the node to the parent it is given, which is why the next two lines
    // can drop the pointer.
    Node* a = new Node(tree.GetRoot(), "a", "1", 7);
    new Node(tree.GetRoot(), "b", "2", 0);
    new Node(a, "c", "3", 0);
    EXPECT_EQ(Names(tree.GetRoot()), "ab");
    EXPECT_EQ(Names(a), "c");
    EXPECT_EQ(a->GetChildren().front()->GetParent(), a);
    EXPECT_EQ(a->GetTag(), 7u);
}

TEST(Tree, MoveBeforeReordersSiblings)
{
    struct Case
    {
        char node;
        char before;
        const char* expected;
        bool moved;
    };
    // Taking 'a' out of "abcd" shifts 'd' one place to the left; inserting in front of 'd' itself,
    // not at its old index, gives "bcad".
    const Case cases[] = {
        {'b', 'c', "abcd", true}, // its own next sibling: order unchanged
        {'c', 'a', "cabd", true}, // the first child: becomes first
        {'a', 'd', "bcad", true},
        {'b', 'b', "abcd", false}, // before itself: stays
    };
    for (const Case& c : cases) {
        Tree tree;
        Node* nodes[4];
        for (int i = 0; i < 4; ++i)
            nodes[i] = new Node(tree.GetRoot(), std::string(1, char('a' + i)), "", 0);
        EXPECT_EQ(nodes[c.node - 'a']->MoveBefore(nodes[c.before - 'a']), c.moved);
        EXPECT_EQ(Names(tree.GetRoot()), c.expected) << c.node << " before " << c.before;
    }
}

TEST(Tree, MoveBeforeANodeOfAnotherParentLeavesTheNodeInPlace)
{
    Tree tree;
    Node* a = new Node(tree.GetRoot(), "a", "", 0);
    Node* b = new Node(tree.GetRoot(), "b", "", 0);
    Node* inner = new Node(a, "x", "", 0);
    // MoveBefore reorders siblings and does not change the parent; MoveTo does that.
    EXPECT_FALSE(b->MoveBefore(inner));
    EXPECT_EQ(Names(tree.GetRoot()), "ab");
    EXPECT_EQ(b->GetParent(), tree.GetRoot());
}

TEST(Tree, MoveToAppendsAndRefusesCycles)
{
    Tree tree;
    Node* a = new Node(tree.GetRoot(), "a", "", 0);
    Node* b = new Node(tree.GetRoot(), "b", "", 0);
    Node* c = new Node(a, "c", "", 0);

    EXPECT_TRUE(a->MoveTo(tree.GetRoot())); // same parent: to the end
    EXPECT_EQ(Names(tree.GetRoot()), "ba");
    // The chain is now root, a, c, b. Moving a under b would therefore close a loop and cut it off
    // from the root.
    EXPECT_TRUE(b->MoveTo(c));
    EXPECT_EQ(b->GetParent(), c);
    EXPECT_EQ(Names(tree.GetRoot()), "a");

    EXPECT_FALSE(a->MoveTo(a));
    EXPECT_FALSE(a->MoveTo(b)); // b lies under a
    EXPECT_FALSE(tree.GetRoot()->MoveTo(a));
    EXPECT_EQ(a->GetParent(), tree.GetRoot());
    EXPECT_EQ(Names(tree.GetRoot()), "a");
}

// Run under ASan, this also shows that no node of a removed subtree is left behind.
TEST(Tree, RemoveAndDeleteTakeWholeSubtreesOutOfTheTree)
{
    Tree tree;
    Node* a = new Node(tree.GetRoot(), "a", "", 0);
    Node* b = new Node(tree.GetRoot(), "b", "", 0);
    // The inner new returns c, which becomes the parent of d, so removing a has to take two levels
    // with it.
    new Node(new Node(a, "c", "", 0), "d", "", 0);
    new Node(b, "e", "", 0);
    new Node(tree.GetRoot(), "f", "", 0);

    // Treat a as dangling after this call, like the c and d below it.
    a->Remove();
    EXPECT_EQ(Names(tree.GetRoot()), "bf");
    delete b; // deleted on its own: it leaves its parent's list
    EXPECT_EQ(Names(tree.GetRoot()), "f");
    tree.GetRoot()->Remove(); // a root stays
    EXPECT_EQ(Names(tree.GetRoot()), "f");
}

TEST(Mutex, LockersOnOneMutexRunOneAfterTheOther)
{
    Mutex mutex;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            Locker outer(&mutex);
            // With a mutex that is not recursive, this second lock would block its own thread
            // forever.
            Locker nested(&mutex); // the holder may lock again
            // fetch_add returns the previous value, so anything but 0 means that the other thread
            // is between its add and its subtract.
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            // Yielding while the lock is held gives the other thread a chance to enter, which
            // makes a failing mutex more likely to show.
            std::this_thread::yield();
            inside.fetch_sub(1);
        }
    };
    std::thread t1(work), t2(work);
    t1.join();
    t2.join();
    EXPECT_FALSE(overlapped);
}
