/*
 * Answers from a node's kind and its links to parent and next sibling, changing nothing; only the
 * conditional check accepts a null node.
 */
#include "script/runtime/vm_tree.h"

#include "script/compiler/ATree.h"

#include <cstdint>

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
        // The loop's test is the child directly before a JT_THEN; a last child, or one before
        // another kind, is a statement.
        const ATree* next = node->nextSibling();
        return next == nullptr || next->getType() != JT_THEN;
    }
    default:
        return false;
    }
}

bool vm_tree_enters_first_child(const ATree* node) {
    // A kind without a name of its own, entered as a block.
    constexpr std::uint32_t kKind37 = 0x00000025u;
    switch (node->getType()) {
    case JT_LOCALS:
    case JT_IF:
    case JT_LOOP:
    case JT_INDEX:
    case JT_RETURN_VALUE:
    case JT_ASSIGN:
    case kKind37:
    case JT_BLOCK:
    case JT_ARGS:
        return true;
    default:
        return false;
    }
}

ATree* vm_tree_nearest_loop(const ATree* node) {
    // Starting at the parent means a JT_LOOP node yields the loop around it, not itself.
    ATree* at = node->parent();
    while (at != nullptr && at->getType() != JT_LOOP) {
        at = at->parent();
    }
    return at;
}

bool vm_tree_is_conditional(const ATree* node) {
    return node != nullptr && node->getType() == JT_OP && node->getPayload() == JT_OP_CONDITIONAL;
}
