#pragma once

#include <cstdint>

class Instance;
class ResourceRef;

// How engine code reads and writes the variables of script objects. By name
// a field is the object's class's static of that name first, then the
// object's own variable; by position only the object's own block counts
// (position 0 is the native pointer "ptr" of classes derived from "Native").
// A missing field or one of another type than asked for is a fatal error
// naming the class descriptor and the field ("LVector3;/x"): scripts and
// engine must agree on every field they share. Game thread only.

std::int32_t vm_get_int_field(Instance* object, const char* name);
void vm_set_int_field(Instance* object, const char* name, std::int32_t value);
float vm_get_float_field(Instance* object, const char* name);
void vm_set_float_field(Instance* object, const char* name, float value);
// The object the field holds (null for null); its declared type must be a
// loaded class that is descriptor's class or derives from it.
Instance* vm_get_instance_field(Instance* object, const char* name, const char* descriptor);
// The handle a ResourceRef-typed field's object stands for (its native
// pointer, a token of kind TOKEN_RESOURCE); null when the field holds null or
// the pointer is stale.
ResourceRef* vm_get_resref_field(Instance* object, const char* name);
std::int32_t vm_get_int_field_at(Instance* object, int position);
void vm_set_int_field_at(Instance* object, int position, std::int32_t value);
// The raw payload of an array element (an Instance* for arrays of objects);
// the index errors are those of Instance::getArrayElement.
std::uintptr_t vm_get_array_element(Instance* array, int index);
float vm_get_array_float(Instance* array, int index);
// Stores an int into an element of an int or float array (float arrays take
// the bits); an element typed 'L' or '[' is the fatal error
// "vm_set_array_int: C/i is not an integer element".
void vm_set_array_int(Instance* array, int index, std::int32_t value);
