#pragma once

// The interned type descriptors the whole runtime creates values with. Type
// equality is pointer equality: every descriptor a Value or a Signature holds
// comes from the machine's name pool (JavaMachine::internName).
struct VmTypes {
    const char* intType = nullptr;      // "I"
    const char* intTypeOther = nullptr; // "I" again, in a slot of its own
    const char* floatType = nullptr;    // "F"
    const char* nullType = nullptr;     // "L;", the null reference
    const char* voidType = nullptr;     // "V"
};

// Set by JavaMachine::bootstrap; emptied when the machine is destroyed.
extern VmTypes vm_types;
