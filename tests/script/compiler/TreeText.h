/*
 * Turns a whole tree into one string, so that a test can compare it with a single expected text.
 * tree_text drives the walk and asks two helpers about each node: tree_plain_name for the short
 * dotted form, then tree_node_text, which tries tree_ref_text before it settles for the kind name
 * and payload. In tree_plain_name and tree_ref_text an empty string means "not this form", and the
 * caller goes on to the next one. Payloads are indices into the pool passed in, so it has to be
 * the pool the tree's payloads refer to.
 */
#pragma once

#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"

#include <cstdio>
#include <cstring>
#include <string>

// One line of text for a whole tree: each node as its kind name without the
// "JT_" prefix, its payload (a pool text in double quotes, an integer, or a
// float), then its children in brackets, separated by ", ". A JT_NAME whose
// children are all identifiers is written NAME(a.b.c). Walks without
// recursion, so a deep tree prints too.
inline const char* tree_kind_name(std::uint32_t type) {
    struct Kind {
        std::uint32_t type;
        const char* name;
    };
    static const Kind kinds[] = {
        {JT_UNIT, "UNIT"},
        {JT_IMPORTS, "IMPORTS"},
        {JT_TYPES, "TYPES"},
        {JT_IMPORT, "IMPORT"},
        {JT_IMPORT_ALL, "IMPORT_ALL"},
        {JT_CLASS, "CLASS"},
        {JT_NAME, "NAME"},
        {JT_IDENT, "IDENT"},
        {JT_MODIFIERS, "MODIFIERS"},
        {JT_FIELDS, "FIELDS"},
        {JT_METHOD, "METHOD"},
        {JT_CONSTRUCTOR, "CONSTRUCTOR"},
        {JT_STATIC_INIT, "STATIC_INIT"},
        {JT_TYPE, "TYPE"},
        {JT_DIMS, "DIMS"},
        {JT_VAR, "VAR"},
        {JT_NULL, "NULL"},
        {JT_BOOL, "BOOL"},
        {JT_INT, "INT"},
        {JT_FLOAT, "FLOAT"},
        {JT_CHAR, "CHAR"},
        {JT_STRING, "STRING"},
        {JT_RESOURCE, "RESOURCE"},
        {JT_LOCALS, "LOCALS"},
        {JT_BLOCK, "BLOCK"},
        {JT_ASSIGN, "ASSIGN"},
        {JT_OP, "OP"},
        {JT_FIELD_ACCESS, "FIELD_ACCESS"},
        {JT_ARGS, "ARGS"},
        {JT_RETURN, "RETURN"},
        {JT_CALL_NAME, "CALL_NAME"},
        {JT_PARAMS, "PARAMS"},
        {JT_METHOD_NAME, "METHOD_NAME"},
        {JT_NEW_INIT, "NEW_INIT"},
        {JT_EMPTY, "EMPTY"},
        {JT_THEN, "THEN"},
        {JT_IF, "IF"},
        {JT_ELSE, "ELSE"},
        {JT_LOOP, "LOOP"},
        {JT_LOOP_END, "LOOP_END"},
        {JT_BREAK, "BREAK"},
        {JT_EXTRA_DIMS, "EXTRA_DIMS"},
        {JT_INDEX, "INDEX"},
        {JT_THIS_CALL, "THIS_CALL"},
        {JT_SUPER_CALL, "SUPER_CALL"},
        {JT_SUPER_METHOD_NAME, "SUPER_METHOD_NAME"},
        {JT_CONTINUE_AT, "CONTINUE_AT"},
        {JT_CONTINUE, "CONTINUE"},
        {JT_RETURN_VALUE, "RETURN_VALUE"},
        {JT_PACKAGE_NAME, "PACKAGE_NAME"},
        {JT_CLASS_NAME, "CLASS_NAME"},
        {JT_TYPE_REF, "TYPE_REF"},
        {JT_LOCAL_REF, "LOCAL_REF"},
        {JT_LOCAL_DEF, "LOCAL_DEF"},
        {JT_LOCAL_POP, "LOCAL_POP"},
        {JT_METHOD_EXIT, "METHOD_EXIT"},
        {JT_CTOR_EXIT, "CTOR_EXIT"},
        {JT_FIELD_REF, "FIELD_REF"},
    };
    for (const Kind& kind : kinds) {
        if (kind.type == type) {
            return kind.name;
        }
    }
    // A kind that is not in the table prints as "?" instead of failing, so a new JT_ constant
    // needs its row above before its name can show in an expected text.
    return "?";
}

// A field reference as FIELD_REF(LCar;.z), a type reference as TYPE_REF "I":
// the pool entries they name, when they are what they should be.
inline std::string tree_ref_text(const ATree* node, ConstantPool* pool) {
    if (node->getType() == JT_TYPE_REF) {
        const char* text = pool->getUtf8(node->getPayload());
        return text != nullptr ? std::string("TYPE_REF \"") + text + "\"" : "";
    }
    // The entry is looked up before the kind is tested. For a node of another kind the payload is
    // merely tried as an index, and the test below rejects the node whatever was found.
    const PoolEntry* ref = pool->getEntry(node->getPayload());
    if (node->getType() != JT_FIELD_REF || ref == nullptr || ref->tag != CPN_FIELDREF) {
        return "";
    }
    // Follows two links. With ref->a = 2 and ref->b = 5, entry 2 must be a class whose a names the
    // text "LCar;", and entry 5 a name-and-type whose a names "z"; the result is
    // FIELD_REF(LCar;.z). A link to an entry of the wrong tag gives the empty text.
    const PoolEntry* owner = pool->getEntry(ref->a);
    const PoolEntry* nameType = pool->getEntry(ref->b);
    if (owner == nullptr || owner->tag != CPN_CLASS || nameType == nullptr ||
        nameType->tag != CPN_NAMETYPE) {
        return "";
    }
    const char* className = pool->getUtf8(owner->a);
    const char* fieldName = pool->getUtf8(nameType->a);
    return std::string("FIELD_REF(") + (className != nullptr ? className : "?") + "." +
           (fieldName != nullptr ? fieldName : "?") + ")";
}

inline std::string tree_node_text(const ATree* node, ConstantPool* pool) {
    std::string ref = tree_ref_text(node, pool);
    if (!ref.empty()) {
        return ref;
    }
    std::string text = tree_kind_name(node->getType());
    // How the payload is to be read is coded in bits of the type itself, so a kind added later
    // prints properly without a case of its own here.
    switch (node->getType() & JT_PAYLOAD_MASK) {
    case JT_PAYLOAD_NAME: {
        // A payload that names no text is shown as its raw number, so -1 prints as " #-1" and
        // stays apart from an empty name, which prints as a pair of quotes.
        const char* name = pool->getUtf8(node->getPayload());
        text += name != nullptr ? " \"" + std::string(name) + "\""
                                : " #" + std::to_string(node->getPayload());
        break;
    }
    case JT_PAYLOAD_INT:
        text += " " + std::to_string(node->getPayload());
        break;
    case JT_PAYLOAD_FLOAT: {
        // Nine significant digits tell any two 32-bit floats apart. A long result such as "
        // -1.23456789e-38" has 16 characters, so 32 leaves room to spare.
        char number[32];
        std::snprintf(number, sizeof(number), " %.9g", node->getFloatPayload());
        text += number;
        break;
    }
    default:
        break;
    }
    return text;
}

// NAME(a.b) for a name of identifiers only, else empty.
inline std::string tree_plain_name(const ATree* node, ConstantPool* pool) {
    if (node->getType() != JT_NAME || node->firstChild() == nullptr) {
        return "";
    }
    std::string text = "NAME(";
    for (const ATree* part = node->firstChild(); part != nullptr; part = part->nextSibling()) {
        // One part that is no bare identifier rejects the whole name, even after earlier parts
        // were gathered; the general form then shows the children in brackets.
        if (part->getType() != JT_IDENT || part->firstChild() != nullptr) {
            return "";
        }
        const char* name = pool->getUtf8(part->getPayload());
        text += (part == node->firstChild() ? "" : ".") + std::string(name != nullptr ? name : "?");
    }
    return text + ")";
}

// Goes down by first child, along by next sibling and up by parent. A BLOCK that holds an IF
// around an EMPTY, then a RETURN, none with a payload, gives BLOCK[IF[EMPTY], RETURN]: a "[" for
// each step down, a "]" for the climb from EMPTY to IF, ", " before RETURN and the last "]" on
// reaching the root.
inline std::string tree_text(const ATree* root, ConstantPool* pool) {
    if (root == nullptr) {
        return "(none)";
    }
    std::string out;
    const ATree* node = root;
    for (;;) {
        std::string plain = tree_plain_name(node, pool);
        bool descend = false;
        if (!plain.empty()) {
            out += plain;
        } else {
            // Children are visited only on this path; the plain form already contains them.
            out += tree_node_text(node, pool);
            descend = node->firstChild() != nullptr;
        }
        if (descend) {
            out += "[";
            node = node->firstChild();
            continue;
        }
        // Climb until a node with a next sibling, closing each bracket.
        while (node != root && node->nextSibling() == nullptr) {
            node = node->parent();
            out += "]";
        }
        // This test comes before the sibling step, so a root that has siblings of its own still
        // ends the walk.
        if (node == root) {
            return out;
        }
        out += ", ";
        node = node->nextSibling();
    }
}
