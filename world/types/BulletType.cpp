/*
 * Holds the descriptor-driven settings of a projectile type and the teardown and queries of its
 * instances. Creation only stores the resource and reads the descriptor; loading sets defaults,
 * parses the keywords over them and then adjusts the finished elements. Unloading frees what the
 * elements hold and lets the type load again.
 */
#include "world/types/BulletType.h"

#include "physics/BodyDefinition.h"
#include "physics/RigidBody.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "world/types/world_type_info.h"

#include <new>

namespace {

// The game type a bullet makes at a hit unless its descriptor names another:
// this entry of "system.rpk" (the explosion).
constexpr uint32_t kDefaultHitType = 21;
// Above this squared acceleration a bullet asks for the drive pass.
constexpr float kDrivenAcceleration = 0.001f;

} // namespace

BulletType::BulletType() {
    // A default element has an all-zero matrix, which is no rotation, so each starts from
    // identity.
    for (TypeBody& element : elements) {
        element.orientation.setIdentity();
    }
}

BulletType::~BulletType() {
    // Named with its class because a destructor does not dispatch to overrides in derived classes.
    BulletType::unload();
}

void BulletType::create(const char* parameters, Resource* gameType) {
    // Bound before any load, since resetDefaults finds the package through this id.
    typeRef.bind(gameType);
    descriptor.read(parameters);
    loaded = 0;
}

void BulletType::resetDefaults() {
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
    elementCount = 0;
    compound = 0;
    timeoutType.release();
    hitType.setId(res_engine.idInPackage("system.rpk", kDefaultHitType));
    startVelocity.setZero();
    acceleration.setZero();
    torque.setZero();
    damage = 0.0f;
    hitCode = 0;
    lifetime = -1.0f;
    armingDelay = -1.0f;
    gravity = 1;
    guidanceAngle = -1.0f;
    lineCollision = 0;
    sideDamping = 0.0f;
    steeringFactors[0] = 0.0f;
    steeringFactors[1] = 0.005f;
    steeringFactors[2] = 0.6f;
    wing = ForceElement{};
}

// A second load while loaded would add every element again over the ones
// held (their definitions lost): it changes nothing instead.
void BulletType::load() {
    if (loaded != 0) {
        return;
    }
    // Must precede the parse, whose keywords overwrite these defaults; run later, it would wipe
    // them.
    resetDefaults();
    if (descriptor.parse(world_bullet_keywords, this) == 0) {
        return;
    }
    int volumes = 0;
    for (int i = 0; i < elementCount; ++i) {
        TypeBody& element = elements[i];
        if (element.kind != TYPEBODY_BODY && element.kind != TYPEBODY_AREA) {
            continue;
        }
        ++volumes;
        BodyDefinition* definition = element.bodyDefinition();
        // Applied after the whole descriptor is read, so the order of its gravity and body lines
        // does not matter.
        if (gravity == 0 && definition != nullptr) {
            definition->flags |= BD_NOGRAVITY;
        }
    }
    // Render elements are not counted: one body with two render parts is not compound, a body with
    // an area is.
    compound = volumes > 1 ? 1 : 0;
    loaded = 1;
}

void BulletType::unload() {
    // Walks every slot, not just the used ones; empty slots have nothing to free, so unloading
    // twice does no harm.
    for (TypeBody& element : elements) {
        element.destroyDefinition();
        element.resource.release();
        element.kind = TYPEBODY_NONE;
    }
    elementCount = 0;
    loaded = 0;
}

int BulletType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* bullet = static_cast<BulletInstance*>(record);
    bullet->physics.destroy();
    bullet->render.destroy();
    bullet->sensor.release();
    GameType::unbindNetNode(bullet);
    delete bullet;
    return 1;
}

int32_t BulletType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* bullet = static_cast<BulletInstance*>(record);
    switch (code) {
    case 1:
        return world_info_bind_out(bullet->physics, argument);
    case 7:
        return 6;
    case 9:
        return accelerates() ? 1 : 0;
    case 24:
        return world_info_bind_out(bullet->shooter, argument);
    default:
        return 0;
    }
}

bool BulletType::accelerates() const {
    return acceleration.x * acceleration.x + acceleration.y * acceleration.y +
               acceleration.z * acceleration.z >
           kDrivenAcceleration;
}

uint32_t BulletType::translate(uint32_t relative) const {
    return package != nullptr ? package->globalId(relative) : 0;
}

// Does not raise elementCount, so repeated calls return the same slot until the count grows; null
// when all are taken.
TypeBody* BulletType::nextElement() {
    return elementCount < WORLD_BULLET_ELEMENT_COUNT ? &elements[elementCount] : nullptr;
}

GameType* world_make_bullet_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) BulletType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
