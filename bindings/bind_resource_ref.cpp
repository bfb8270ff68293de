// The natives of the script class ResourceRef: the life cycle of the handle
// a script object keeps in "ptr" and the operations on what it designates.
#include "bindings/bind_resource_ref.h"
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/vm_fields.h"
#include "world/GameWorld.h"
#include "world/world_config.h"

#include <cstdint>
#include <cstring>

namespace {

// A fresh empty handle in "ptr". A handle "ptr" held before stays where it
// is: whoever else holds its token still reaches it.
std::intptr_t ref_new_native(CallInfo* info) {
    Instance* self = bind_self(info);
    if (self == nullptr) {
        return 0;
    }
    ResourceRef* handle = bind_new_handle(nullptr);
    vm_set_int_field_at(self, 0, handle != nullptr ? sys_token_of(handle, TOKEN_RESOURCE) : 0);
    return 0;
}

// Unlinks and frees the handle "ptr" names; "ptr" is 0 afterwards.
std::intptr_t ref_delete_native(CallInfo* info) {
    Instance* self = bind_self(info);
    if (self == nullptr) {
        return 0;
    }
    if (ResourceRef* handle = bind_handle_of(self)) {
        bind_delete_handle(handle);
    }
    vm_set_int_field_at(self, 0, 0);
    return 0;
}

std::intptr_t ref_set_id(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t id = 0;
    info->parseParameters(&self, &id);
    if (ResourceRef* handle = bind_handle_of(self)) {
        handle->set(static_cast<std::uint32_t>(id));
    }
    return 0;
}

// Designates what the other handle designates; a null or empty other empties
// this handle.
std::intptr_t ref_set_ref(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t pointer = 0;
    info->parseParameters(&self, &pointer);
    ResourceRef* handle = bind_handle_of(self);
    if (handle == nullptr) {
        return 0;
    }
    ResourceRef* other = bind_handle_arg(pointer);
    if (other == handle) {
        return 0;
    }
    if (other == nullptr) {
        handle->release();
    } else {
        handle->assign(*other);
    }
    return 0;
}

// With "ground_precache" on, a game object loads its children with it.
std::intptr_t ref_load(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    if (handle == nullptr) {
        return 0;
    }
    if (GetConfigDataInt("ground_precache") > 0) {
        if (Resource* record = handle->getResource()) {
            record->flags |= RIF_LOADRECURSIVE;
        }
    }
    handle->acquire(0x80000001u, 1.0f, 0.0f, 0.0f);
    return 0;
}

// A game object goes through the world's unload queue; any other record
// unloads at once.
std::intptr_t ref_unload(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    if (handle == nullptr || (handle->id() == 0 && handle->target() == nullptr)) {
        return 0;
    }
    Resource* record = handle->getResource();
    if (record == nullptr) {
        return 0;
    }
    if (record->type == UC_IGAME) {
        world_game.queueUnload(*handle);
    } else {
        record->unload(1);
    }
    return 0;
}

std::intptr_t ref_destroy(CallInfo* info) {
    if (ResourceRef* handle = bind_handle_of(bind_self(info))) {
        handle->destroy();
    }
    return 0;
}

std::intptr_t ref_id(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    return handle != nullptr ? static_cast<std::int32_t>(handle->id()) : 0;
}

std::intptr_t ref_get_parent_id(CallInfo* info) {
    ResourceRef* handle = bind_required_handle(bind_self(info));
    return handle != nullptr ? static_cast<std::int32_t>(handle->getParent(nullptr)) : 0;
}

// A child of what handle designates (the first, or the next sibling) as a
// new script object: a GameRef for a game type, else a ResourceRef; null
// when there is none or the handle is gone.
std::intptr_t child_object(CallInfo* info, bool first) {
    ResourceRef* handle = bind_handle_of(bind_self(info));
    if (handle == nullptr) {
        return 0;
    }
    ResourceRef* child = bind_new_handle(nullptr);
    if (child == nullptr) {
        return 0;
    }
    const std::uint32_t id = first ? handle->getFirstChild(*child) : handle->getNextChild(*child);
    if (id == 0) {
        bind_delete_handle(child);
        return 0;
    }
    Resource* record = child->getResource();
    const bool gameType = record != nullptr && record->type == UC_TGAME;
    return bind_result(bind_wrap_handle(info, gameType ? "LGameRef;" : "LResourceRef;", child));
}

std::intptr_t ref_get_first_child(CallInfo* info) {
    return child_object(info, true);
}

std::intptr_t ref_get_next_child(CallInfo* info) {
    return child_object(info, false);
}

std::intptr_t ref_cache(CallInfo* info) {
    if (ResourceRef* handle = bind_required_handle(bind_self(info))) {
        handle->cache(0, 1.0f);
    }
    return 0;
}

} // namespace

int bind_texture_description(const char* fileName, int flags, char** block) {
    const char* name = fileName != nullptr ? fileName : "";
    const int length = static_cast<int>(std::strlen(name)) + 29;
    auto* bytes = static_cast<char*>(sys_alloc(length));
    if (bytes == nullptr) {
        *block = nullptr;
        return 0;
    }
    std::memset(bytes, 0, static_cast<std::size_t>(length));
    sys_snprintf(bytes, length, "sourcefile %s\r\nflags %d\r\n", name, flags);
    *block = bytes;
    return length;
}

std::intptr_t bind_make_texture(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t parentPointer = 0;
    std::uintptr_t namePointer = 0;
    info->parseParameters(&self, &parentPointer, &namePointer);
    ResourceRef* handle = bind_handle_of(self);
    if (handle == nullptr) {
        return 0;
    }
    char* block = nullptr;
    const int length = bind_texture_description(bind_text_of(namePointer), 0, &block);
    if (block == nullptr) {
        handle->release();
        return 0;
    }
    ResourceRef noParent;
    ResourceRef* parent = bind_handle_arg(parentPointer);
    Resource* texture = res_create_texture(parent != nullptr ? *parent : noParent, block,
                                           static_cast<std::uint32_t>(length));
    handle->bind(texture);
    return 0;
}

void bind_resource_ref_natives(JavaMachine* machine) {
    machine->addNative("LResourceRef;", "deleteNative", "()V", ref_delete_native);
    machine->addNative("LResourceRef;", "newNative", "()V", ref_new_native);
    machine->addNative("LResourceRef;", "set", "(I)V", ref_set_id);
    machine->addNative("LResourceRef;", "set", "(LResourceRef;)V", ref_set_ref);
    machine->addNative("LResourceRef;", "load", "()V", ref_load);
    machine->addNative("LResourceRef;", "unload", "()V", ref_unload);
    machine->addNative("LResourceRef;", "destroy", "()V", ref_destroy);
    machine->addNative("LResourceRef;", "id", "()I", ref_id);
    machine->addNative("LResourceRef;", "getParentID", "()I", ref_get_parent_id);
    machine->addNative("LResourceRef;", "getFirstChild", "()LResourceRef;", ref_get_first_child);
    machine->addNative("LResourceRef;", "getNextChild", "()LResourceRef;", ref_get_next_child);
    machine->addNative("LResourceRef;", "makeTexture", "(LResourceRef;LString;)V",
                       bind_make_texture);
    machine->addNative("LResourceRef;", "cache", "()V", ref_cache);
}
