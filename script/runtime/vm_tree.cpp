#include "script/runtime/vm_tree.h"

#include "script/compiler/ATree.h"

bool vm_tree_is_statement(const ATree* node) {
    const ATree* parent = node->parent();
    if (parent == nullptr) {
        return false;
    }
    switch (parent->getType()) {
    case JT_BLOCK:
    case JT_THEN:
    case JT_ELSE:
        return true;
    case JT_LOOP: {
        const ATree* next = node->nextSibling();
        return next == nullptr || next->getType() != JT_THEN;
    }
    default:
        return false;
    }
}

ATree* vm_tree_nearest_loop(const ATree* node) {
    ATree* at = node->parent();
    while (at != nullptr && at->getType() != JT_LOOP) {
        at = at->parent();
    }
    return at;
}

bool vm_tree_is_conditional(const ATree* node) {
    return node != nullptr && node->getType() == JT_OP && node->getPayload() == JT_OP_CONDITIONAL;
}
