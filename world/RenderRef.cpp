// Render instances, particle emitters and internal cameras made from game
// code, and the instance's colour and camera aspect.
#include "world/RenderRef.h"

#include "physics/RigidBody.h"
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "render/ParticleEmitter.h"
#include "resources/CameraTypeResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/world_config.h"

#include <cstdlib>

namespace {

// What every emitter made here is: its quad, setting and copied section,
// and how its particles move and age.
constexpr float kEmitterQuad = 4.0f;
constexpr int kEmitterSetting = 2;
constexpr int kEmitterSection = 0;
constexpr float kEmitterLift = 0.6f;
constexpr float kEmitterDamping = 0.95f;
constexpr float kEmitterLife = 3.0f;
// The internal camera type's ratio of height to width.
constexpr float kInternalCameraRatio = 0.75f;

// A draw of the game's random numbers, 0 to 32767.
float draw() {
    // The mask keeps 15 bits, so the range holds where RAND_MAX is larger; the divisions by 32767
    // below rely on it.
    return static_cast<float>(std::rand() & 0x7fff);
}

} // namespace

// The record's type is tested before the data is acquired, because the cast itself checks nothing.
// The other methods reach the instance's data through here.
RenderInstanceData* RenderRef::acquireData(ResourceRef& handle) {
    Resource* record = handle.getResource();
    if (record == nullptr || record->type != UC_IRENDER) {
        return nullptr;
    }
    return static_cast<RenderInstanceData*>(handle.acquire(ACQ_SELF | ACQ_EXACT, 1.0f, 0.0f, 0.0f));
}

int RenderRef::create(ResourceRef& handle, ResourceRef& parent, ResourceRef& type,
                      const char* alias) {
    Resource* made = res_create_render_instance(parent, type, alias, 0, nullptr);
    // On failure the handle keeps whatever it held before.
    if (made == nullptr) {
        return 0;
    }
    handle.bind(made);
    return 1;
}

int RenderRef::createParticleEmitter(ResourceRef& handle, ResourceRef& parent, ResourceRef& type,
                                     const char* alias, int count) {
    create(handle, parent, type, alias);
    RenderInstanceData* data = acquireData(handle);
    if (data == nullptr) {
        return 0;
    }
    // The emitter's section lives in the type's mesh, which cannot be read
    // back with it.
    if (ObjectTypeData* object = data->objectType(0.0f)) {
        if (Resource* mesh = object->mesh.getResource()) {
            mesh->flags |= RIF_UNREPRODUCABLE;
        }
    }
    data->setParticleEmitter(count, kEmitterQuad, kEmitterQuad, kEmitterSetting, kEmitterSection);
    ParticleEmitter* emitter = data->emitter;
    if (emitter == nullptr) {
        return 0;
    }
    emitter->gravity = {0.0f, kEmitterLift, 0.0f};
    emitter->damping = kEmitterDamping;
    emitter->maxLife = kEmitterLife;
    emitter->setDieWhenEmpty();
    return 1;
}

// Emits one particle per whole unit of count and a smaller one for the fraction: 2.5 gives three
// particles, the last at half size. Result 0 means that there is no instance data; an instance
// without an emitter, or a count that emits nothing, still answers 1.
int RenderRef::emitParticles(ResourceRef& handle, float count, const Vector3& velocity,
                             const Vector3& position) {
    RenderInstanceData* data = acquireData(handle);
    if (data == nullptr) {
        return 0;
    }
    ParticleEmitter* emitter = data->emitter;
    // Written as a negation so that a NaN count ends here too.
    if (emitter == nullptr || !(count > 0.0f)) {
        return 1;
    }
    // A full emitter ends the steps: a count too large to fall by 1 a step
    // would never end them.
    for (float remaining = count; remaining > 0.0f; remaining -= 1.0f) {
        Particle* particle = emitter->addParticle();
        if (particle == nullptr) {
            break;
        }
        // Scatters each particle in a cube around position: a draw of 0 gives -0.8 on that axis
        // and 32767 gives +0.8.
        particle->position.x = position.x + draw() * 1.6f / 32767.0f - 0.8f;
        particle->position.y = position.y + draw() * 1.6f / 32767.0f - 0.8f;
        particle->position.z = position.z + draw() * 1.6f / 32767.0f - 0.8f;
        particle->velocity = velocity;
        // One grey level from 128 to 192 fills all three colour channels under a full top byte:
        // 128 gives 0xFF808080.
        auto grey = static_cast<std::uint32_t>(128.0f + draw() * 64.0f / 32767.0f);
        particle->colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
        // Scales the size that addParticle left by a factor between 1 and 0.5, so it must follow
        // that call.
        particle->size *= 1.0f - draw() * 0.5f / 32767.0f;
        // True only in the last step of a fractional count, where remaining is the fraction
        // itself.
        if (remaining < 1.0f) {
            particle->size *= remaining;
        }
    }
    return 1;
}

int RenderRef::createInternalCamera(ResourceRef& handle, ResourceRef& physics,
                                    const Vector3* position, const Ypr* orientation, float aov,
                                    int occlusion) {
    // Tested before anything is made, so a dead body leaves no camera type behind. It also
    // guarantees that the body's target is not null where it is dereferenced below.
    PhysicsInstanceData* body = PhysicsRef::acquireBody(physics);
    if (body == nullptr) {
        return 0;
    }
    // The camera goes under the world tree root of the body's owner, not under the owner itself.
    // When the owner or its root is missing, the parent handle stays empty and is passed on like
    // that.
    Resource* owner = static_cast<RigidBody*>(body->body.target())->owner.getResource();
    ResourceRef* rootRef = owner != nullptr ? owner->getWorldTreeRootRef() : nullptr;
    ResourceRef root;
    if (rootRef != nullptr) {
        root.assign(*rootRef);
    }
    // Each call makes a camera type of its own, as angle of view and occlusion are properties of
    // the type; the clip plane and view range come from the configuration at that moment.
    Resource* cameraType =
        res_create_camera_type(world_camera_type_parent, kInternalCameraRatio, aov,
                               GetConfigDataFloat("camera_int_clipplane"),
                               GetConfigDataFloat("camera_int_viewrange"), 0.0f, 1.0f, occlusion);
    if (cameraType == nullptr) {
        return 0;
    }
    ResourceRef type;
    type.bind(cameraType);
    if (create(handle, root, type, "cam") == 0) {
        return 0;
    }
    // The camera is placed through its bone, with the physics handle passed along beside position
    // and orientation. This needs the instance, so it follows create.
    std::uint32_t bone = getBoneId(handle, "bone00");
    setBoneMatrixYpr(handle, bone, &physics, position, orientation);
    return 1;
}

int RenderRef::setColor(ResourceRef& handle, std::uint32_t colour) {
    RenderInstanceData* data = acquireData(handle);
    if (data == nullptr) {
        return 0;
    }
    // The field is signed, so the same 32 bits are stored: 0xFFFFFFFF becomes -1.
    data->colour = static_cast<std::int32_t>(colour);
    return 1;
}

// Only a camera type has an aspect: the data of any other type is another
// record altogether.
int RenderRef::setCameraAspect(ResourceRef& handle, float aspect) {
    RenderInstanceData* data = acquireData(handle);
    Resource* type = data != nullptr ? data->renderType.getResource() : nullptr;
    if (type == nullptr || type->type != UC_TRCAMERA) {
        return 0;
    }
    auto* camera =
        static_cast<CameraTypeData*>(data->renderType.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    if (camera == nullptr) {
        return 0;
    }
    // Written to the type's data, not the instance's, so instances that share this camera type
    // share the new aspect. A camera from createInternalCamera has a type made just for it.
    camera->aspect = aspect;
    return 1;
}
