// A hit on the ground: a splash facing the way the hitting body slid, and
// the hit sound of the first surface.
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/GroundType.h"
#include "world/types/world_contact_side.h"

namespace {

// A splash sits this far off the surface.
constexpr float kSplashLift = 0.05f;

// The splash's axes: x = u x d, y = u, z = d, where u is the other body's
// velocity along the surface (normalised when not zero).
Matrix3 splash_rotation(const RigidBody* other, const Vector3& d) {
    Vector3 u = {};
    if (other != nullptr) {
        other->pointVelocity(nullptr, u);
    }
    float along = u.x * d.x + u.y * d.y + u.z * d.z;
    u.addScaled(d, -along);
    if (u.length() != 0.0f) {
        u.normalize();
    }
    Vector3 x;
    x.setCross(u, d);
    Matrix3 rotation;
    rotation.setIdentity();
    rotation.setColumn(0, x);
    rotation.setColumn(1, u);
    rotation.setColumn(2, d);
    return rotation;
}

} // namespace

void world_ground_hit(GroundInstance* ground, int32_t argument) {
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    float damage = 0.0f;
    unsigned token = 0;
    ContactSide contact;
    if (text == nullptr || sys_sscanf(text, "%f,%x", &damage, &token) != 2 ||
        !contact.find(static_cast<int32_t>(token), ground->physics) || ground->surfaceCount < 1) {
        return;
    }
    Vector3 d;
    contact.direction(d);
    Vector3 p;
    contact.point(p);
    p.addScaled(d, kSplashLift);
    ResourceQuad& surface = ground->surfaces[0];

    ResourceRef splash;
    if (RenderRef::create(splash, ground->self, surface.impactEffect, "r_splash") != 0) {
        Matrix3 rotation = splash_rotation(contact.other, d);
        RenderRef::setBoneMatrix3x3(splash, RenderRef::getBoneId(splash, "bone00"),
                                    &ground->physics, &p, &rotation);
        ResourceRef& slot = ground->splashes[ground->ringPosition];
        slot.destroy();
        slot.assign(splash);
        ground->ringPosition = (ground->ringPosition + 1) % WORLD_GROUND_SPLASH_COUNT;
    }
    if (surface.hitSound.getResource() != nullptr) {
        SfxRef::play(surface.hitSound, 0.0f, 1.0f, 0, &p, 0);
    }
}
