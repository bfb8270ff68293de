/*
 * Carries values between script objects and native code for the other bindings. A script object
 * refers to its native handle by an integer token in its first field, which sys_token_get turns
 * back into a pointer of the kind asked for. Results go the other way: bind_new_object makes the
 * instance, and a write function or a token fills it. A handle from bind_new_handle passes to the
 * object that bind_wrap_handle puts around it, and bind_delete_handle ends both token and handle.
 */
#include "bindings/bind_conventions.h"

#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Class.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/vm_fatal.h"
#include "script/runtime/vm_fields.h"
#include "world/GameWorld.h"

#include <new>

Instance* bind_self(CallInfo* info) {
    Instance* self = nullptr;
    info->parseParameters(&self);
    return self;
}

BindCreateArgs bind_create_args(CallInfo* info) {
    BindCreateArgs args;
    std::uintptr_t parent = 0;
    std::uintptr_t params = 0;
    std::uintptr_t alias = 0;
    info->parseParameters(&args.self, &parent, &args.typeId, &params, &alias);
    // These three arrive as tokens, so they are collected as plain integers and looked up only
    // after the parse.
    args.parent = bind_handle_arg(parent);
    args.params = bind_text_of(params);
    args.alias = bind_text_of(alias);
    return args;
}

ResourceRef* bind_handle_of(Instance* object) {
    if (object == nullptr) {
        return nullptr;
    }
    return static_cast<ResourceRef*>(sys_token_get(vm_get_int_field_at(object, 0), TOKEN_RESOURCE));
}

ResourceRef* bind_handle_arg(std::uintptr_t pointer) {
    return static_cast<ResourceRef*>(
        sys_token_get(static_cast<std::int32_t>(pointer), TOKEN_RESOURCE));
}

ResourceRef* bind_required_handle(Instance* object) {
    ResourceRef* handle = bind_handle_of(object);
    if (handle == nullptr) {
        bind_fatal("Mighty ERROR");
    }
    return handle;
}

void bind_fatal(const char* text) {
    // Passed as an argument rather than as the format, so a '%' in the text is printed as it is.
    vm_fatal("%s", text);
}

const char* bind_text_of(std::uintptr_t token) {
    return static_cast<const char*>(sys_token_get(static_cast<int>(token), TOKEN_TEXT));
}

Instance* bind_new_string(CallInfo* info, const char* text) {
    return info->machine->newString(text);
}

Instance* bind_new_object(CallInfo* info, const char* descriptor) {
    // Without a thread the lookup runs with no asking class.
    Class* asking = info->thread != nullptr ? info->thread->currentClass() : nullptr;
    Class* clazz = info->machine->lookupClass(asking, descriptor);
    if (clazz == nullptr) {
        return nullptr;
    }
    return clazz->newInstance();
}

Instance* bind_new_vector3(CallInfo* info, const Vector3& value) {
    Instance* object = bind_new_object(info, "LVector3;");
    if (object != nullptr) {
        bind_write_vector3(object, value);
    }
    return object;
}

Instance* bind_new_ypr(CallInfo* info, const Ypr& value) {
    Instance* object = bind_new_object(info, "LYpr;");
    if (object != nullptr) {
        bind_write_ypr(object, value);
    }
    return object;
}

Instance* bind_info_vector(CallInfo* info, ResourceRef& object, int code) {
    Vector3 point = {};
    // The token points at a local, so it has to be dropped before the return; kept longer, it
    // would resolve to a dead stack slot.
    const int token = sys_token_of(&point, TOKEN_VECTOR);
    world_game.getInfo(object, code, token);
    sys_token_drop(&point);
    return bind_new_vector3(info, point);
}

void bind_read_vector3(Instance* object, Vector3* value) {
    if (object == nullptr) {
        value->setZero();
        return;
    }
    value->x = vm_get_float_field(object, "x");
    value->y = vm_get_float_field(object, "y");
    value->z = vm_get_float_field(object, "z");
}

void bind_read_ypr(Instance* object, Ypr* value) {
    if (object == nullptr) {
        value->set(0.0f, 0.0f, 0.0f);
        return;
    }
    // Here "y" is the yaw; in a Vector3 the same field name is the second coordinate.
    value->yaw = vm_get_float_field(object, "y");
    value->pitch = vm_get_float_field(object, "p");
    value->roll = vm_get_float_field(object, "r");
}

void bind_write_vector3(Instance* object, const Vector3& value) {
    vm_set_float_field(object, "x", value.x);
    vm_set_float_field(object, "y", value.y);
    vm_set_float_field(object, "z", value.z);
}

void bind_write_ypr(Instance* object, const Ypr& value) {
    vm_set_float_field(object, "y", value.yaw);
    vm_set_float_field(object, "p", value.pitch);
    vm_set_float_field(object, "r", value.roll);
}

ResourceRef* bind_new_handle(const ResourceRef* target) {
    auto* handle = new (std::nothrow) ResourceRef;
    // A null target leaves the new handle as constructed; a failed allocation gives null, which
    // bind_wrap_handle passes on.
    if (handle != nullptr && target != nullptr) {
        handle->assign(*target);
    }
    return handle;
}

void bind_delete_handle(ResourceRef* handle) {
    if (handle == nullptr) {
        return;
    }
    // Dropped while the handle still exists: a token left behind would lead bind_handle_of to
    // freed memory.
    sys_token_drop(handle);
    delete handle;
}

Instance* bind_new_resource_object(CallInfo* info, const char* descriptor,
                                   const ResourceRef& target) {
    return bind_wrap_handle(info, descriptor, bind_new_handle(&target));
}

Instance* bind_wrap_handle(CallInfo* info, const char* descriptor, ResourceRef* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    Instance* object = bind_new_object(info, descriptor);
    if (object == nullptr) {
        // The handle was already handed over, so nobody else would free it.
        bind_delete_handle(handle);
        return nullptr;
    }
    // Slot 0 is the field bind_handle_of reads, so from here on the object finds its handle.
    vm_set_int_field_at(object, 0, sys_token_of(handle, TOKEN_RESOURCE));
    return object;
}
