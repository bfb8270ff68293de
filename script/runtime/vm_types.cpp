#include "script/runtime/vm_types.h"

#include "script/runtime/ConstantPool.h"

VmTypes vm_types;

const char* vm_intern_name(ConstantPool* names, const char** slot, const char* text) {
    const char* interned = names->getUtf8(names->addUtf8(text));
    if (slot != nullptr) {
        *slot = interned;
    }
    return interned;
}

void vm_intern_types(ConstantPool* names) {
    vm_intern_name(names, &vm_types.intType, "I");
    vm_intern_name(names, &vm_types.intTypeOther, "I");
    vm_intern_name(names, &vm_types.floatType, "F");
    vm_intern_name(names, &vm_types.nullType, "L;");
    vm_intern_name(names, &vm_types.voidType, "V");
}
