/*
 * Turns a symbolic field reference into a slot number by finding its class through the machine,
 * then the field by name, and stores the slot back in the pool entry.
 */
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/FieldEntry.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fatal.h"

const char* ConstantPool::fieldRefName(int position) {
    int nameType = getFieldRef_NameType(position);
    // A failed name lookup yields -1, for which getUtf8 returns null.
    return nameType >= 0 ? getUtf8(getNameType_Name(nameType)) : nullptr;
}

int ConstantPool::resolveFieldRef(int position, JavaMachine* machine) {
    int classIndex = getFieldRef_Class(position);
    const char* fieldName = fieldRefName(position);
    Class* owner = classIndex >= 0 ? machine->getClass(this, classIndex) : nullptr;
    if (owner == nullptr) {
        return -1;
    }
    FieldRef field = owner->getField(fieldName);
    if (!field) {
        vm_fatal("ConstantPool::resolveFieldRef: field \"%s\" not found in class \"%s\"",
                 fieldName != nullptr ? fieldName : "", owner->getName());
        return -1;
    }
    int slot = field.owner->fieldSlot(field.entry);
    // The added bit marks statics within the one number: slot 3 is stored as 0x40000003.
    if ((field.entry->flags & VM_ACC_STATIC) != 0) {
        slot += 0x40000000;
    }
    setFieldRef_Index(position, slot);
    return slot;
}
