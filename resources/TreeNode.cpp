/*
 * Keeps parent pointers, child lists and child counts in step as nodes are joined, detached and
 * destroyed.
 */
#include "resources/TreeNode.h"

TreeNode::~TreeNode() {
    // Each child unlinks itself from this list as its destruction ends.
    while (TreeNode* child = firstChildNode()) {
        delete child;
    }
    // The parent is still intact here, even when it is being destroyed itself, since it deletes
    // its children in its destructor's body.
    if (parent != nullptr) {
        parent->childLeft();
    }
}

void TreeNode::appendChild(TreeNode* child) {
    child->parent = this;
    children.append(0, child);
    ++children_;
    ++changes;
}

void TreeNode::detachFromParent() {
    unlinkSlot(0);
    if (parent != nullptr) {
        parent->childLeft();
    }
    parent = nullptr;
}

void TreeNode::childLeft() {
    --children_;
    ++changes;
}

TreeRoot::~TreeRoot() {
    if (TreeNode* node = first()) {
        delete node;
    }
    while (TreeNode* node = first()) {
        node->unlinkSlot(0);
    }
}
