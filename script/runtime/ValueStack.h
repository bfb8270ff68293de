#pragma once

#include "script/runtime/Value.h"
#include "script/runtime/Variable.h"

#include <cstdint>

// The operands of one call frame, top at the end. An entry is either a plain
// value held in place (type and payload, owned by the stack) or a Variable
// pushed by reference (a name or an assignment target, which its block,
// locals or array still owns). Pushing and popping plain values takes no
// block from the heap once the stack has grown to the depth it needs: an
// expression's intermediates live here by value. Game thread only.
class ValueStack {
public:
    ValueStack() = default;
    ~ValueStack();
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;

    int count() const { return used; }
    // The entry at position: its Variable, or the plain value held in place,
    // which stays valid until the stack next grows or drops it. Null outside
    // the stack.
    Value* at(int position) const {
        if (position < 0 || position >= used) {
            return nullptr;
        }
        Entry& entry = entries[position];
        return entry.variable != nullptr ? entry.variable : &entry.value;
    }
    // The type of the entry at position (inside the stack), as at() would
    // give it.
    const char* typeAt(int position) const {
        const Entry& entry = entries[position];
        return entry.variable != nullptr ? entry.variable->getType() : entry.value.getType();
    }
    // Whether the entry at position is a Variable pushed by reference.
    bool isVariableAt(int position) const { return entries[position].variable != nullptr; }
    Variable* variableAt(int position) const { return entries[position].variable; }

    // Pushes a plain value of type with payload.
    void push(const char* type, std::uintptr_t payload) {
        Entry* entry = grownEntry();
        entry->value.setType(type);
        entry->value.setPayload(payload);
        entry->variable = nullptr;
    }
    void pushInt(const char* type, std::int32_t number) {
        push(type, static_cast<std::uint32_t>(number));
    }
    // Pushes a plain copy of value's type and payload (value may be a
    // Variable: its current contents are copied).
    void pushCopy(const Value& value) { push(value.getType(), value.getPayload()); }
    // Pushes variable by reference.
    void pushVariable(Variable* variable) {
        Entry* entry = grownEntry();
        entry->variable = variable;
    }

    // The entry at position as a plain value the stack holds: a Variable
    // there is replaced by a copy of its contents first (what popping it
    // would hand out). Operators change the result in place.
    Value* plainAt(int position) {
        Entry& entry = entries[position];
        if (entry.variable != nullptr) {
            entry.value.setType(entry.variable->getType());
            entry.value.setPayload(entry.variable->getPayload());
            entry.variable = nullptr;
        }
        return &entry.value;
    }
    // The top entry as a plain value (plainAt of the top); an empty stack is
    // the fatal error "T_Container: underflow" (null then).
    Value* plainTop() {
        if (used == 0) {
            underflow();
            return nullptr;
        }
        return plainAt(used - 1);
    }
    // Copies the top entry's type and payload into out and drops it; an empty
    // stack is "T_Container: underflow" (out unchanged, result false).
    bool popInto(Value* out) {
        const char* type = nullptr;
        std::uintptr_t payload = 0;
        if (!popPair(&type, &payload)) {
            return false;
        }
        out->setType(type);
        out->setPayload(payload);
        return true;
    }
    // popInto without a Value: the top entry's type and payload.
    bool popPair(const char** type, std::uintptr_t* payload) {
        if (used == 0) {
            underflow();
            return false;
        }
        const Entry& entry = entries[--used];
        const Value& top = entry.variable != nullptr ? *entry.variable : entry.value;
        *type = top.getType();
        *payload = top.getPayload();
        return true;
    }
    // Removes the top entry: a Variable when it is one (its holder keeps
    // it), else null. An empty stack is "T_Container: underflow" (null).
    Variable* popEntry(bool* wasVariable) {
        if (used == 0) {
            underflow();
            *wasVariable = false;
            return nullptr;
        }
        Entry& entry = entries[--used];
        *wasVariable = entry.variable != nullptr;
        return entry.variable;
    }
    // Drops the top n entries (n not above the count).
    void drop(int n) { used -= n; }
    // Drops every entry.
    void clear() { used = 0; }

private:
    struct Entry {
        Value value{nullptr};
        Variable* variable = nullptr;
    };

    Entry* grownEntry() {
        if (used == room) {
            grow();
        }
        return &entries[used++];
    }
    void grow();
    static void underflow();

    Entry* entries = nullptr;
    int used = 0;
    int room = 0;
};
