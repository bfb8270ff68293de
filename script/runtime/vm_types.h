#pragma once

class ConstantPool;

// The interned type descriptors the whole runtime creates values with. Type
// equality is pointer equality: every descriptor a Value or a Signature holds
// comes from the machine's name pool, a ConstantPool used as a set of texts.
struct VmTypes {
    const char* intType = nullptr;      // "I"
    const char* intTypeOther = nullptr; // "I" again, in a slot of its own
    const char* floatType = nullptr;    // "F"
    const char* nullType = nullptr;     // "L;", the null reference
    const char* voidType = nullptr;     // "V"
};

// Set by vm_intern_types when the machine starts; empty before.
extern VmTypes vm_types;

// Interns text into names (equal texts share one entry) and stores the
// interned text into slot when slot is not null. Result: the interned text, or
// null for a null text.
const char* vm_intern_name(ConstantPool* names, const char** slot, const char* text);

// Interns "I" (into both of its slots), "F", "L;" and "V" into vm_types.
void vm_intern_types(ConstantPool* names);
