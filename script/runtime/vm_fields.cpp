/*
 * Gives native code access to the fields and array elements of script objects, by name, by
 * position or by index. The int and float field accessors go through a lookup helper that reports
 * a missing or wrongly typed field and returns null, so the accessor itself only has to choose a
 * fallback value or skip the write. Instance fields are checked by class instead of by letter, and
 * the resource lookup is built on that check plus a read by position.
 */
#include "script/runtime/vm_fields.h"

#include "platform/sys_token.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

namespace {

// Always gives a text, even for a null object or an unnamed class, because the error messages
// print it with %s.
const char* class_of(Instance* object) {
    const char* name = object != nullptr ? object->getClassName() : nullptr;
    return name != nullptr ? name : "";
}

// A null object, a null name and a name the object lacks all give null, so callers report the
// three alike as an unknown field.
Variable* named(Instance* object, const char* name) {
    return object != nullptr && name != nullptr ? object->getVariable(name) : nullptr;
}

Variable* at(Instance* object, int position) {
    return object != nullptr ? object->getVariableAt(position) : nullptr;
}

char letter_of(const Variable* variable) {
    return variable->getType() != nullptr ? variable->getType()[0] : 0;
}

// The field of the given letter, or null after the fatal error.
Variable* typed_field(const char* function, Instance* object, const char* name, char letter,
                      const char* kind) {
    Variable* field = named(object, name);
    if (field == nullptr) {
        vm_fatal("%s: unknown field: %s/%s", function, class_of(object),
                 name != nullptr ? name : "");
        return nullptr;
    }
    // The name is known to be non-null by now, since named finds nothing for a null one, so it can
    // be printed directly.
    if (letter_of(field) != letter) {
        vm_fatal("%s: %s/%s is not %s field", function, class_of(object), name, kind);
        return nullptr;
    }
    return field;
}

// The counterpart of typed_field for positions, for ints only; its messages show the position
// where the other shows the name.
Variable* int_at(const char* function, Instance* object, int position) {
    Variable* field = at(object, position);
    if (field == nullptr) {
        vm_fatal("%s: unknown field: %s/%d", function, class_of(object), position);
        return nullptr;
    }
    if (letter_of(field) != 'I') {
        vm_fatal("%s: %s/%d is not an integer field", function, class_of(object), position);
        return nullptr;
    }
    return field;
}

// Handles only the null array; the index is passed on unchecked to getArrayElement.
Variable* element(Instance* array, int index) {
    if (array == nullptr) {
        vm_fatal("Instance::getArrayElement: null array ptr for variable %s", "ptr");
        return nullptr;
    }
    return array->getArrayElement(index);
}

} // namespace

std::int32_t vm_get_int_field(Instance* object, const char* name) {
    Variable* field = typed_field("vm_get_int_field", object, name, 'I', "an integer");
    // The 0 after a failed lookup looks the same as a stored 0, so the result alone does not tell
    // the caller which it was.
    return field != nullptr ? field->getInt() : 0;
}

void vm_set_int_field(Instance* object, const char* name, std::int32_t value) {
    if (Variable* field = typed_field("vm_set_int_field", object, name, 'I', "an integer")) {
        field->setInt(value);
    }
}

float vm_get_float_field(Instance* object, const char* name) {
    Variable* field = typed_field("vm_get_float_field", object, name, 'F', "a float");
    return field != nullptr ? field->getFloat() : 0.0f;
}

void vm_set_float_field(Instance* object, const char* name, float value) {
    if (Variable* field = typed_field("vm_set_float_field", object, name, 'F', "a float")) {
        field->setFloat(value);
    }
}

Instance* vm_get_instance_field(Instance* object, const char* name, const char* descriptor) {
    Variable* field = named(object, name);
    if (field == nullptr) {
        vm_fatal("vm_get_instance_field: unknown field: %s/%s", class_of(object),
                 name != nullptr ? name : "");
        return nullptr;
    }
    // The field's declared type is checked, not the class of the object it holds, so a null field
    // of the right type passes. The object is non-null here because a field was found in it.
    Class* declared = object->getClass()->getMachine()->findClass(field->getType());
    if (declared == nullptr || declared->isSubclassOf(descriptor) == nullptr) {
        vm_fatal("vm_get_instance_field: %s/%s is not a(n) '%s' field", class_of(object), name,
                 descriptor != nullptr ? descriptor : "");
        return nullptr;
    }
    // Null may therefore also be a valid answer: the field exists and holds nothing.
    return field->getInstance();
}

ResourceRef* vm_get_resref_field(Instance* object, const char* name) {
    Instance* holder = vm_get_instance_field(object, name, "LResourceRef;");
    // An empty field ends here quietly; going on would make the read by position report an unknown
    // field.
    if (holder == nullptr) {
        return nullptr;
    }
    // The holder's field at position 0 is an int token, which is looked up as a TOKEN_RESOURCE to
    // get the resource.
    return static_cast<ResourceRef*>(sys_token_get(vm_get_int_field_at(holder, 0), TOKEN_RESOURCE));
}

std::int32_t vm_get_int_field_at(Instance* object, int position) {
    Variable* field = int_at("vm_get_int_field", object, position);
    return field != nullptr ? field->getInt() : 0;
}

void vm_set_int_field_at(Instance* object, int position, std::int32_t value) {
    if (Variable* field = int_at("vm_set_int_field", object, position)) {
        field->setInt(value);
    }
}

std::uintptr_t vm_get_array_element(Instance* array, int index) {
    Variable* item = element(array, index);
    // The payload is returned raw, whatever the element's type, so the caller has to know how to
    // read it.
    return item != nullptr ? item->getPayload() : 0;
}

float vm_get_array_float(Instance* array, int index) {
    Variable* item = element(array, index);
    return item != nullptr ? item->getFloat() : 0.0f;
}

void vm_set_array_int(Instance* array, int index, std::int32_t value) {
    Variable* item = element(array, index);
    if (item == nullptr) {
        return;
    }
    char letter = letter_of(item);
    // A number written over a reference would later be taken for an instance, so reference
    // elements are refused before anything is stored.
    if (letter == 'L' || letter == '[') {
        vm_fatal("vm_set_array_int: %s/%d is not an integer element", class_of(array), index);
        return;
    }
    item->setInt(value);
}
