// Damage: tear, breaking off, the crash sound, dents and damage decals.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "platform/Vector3.h"
#include "resources/Resource.h"
#include "script/runtime/vm_numeric.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartType.h"
#include "vehicles/part_body.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/world_body_of.h"
#include "world/world_settings.h"
#include "world/world_volume.h"

#include <algorithm>

namespace {

// Below this share of the tear a hit only dents.
constexpr float kFlapDamage = 0.01f;
constexpr float kSoundScale = 25.0f;

// The part's side of a contact: its body's point and normal in that body's
// axes. The second body wins when both belong to the part.
bool contact_side(PartInstance* record, ContactJoint* contact, RigidBody*& body, Vector3& point,
                  Vector3& normal) {
    auto own = static_cast<uint32_t>(record->objectId);
    RigidBody* first = contact->firstBody();
    RigidBody* second = contact->secondBody();
    Vector3 worldNormal;
    if (second != nullptr && second->owner.id() == own) {
        body = second;
        point = contact->pointB;
        worldNormal = contact->normal;
    } else if (first != nullptr && first->owner.id() == own) {
        body = first;
        point = contact->pointA;
        worldNormal.setScaled(contact->normal, -1.0f);
    } else {
        return false;
    }
    normal.setInverseRotated(body->rotation(), worldNormal);
    return true;
}

} // namespace

// With a damage factor of 0 the quotient is taken as the division gives it
// for a positive energy (the part breaks) and as no damage otherwise, so
// tear never becomes a number no test can catch.
void PartType::damage(PartInstance* record, ContactJoint* contact, float energy, int32_t flag) {
    if (!(record->tear > 0.0f)) {
        return;
    }
    float e = 0.0f;
    if (damageFactor != 0.0f) {
        e = energy / damageFactor;
    } else if (energy > 0.0f) {
        e = record->tear;
    } else {
        return;
    }
    record->tear -= e;
    if (record->tear <= 0.0f) {
        record->tear = 0.0f;
        RigidBody* body = world_body_of(record->physics);
        if (body != nullptr && BodyDefinition::isMassless(body->bodyDefinition())) {
            return;
        }
        record->home.release();
        beginRemoval(record);
        return;
    }
    (void)kFlapDamage; // hinged slots: the car's flap records join here
    if (contact == nullptr) {
        return;
    }
    RigidBody* body = nullptr;
    Vector3 point;
    Vector3 normal;
    if (!contact_side(record, contact, body, point, normal)) {
        return;
    }
    Vector3 worldPoint;
    body->localToWorld(&point, worldPoint);
    if (material.collisionSound.getResource() != nullptr) {
        SfxRef::play(material.collisionSound, 0.0f,
                     e * kSoundScale * world_volume[WORLD_VOLUME_EFFECTS], 0, &worldPoint, 0);
    }
    if (flag >= 0) {
        return;
    }
    float deformation = world_settings.deformation;
    float depth = std::min(e, 0.6f) * deformation;
    float spread = std::min(0.4f * e + 0.05f, 1.0f) * deformation;
    Vector3 dent;
    dent.setScaled(normal, depth);
    ResourceRef& look = record->renders[0];
    ResourceRef attached;
    Matrix4 bone = {};
    RenderRef::getBoneMatrix(look, RenderRef::getBoneId(look, "bone00"), &attached, &bone);
    RigidBody* carrier = world_body_of(attached);
    Vector3 local = worldPoint;
    if (carrier != nullptr) {
        carrier->state().worldToLocal(worldPoint, local);
    }
    local.x -= 0.1f * bone.m[3][0];
    local.y -= 0.1f * bone.m[3][1];
    local.z -= 0.1f * bone.m[3][2];
    if (depth <= 0.01f) {
        return;
    }
    if (record->mesh.getResource() != nullptr) {
        if (makeMeshPrivate(record) != 0) {
            RenderRef::dentMesh(record->mesh, local, spread, dent, 1);
        }
    }
    if (record->texture.getResource() == nullptr) {
        return;
    }
    int32_t alpha = std::min(vm_float_to_int(depth * 637.5f), 255);
    if (alpha <= 3 || makeTexturePrivate(record) == 0) {
        return;
    }
    Vector3 z = dent;
    z.normalize();
    Vector3 x = {z.z, 0.0f, -z.x};
    x.normalize();
    Vector3 y;
    y.setCross(x, z);
    Matrix3 frame;
    frame.setRow(0, x);
    frame.setRow(1, y);
    frame.setRow(2, z);
    Vector3 back;
    back.setScaled(local, -1.0f);
    Vector3 t;
    t.setRotated(frame, back);
    t.x += 1.5f * spread;
    t.y += 1.5f * spread;
    queueDecal(record, decalTexture, frame, t, 1.0f / (30.0f * spread), 0, 0,
               static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu);
}
