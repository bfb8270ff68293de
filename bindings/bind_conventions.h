#pragma once

// The steps every native of the bindings shares: reaching the native object
// of a call's script object, reading String, Vector3 and Ypr arguments, and
// building String, Vector3, Ypr and handle results. Game thread only.

#include <cstdint>

class CallInfo;
class Instance;
class ResourceRef;
struct Vector3;
struct Ypr;

// The script object a method without parameters was called on (null for a
// static method).
Instance* bind_self(CallInfo* info);

// The arguments of the natives that make a game object, (parent, type id,
// parameters, alias), and the object they were called on: the parent's
// handle (null for none) and the texts (null for null Strings).
struct BindCreateArgs {
    Instance* self = nullptr;
    ResourceRef* parent = nullptr;
    std::int32_t typeId = 0;
    const char* params = nullptr;
    const char* alias = nullptr;
};
BindCreateArgs bind_create_args(CallInfo* info);

// The handle of a resource-class script object (ResourceRef and the classes
// derived from it): "ptr" read as a resource token. Null for a null object
// and for a "ptr" that is 0, stale, forged or of another kind.
ResourceRef* bind_handle_of(Instance* object);
// The handle a resource-class argument names: it arrives as its "ptr" (a
// null object as 0). Null for a "ptr" that names no handle.
ResourceRef* bind_handle_arg(std::uintptr_t pointer);
// The same for natives that need the handle: without one the program ends
// with "!Mighty ERROR" in "error.log" (status 255); null after the report.
ResourceRef* bind_required_handle(Instance* object);
// Ends the program with "!" and the text (the machine's error format, code -1).
void bind_fatal(const char* text);

// The text of a String argument, which arrives as its native pointer: the
// token of its pooled text. Null for a null String or a stale token.
const char* bind_text_of(std::uintptr_t token);
// The String result of a text: the one pooled String of that text (null for
// null).
Instance* bind_new_string(CallInfo* info, const char* text);

// A native's object result: the payload of an "L...;" result value.
inline std::intptr_t bind_result(Instance* object) {
    return reinterpret_cast<std::intptr_t>(object);
}

// A new script object of the class the descriptor names, looked up from the
// calling thread's current class and set up with its field initialisers
// only (no constructor runs). Null when the class cannot be found.
Instance* bind_new_object(CallInfo* info, const char* descriptor);
// Vector3 ("x", "y", "z") and Ypr ("y", "p", "r") results.
Instance* bind_new_vector3(CallInfo* info, const Vector3& value);
Instance* bind_new_ypr(CallInfo* info, const Ypr& value);
// A Vector3 result of what the object writes for a getInfo code through a
// vector token that lives for the call (zeros when it writes nothing).
Instance* bind_info_vector(CallInfo* info, ResourceRef& object, int code);
// Reads a Vector3 or Ypr argument; null reads as zeros.
void bind_read_vector3(Instance* object, Vector3* value);
void bind_read_ypr(Instance* object, Ypr* value);
// Writes the three fields of a Vector3 or Ypr.
void bind_write_vector3(Instance* object, const Vector3& value);
void bind_write_ypr(Instance* object, const Ypr& value);

// A new handle designating what target designates, owned by the script
// object whose "ptr" holds its token; bind_delete_handle frees it and drops
// its token.
ResourceRef* bind_new_handle(const ResourceRef* target);
void bind_delete_handle(ResourceRef* handle);
// A ResourceRef or GameRef result (descriptor "LResourceRef;" or
// "LGameRef;"): a new object whose "ptr" holds the token of a new handle to
// what target designates. Null when the class cannot be found.
Instance* bind_new_resource_object(CallInfo* info, const char* descriptor,
                                   const ResourceRef& target);
// The same around a handle of bind_new_handle, which the new object takes
// over; freed when no object is made (null handle: null).
Instance* bind_wrap_handle(CallInfo* info, const char* descriptor, ResourceRef* handle);
