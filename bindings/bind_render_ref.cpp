// The natives of the script class RenderRef: a handle to a render instance
// (or a render type, texture or mesh), its bones, textures, colour and clips.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "bindings/bind_resource_ref.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "world/RenderRef.h"

#include <cstdint>

namespace {

// The root bone every instance made here has.
constexpr const char* kRootBone = "bone00";

// create(parent, render type id, alias): a render instance of the type under
// the parent, with its root bone; nothing when the parent does not resolve.
std::intptr_t render_create(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t parentPointer = 0;
    std::int32_t typeId = 0;
    std::uintptr_t aliasPointer = 0;
    info->parseParameters(&self, &parentPointer, &typeId, &aliasPointer);
    ResourceRef* handle = bind_required_handle(self);
    ResourceRef* parent = bind_handle_arg(parentPointer);
    // Checked before anything is created or bound, so a call with an unresolved parent leaves the
    // handle designating what it did before.
    if (handle == nullptr || parent == nullptr || parent->getResource() == nullptr) {
        return 0;
    }
    // A temporary handle that only carries the type's id into the creation call; it is released
    // with this scope.
    ResourceRef type;
    type.setId(static_cast<std::uint32_t>(typeId));
    handle->bind(res_create_render_instance(*parent, type, bind_text_of(aliasPointer), 0, nullptr));
    // Called for the bone and not for its id, which is dropped. It looks through the handle, so it
    // has to follow the bind.
    RenderRef::getBoneId(*handle, kRootBone);
    return 0;
}

// getBoneId(name): 0 for a missing handle or a null name. The id passes through a signed 32-bit
// value to match the script's int, so 0xffffffff comes back as -1 even where intptr_t has 64 bits.
std::intptr_t render_get_bone_id(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t namePointer = 0;
    info->parseParameters(&self, &namePointer);
    ResourceRef* handle = bind_required_handle(self);
    const char* name = bind_text_of(namePointer);
    if (handle == nullptr || name == nullptr) {
        return 0;
    }
    return static_cast<std::int32_t>(RenderRef::getBoneId(*handle, name));
}

// The common end of both setMatrix natives. The locals start zeroed, and the script objects'
// values are read over them, which is how a null position or null angles come to count as zeros. A
// null attach means the bone is attached to nothing.
void set_bone(ResourceRef& handle, std::uint32_t bone, ResourceRef* attach, Instance* vector,
              Instance* ypr) {
    Vector3 position = {};
    Ypr angles = {};
    bind_read_vector3(vector, &position);
    bind_read_ypr(ypr, &angles);
    RenderRef::setBoneMatrixYpr(handle, bone, attach, &position, &angles);
}

// setMatrix(bone, attach, position, angles): a null position or angles
// count as zeros.
std::intptr_t render_set_bone_matrix(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t bone = 0;
    std::uintptr_t attachPointer = 0;
    Instance* vector = nullptr;
    Instance* ypr = nullptr;
    info->parseParameters(&self, &bone, &attachPointer, &vector, &ypr);
    if (ResourceRef* handle = bind_required_handle(self)) {
        // The cast undoes the signed conversion of getBoneId: a script's -1 becomes 0xffffffff
        // again, so an id survives the round trip through the script.
        set_bone(*handle, static_cast<std::uint32_t>(bone), bind_handle_arg(attachPointer), vector,
                 ypr);
    }
    return 0;
}

// setMatrix(position, angles) of the root bone, attaching nothing.
std::intptr_t render_set_matrix(CallInfo* info) {
    Instance* self = nullptr;
    Instance* vector = nullptr;
    Instance* ypr = nullptr;
    info->parseParameters(&self, &vector, &ypr);
    if (ResourceRef* handle = bind_required_handle(self)) {
        // The root bone is looked up by name on each call, so no bone id has to be kept beside the
        // handle.
        set_bone(*handle, RenderRef::getBoneId(*handle, kRootBone), nullptr, vector, ypr);
    }
    return 0;
}

// changeTexture(old, new): the instance's render type uses the new texture
// where it used the old one.
std::intptr_t render_change_texture(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t oldPointer = 0;
    std::uintptr_t newPointer = 0;
    info->parseParameters(&self, &oldPointer, &newPointer);
    ResourceRef* handle = bind_handle_of(self);
    ResourceRef* old = bind_handle_arg(oldPointer);
    ResourceRef* replacement = bind_handle_arg(newPointer);
    // All three handles are needed. A null old or new texture leaves the type as it is; it does
    // not clear the texture.
    if (handle == nullptr || old == nullptr || replacement == nullptr) {
        return 0;
    }
    RenderInstanceData* data = RenderRef::acquireData(*handle);
    // The swap is made in the type data and not in the instance, so whatever shares that type data
    // changes with it. Without instance data or a type the call does nothing.
    ObjectTypeData* type = data != nullptr ? data->objectType(0.0f) : nullptr;
    if (type != nullptr) {
        type->replace(*old, *replacement);
    }
    return 0;
}

// duplicate(source): the receiver's handle is the one acted on and the argument is what it
// duplicates. Nothing happens when either handle is missing.
std::intptr_t render_duplicate(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t sourcePointer = 0;
    info->parseParameters(&self, &sourcePointer);
    ResourceRef* handle = bind_handle_of(self);
    ResourceRef* source = bind_handle_arg(sourcePointer);
    if (handle != nullptr && source != nullptr) {
        handle->duplicate(*source);
    }
    return 0;
}

// setColor(colour): script ints are signed, so the cast hands the same 32 bits on as a plain
// pattern; -1 arrives as 0xffffffff.
std::intptr_t render_set_color(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t colour = 0;
    info->parseParameters(&self, &colour);
    if (ResourceRef* handle = bind_required_handle(self)) {
        RenderRef::setColor(*handle, static_cast<std::uint32_t>(colour));
    }
    return 0;
}

// addAnimation(clip, speed, weight): a new clip entry at time 0; 0 when the
// instance has no skeleton to play it on.
std::intptr_t render_add_animation(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t clipPointer = 0;
    float speed = 1.0f;
    float weight = 1.0f;
    info->parseParameters(&self, &clipPointer, &speed, &weight);
    ResourceRef* handle = bind_required_handle(self);
    if (handle == nullptr) {
        return 0;
    }
    RenderInstanceData* data = RenderRef::acquireData(*handle);
    // The skeleton is prepared before the clip is added, so an instance that cannot play it
    // returns 0 without gaining an entry.
    if (data == nullptr || data->prepareSkeleton() == 0) {
        return 0;
    }
    // addAnimation takes a reference, so a null clip is passed as this empty handle instead of a
    // null pointer being dereferenced.
    ResourceRef none;
    ResourceRef* clip = bind_handle_arg(clipPointer);
    RenderAnimation* entry = data->addAnimation(clip != nullptr ? *clip : none);
    if (entry == nullptr) {
        return 0;
    }
    // The entry exists by now, and the script's speed and weight replace whatever it started with;
    // the time is set to 0 last.
    data->setAnimationSpeed(entry, speed, 0.0f);
    data->setAnimationWeight(entry, weight, 0.0f);
    data->setAnimationTime(entry, 0, 0.0f);
    // The signature returns a script int, which cannot hold a 64-bit address, so the script gets a
    // token that stands for the entry.
    return sys_token_of(entry, TOKEN_OTHER);
}

} // namespace

// Each signature lists the arguments in the order the native's parseParameters reads them after
// self, so the two must be changed together. The signature also tells the two setMatrix natives
// apart, as they share a name.
void bind_render_ref_natives(JavaMachine* machine) {
    machine->addNative("LRenderRef;", "create", "(LResourceRef;ILString;)V", render_create);
    machine->addNative("LRenderRef;", "getBoneId", "(LString;)I", render_get_bone_id);
    machine->addNative("LRenderRef;", "setMatrix", "(ILResourceRef;LVector3;LYpr;)V",
                       render_set_bone_matrix);
    machine->addNative("LRenderRef;", "setMatrix", "(LVector3;LYpr;)V", render_set_matrix);
    machine->addNative("LRenderRef;", "makeTexture", "(LResourceRef;LString;)V", bind_make_texture);
    machine->addNative("LRenderRef;", "changeTexture", "(LResourceRef;LResourceRef;)V",
                       render_change_texture);
    machine->addNative("LRenderRef;", "duplicate", "(LRenderRef;)V", render_duplicate);
    machine->addNative("LRenderRef;", "setColor", "(I)V", render_set_color);
    machine->addNative("LRenderRef;", "addAnimation", "(LResourceRef;FF)I", render_add_animation);
}
