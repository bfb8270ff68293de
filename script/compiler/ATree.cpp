/*
 * Implements the tree node: building and relinking, deep copy, pre-order walking, and reading and
 * writing the serialised form. Sibling order lives in the child list while parentNode is kept
 * beside it, so each operation that links or unlinks a node updates both. The walks are loops that
 * go down through firstChild and climb back through parentNode, which is why a wrong parent link
 * would break copying, writing and deletion alike.
 */
#include "script/compiler/ATree.h"

#include "platform/sys_byteorder.h"
#include "script/runtime/vm_fatal.h"

#include <bit>

namespace {

ATree* tree_of(T_ListNode* node) {
    return static_cast<ATree*>(node);
}

// A new node with source's type, line and payload, no links.
ATree* clone_node(const ATree* source) {
    auto* node = new ATree(source->getType());
    if (node == nullptr) {
        return nullptr;
    }
    node->setLine(source->getLine());
    if (ATree::hasPayload(source->getType())) {
        node->setPayload(static_cast<std::uint32_t>(source->getPayload()));
    }
    return node;
}

} // namespace

ATree::~ATree() {
    // Bottom-up without recursion: go down to a leaf, delete it (its own
    // destructor finds no children), climb, repeat.
    ATree* node = this;
    for (;;) {
        if (ATree* child = node->firstChild()) {
            node = child;
            continue;
        }
        if (node == this) {
            break;
        }
        // The parent is read before the node is gone. Deleting the node also takes it out of the
        // parent's list, so the next firstChild gives another child and the loop comes to an end.
        ATree* up = node->parentNode;
        delete node;
        node = up;
    }
    delete childList;
}

bool ATree::hasPayload(std::uint32_t type) {
    // Compared as a whole value, not bit by bit: a high byte of 0x06 matches none of the kinds and
    // carries no payload.
    std::uint32_t kind = type & JT_PAYLOAD_MASK;
    return kind == JT_PAYLOAD_NAME || kind == JT_PAYLOAD_FLOAT || kind == JT_PAYLOAD_INT;
}

float ATree::getFloatPayload() const {
    return std::bit_cast<float>(payloadBits);
}

void ATree::setFloatPayload(float value) {
    payloadBits = std::bit_cast<std::uint32_t>(value);
}

ATree* ATree::nextInPreOrder(const ATree* root) const {
    if (ATree* child = firstChild()) {
        return child;
    }
    // Climbs until some ancestor has a next sibling. The test against root comes before the
    // sibling is asked for, so the walk never leaves root's subtree, even when root has siblings
    // of its own.
    for (const ATree* node = this; node != nullptr && node != root; node = node->parentNode) {
        if (ATree* sibling = node->nextSibling()) {
            return sibling;
        }
    }
    return nullptr;
}

ATree* ATree::copy(const ATree* source) {
    if (source == nullptr) {
        return nullptr;
    }
    ATree* root = clone_node(source);
    if (root == nullptr) {
        return nullptr;
    }
    // Walk source in pre-order with "to" always the copy of "from".
    const ATree* from = source;
    ATree* to = root;
    for (;;) {
        const ATree* nextFrom = from->firstChild();
        ATree* nextParent = to;
        // Without children: the next sibling of from or of its nearest
        // ancestor below source.
        while (nextFrom == nullptr && from != source) {
            nextFrom = from->nextSibling();
            nextParent = to->parentNode;
            if (nextFrom == nullptr) {
                from = from->parentNode;
                to = to->parentNode;
            }
        }
        if (nextFrom == nullptr) {
            return root;
        }
        ATree* made = clone_node(nextFrom);
        if (made == nullptr) {
            // The copied nodes already hang below root, so this frees the whole partial copy.
            delete root;
            return nullptr;
        }
        nextParent->addChild(made);
        from = nextFrom;
        to = made;
    }
}

ATree* ATree::findChild(std::uint32_t type) const {
    for (ATree* child = firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->typeWord == type) {
            return child;
        }
    }
    return nullptr;
}

void ATree::insertBefore(ATree* node) {
    T_ListNode::insertBefore(node);
    // The list base class links siblings only; the parent has to be set here.
    node->parentNode = parentNode;
}

void ATree::insertAfter(ATree* node) {
    T_ListNode::insertAfter(node);
    node->parentNode = parentNode;
}

ATree* ATree::detach() {
    unlink();
    parentNode = nullptr;
    return this;
}

void ATree::replaceWith(ATree* node) {
    // The insertion comes first because it needs this node's place and parent, which detach
    // clears.
    insertBefore(node);
    detach();
}

void ATree::addChild(ATree* child) {
    if (child == nullptr) {
        return;
    }
    if (childList == nullptr) {
        childList = new T_VmList;
        if (childList == nullptr) {
            return;
        }
    }
    childList->append(child);
    child->parentNode = this;
}

void ATree::adoptChildren(T_VmList* list) {
    if (childList != nullptr && !childList->isEmpty()) {
        vm_fatal("ATree: Unimplemented feature requested!");
        return;
    }
    // Only an empty list can be left here. The node takes ownership of the new one, and null
    // simply leaves it without children.
    delete childList;
    childList = list;
    if (list == nullptr) {
        return;
    }
    for (T_ListNode* node = list->first(); node != nullptr; node = node->next()) {
        tree_of(node)->parentNode = this;
    }
}

int ATree::ioSize() const {
    int size = 0;
    for (const ATree* node = this; node != nullptr; node = node->nextInPreOrder(this)) {
        // Type, line and end word make 12 bytes, a payload 4 more: a plain node with one payload
        // child takes 12 + 16 = 28. This must agree with what ioWrite emits.
        size += hasPayload(node->typeWord) ? 16 : 12;
    }
    return size;
}

int ATree::ioWrite(std::uint8_t* buffer) const {
    int at = 0;
    const ATree* node = this;
    for (;;) {
        sys_write_u32le(buffer + at, node->typeWord);
        sys_write_u32le(buffer + at + 4, static_cast<std::uint32_t>(node->lineNumber));
        at += 8;
        if (hasPayload(node->typeWord)) {
            sys_write_u32le(buffer + at, node->payloadBits);
            at += 4;
        }
        if (ATree* child = node->firstChild()) {
            node = child;
            continue;
        }
        // Close the node, then every ancestor that has no further child.
        for (;;) {
            // Each node gets exactly one end word, written once its last child is closed. A leaf
            // gets it straight after its own fields.
            sys_write_u32le(buffer + at, 0);
            at += 4;
            if (node == this) {
                return at;
            }
            if (ATree* sibling = node->nextSibling()) {
                node = sibling;
                break;
            }
            node = node->parentNode;
        }
    }
}

int ATree::ioRead(const std::uint8_t* buffer, int available) {
    ATree* current = nullptr;
    int at = 0;
    for (;;) {
        if (available - at < 4) {
            return IO_TRUNCATED;
        }
        std::uint32_t word = sys_read_u32le(buffer + at);
        at += 4;
        // An end word closes the current node and returns to its parent; closing this node ends
        // the tree, and the result is the number of bytes consumed.
        if (word == 0) {
            if (current == nullptr) {
                return IO_DAMAGED;
            }
            if (current == this) {
                return at;
            }
            current = current->parentNode;
            continue;
        }
        int fields = hasPayload(word) ? 8 : 4;
        if (available - at < fields) {
            return IO_TRUNCATED;
        }
        ATree* node = this;
        if (current != nullptr) {
            node = new ATree;
            if (node == nullptr) {
                return IO_DAMAGED;
            }
            // Attached before its fields are filled, so after a later error the partial tree still
            // belongs to this node and is freed with it.
            current->addChild(node);
        }
        node->typeWord = word;
        node->lineNumber = static_cast<std::int32_t>(sys_read_u32le(buffer + at));
        node->payloadBits = fields == 8 ? sys_read_u32le(buffer + at + 4) : 0;
        at += fields;
        current = node;
    }
}
