/*
 * Finds an element of the array a value refers to, leaving the index to the array itself.
 */
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_fatal.h"

Variable* Value::getArrayItem(int index) const {
    char letter = valueType != nullptr ? valueType[0] : 0;
    bool reference = letter == 'L' || letter == '[';
    // Tested first so that a null array reference is reported as empty, not as a wrong type.
    if (reference && payload == 0) {
        vm_fatal("Value::getArrayItem: empty value");
        return nullptr;
    }
    // Only a reference's payload may be read as an instance.
    Instance* array = reference ? getInstance() : nullptr;
    if (array == nullptr || array->getClass() == nullptr || !array->getClass()->isArray()) {
        vm_fatal("Value::getArrayItem: not an array (type %s)",
                 valueType != nullptr ? valueType : "");
        return nullptr;
    }
    return array->getArrayElement(index);
}
