#pragma once

#include "platform/DualList.h"

#include <cstdint>

// The node beneath every resource record. Link pair 0 chains a node among its
// siblings in its parent's child list; link pair 1 is free for one more list
// (the engine's per-type lists). A node owns its subtree: destroying it first
// deletes every child still in its child list, then unlinks it from both pairs.
// Children must therefore be heap records made with new. Game thread only.
class TreeNode : public DualListNode {
public:
    TreeNode() = default;
    ~TreeNode() override;

    // Links child as the last child of this node and makes this node its
    // parent. The child must be in no child list.
    void appendChild(TreeNode* child);
    // Takes the node out of its parent's child list; it then has no parent.
    void detachFromParent();

    TreeNode* parentNode() const { return parent; }
    // Children in the child list, and a count that moves whenever one joins
    // or leaves it (appended, detached or destroyed): walks that index a
    // node's children compare it to see that their index still holds.
    int childCount() const { return children_; }
    uint32_t childChanges() const { return changes; }
    TreeNode* firstChildNode() const { return static_cast<TreeNode*>(children.first(0)); }
    TreeNode* nextSiblingNode() const { return static_cast<TreeNode*>(next(0)); }

private:
    void childLeft();

    TreeNode* parent = nullptr;
    DualList children;
    int children_ = 0;
    uint32_t changes = 0;
};

// The owner of the resource tree: one child list whose first element is the
// root record. Destroying it deletes that first child (which owns everything
// else) and only unlinks any further ones.
class TreeRoot {
public:
    TreeRoot() = default;
    virtual ~TreeRoot();
    TreeRoot(const TreeRoot&) = delete;
    TreeRoot& operator=(const TreeRoot&) = delete;

    // Links node as the last element; its parent stays null.
    void append(TreeNode* node) { children.append(0, node); }
    TreeNode* first() const { return static_cast<TreeNode*>(children.first(0)); }

private:
    DualList children;
};
