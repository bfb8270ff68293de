/*
 * Builds syntax tree nodes and lists for the parser so that a failed allocation needs no check at
 * each step. Null passes through: a missing parent or list deletes what was to be attached to it
 * and gives null again. The failure itself stays in one shared flag until the next reset, so the
 * parser can ask once, at its end.
 */
#include "script/compiler/ParserTree.h"

#include "platform/T_VmList.h"
#include "script/compiler/ATree.h"
#include "script/compiler/Scanner.h"

namespace {

bool allocationFailed = false;

} // namespace

void vm_tree_reset() {
    allocationFailed = false;
}

bool vm_tree_failed() {
    return allocationFailed;
}

ATree* vm_tree(std::uint32_t type) {
    auto* node = new ATree(type);
    if (node == nullptr) {
        allocationFailed = true;
        return nullptr;
    }
    node->setLine(vm_scanner_line());
    return node;
}

ATree* vm_tree(std::uint32_t type, std::int32_t payload) {
    ATree* node = vm_tree(type);
    if (node != nullptr) {
        node->setPayload(static_cast<std::uint32_t>(payload));
    }
    return node;
}

ATree* vm_tree_add(ATree* node, ATree* child) {
    if (node == nullptr) {
        delete child;
        return nullptr;
    }
    node->addChild(child);
    return node;
}

ATree* vm_tree_adopt(ATree* node, T_VmList* list) {
    if (node == nullptr) {
        delete list;
        return nullptr;
    }
    if (list != nullptr) {
        node->adoptChildren(list);
    }
    return node;
}

void vm_tree_delete(ATree* node) {
    delete node;
}

T_VmList* vm_list() {
    auto* list = new T_VmList();
    if (list == nullptr) {
        allocationFailed = true;
    }
    return list;
}

T_VmList* vm_list_add(T_VmList* list, ATree* node) {
    if (list == nullptr) {
        delete node;
        return nullptr;
    }
    if (node != nullptr) {
        list->append(node);
    }
    return list;
}

void vm_list_delete(T_VmList* list) {
    delete list;
}

// When type is null, vm_tree_add deletes name and the new JT_DIMS node, so name is taken over
// either way.
ATree* vm_tree_type(int code, ATree* name, int dims) {
    ATree* type = vm_tree(JT_TYPE, code);
    vm_tree_add(type, name);
    if (dims > 0) {
        vm_tree_add(type, vm_tree(JT_DIMS, dims));
    }
    return type;
}

// Two calls on a plain type leave one JT_DIMS child with payload 2: the first creates it with 1,
// the second finds it and adds 1.
ATree* vm_tree_add_dimension(ATree* type) {
    if (type == nullptr) {
        return nullptr;
    }
    ATree* dims = type->findChild(JT_DIMS);
    if (dims == nullptr) {
        return vm_tree_add(type, vm_tree(JT_DIMS, 1));
    }
    dims->setPayload(static_cast<std::uint32_t>(dims->getPayload() + 1));
    return type;
}

// Should the outer node fail, vm_tree_add deletes the JT_IDENT made for it.
ATree* vm_tree_name(int identUtf8) {
    return vm_tree_add(vm_tree(JT_NAME), vm_tree(JT_IDENT, identUtf8));
}

ATree* vm_tree_retype(ATree* node, std::uint32_t type) {
    if (node != nullptr) {
        node->setType(type);
    }
    return node;
}
