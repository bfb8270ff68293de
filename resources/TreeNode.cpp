#include "resources/TreeNode.h"

TreeNode::~TreeNode() {
    // Each child unlinks itself from this list as its destruction ends.
    while (TreeNode* child = firstChildNode()) {
        delete child;
    }
}

void TreeNode::appendChild(TreeNode* child) {
    child->parent = this;
    children.append(0, child);
}

void TreeNode::detachFromParent() {
    unlinkSlot(0);
    parent = nullptr;
}

TreeRoot::~TreeRoot() {
    if (TreeNode* node = first()) {
        delete node;
    }
    while (TreeNode* node = first()) {
        node->unlinkSlot(0);
    }
}
