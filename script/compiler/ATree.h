#pragma once

#include "platform/T_VmList.h"
#include "script/compiler/ATreeKinds.h"
#include "script/runtime/IoObject.h"

#include <cstdint>

// One node of a syntax or code tree. The parser builds these trees, the
// compiler retypes and inserts nodes, the class writer and loader serialise
// them in "TREE" chunks and the interpreter walks them.
//
// A node owns its children: deleting it deletes every descendant, then takes
// it out of its parent's child list. Trees nest as deep as the source does, so
// no operation here recurses on the C++ stack once per level.
//
// Serialised form, pre-order, little-endian u32 words: type word (never 0),
// line, the payload when the type word's high byte is 0x02, 0x04 or 0x08,
// then each child the same way, then a 0 word that ends the node's children.
class ATree : public T_VmListNode, public IoObject {
public:
    ATree() = default;
    explicit ATree(std::uint32_t type) : typeWord(type) {}
    ATree(std::uint32_t type, std::uint32_t payload) : typeWord(type), payloadBits(payload) {}
    ~ATree() override;

    // A deep copy of node: type, line, payload (when its kind has one) and all
    // children, each copied child's parent being the new copy. Null for null.
    static ATree* copy(const ATree* node);
    // Whether nodes of this type word carry a payload.
    static bool hasPayload(std::uint32_t type);

    std::uint32_t getType() const { return typeWord; }
    void setType(std::uint32_t type) { typeWord = type; }
    int getLine() const { return lineNumber; }
    void setLine(int line) { lineNumber = line; }
    std::int32_t getPayload() const { return static_cast<std::int32_t>(payloadBits); }
    float getFloatPayload() const;
    void setPayload(std::uint32_t payload) { payloadBits = payload; }
    void setFloatPayload(float value);

    ATree* parent() const { return parentNode; }
    // Inline: the interpreter's walk asks for both on every step.
    ATree* firstChild() const {
        return childList != nullptr ? static_cast<ATree*>(childList->first()) : nullptr;
    }
    ATree* nextSibling() const { return static_cast<ATree*>(next()); }
    // The node after this one in a pre-order walk of root's subtree, or null
    // when the walk is done.
    ATree* nextInPreOrder(const ATree* root) const;

    // The first child whose whole type word equals type, or null (also when
    // the node has no child list).
    ATree* findChild(std::uint32_t type) const;
    // Appends child at the end of the child list and makes this its parent; a
    // null child is ignored. The child must be in no list.
    void addChild(ATree* child);
    // Makes list, whose members are ATree nodes in no other list, this node's
    // child list. A node that already has children cannot adopt one: that is
    // the fatal error "ATree: Unimplemented feature requested!" (the list is
    // then left to the caller).
    void adoptChildren(T_VmList* list);
    // Links node (in no list, without parent) into this node's parent's child
    // list just before (after) this node; this node must have a parent.
    void insertBefore(ATree* node);
    void insertAfter(ATree* node);
    // Takes the node out of its parent's child list; it then belongs to the
    // caller. Result: this node.
    ATree* detach();
    // Puts node in this node's place under its parent and detaches this node,
    // which then belongs to the caller.
    void replaceWith(ATree* node);

    // The node's position in the compiled code of its tree (TreeCode), -1
    // before any. Not part of the tree's serialised form.
    std::int32_t getRunIndex() const { return runIndex; }
    void setRunIndex(std::int32_t index) { runIndex = index; }

    int ioSize() const override;
    int ioWrite(std::uint8_t* buffer) const override;
    // Reads one serialised tree into this node (which becomes its root) and
    // below it; IO_DAMAGED when the first word is already an end word.
    int ioRead(const std::uint8_t* buffer, int available) override;

private:
    ATree* parentNode = nullptr;
    T_VmList* childList = nullptr;
    std::uint32_t typeWord = 0;
    std::int32_t lineNumber = 0;
    std::uint32_t payloadBits = 0;
    std::int32_t runIndex = -1;
};
