// Making a ground: gravity, its body and surfaces, its look, and the traffic
// of a city.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Vector3.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/GameInstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_data_line.h"
#include "resources/res_types.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/WorldBindings.h"
#include "world/WorldTraffic.h"
#include "world/types/GroundType.h"
#include "world/world_config.h"

#include <new>

namespace {

// The restitution and drag of the ground's base shape. The surfaces of a surface file get their
// own values in world_ground_surfaces.
constexpr float kRestitution = 0.2f;
constexpr float kDrag = 0.1f;

// The massless, unmoving definition of the ground's body, owned by the
// ground.
BodyDefinition* ground_definition(float friction) {
    BodyDefinition* definition =
        phys_world->createDefinition(0.0f, SHAPE_NONE, 0.0f, 0.0f, 0.0f, nullptr);
    if (definition == nullptr) {
        return nullptr;
    }
    // Clearing BD_AUTODELETE on the next line leaves the definition's lifetime to the ground,
    // which takes it over in createInstance.
    definition->flags |= BD_MASSLESS;
    definition->flags &= ~BD_AUTODELETE;
    definition->inverseMass = 0.0f;
    definition->bodyInverseInertia.setZero();
    if (CollisionShape* shape = definition->collisionShape()) {
        shape->restitution = kRestitution;
        shape->friction = friction;
        shape->surfaceDrag = kDrag;
    }
    return definition;
}

// The traffic and pedestrians of a city whose road network file is name.
void start_traffic(GroundInstance* ground, const char* name) {
    // Read once, so traffic and pedestrians are given the same start time.
    float now = phys_world->time;
    void* bytes = nullptr;
    int size = sys_file_read_all(name, &bytes);
    // Without file content no traffic is made, but the pedestrians further down still are.
    if (size > 0 && world_bindings.makeTraffic != nullptr) {
        ground->traffic = world_bindings.makeTraffic();
        if (ground->traffic != nullptr) {
            ground->traffic->loadNetwork(static_cast<const uint8_t*>(bytes),
                                         static_cast<uint32_t>(size));
        }
    }
    // The buffer is freed as soon as the network is loaded, so the traffic must not keep pointers
    // into it.
    if (bytes != nullptr) {
        sys_free(bytes);
    }
    if (ground->traffic != nullptr) {
        world_set_traffic_current(ground->traffic);
        ground->traffic->setup(now);
    }
    if (world_bindings.makePedestrians != nullptr) {
        ground->pedestrians = world_bindings.makePedestrians(now);
    }
}

} // namespace

// Only a failed allocation of the record gives null. A ground whose definition, body or look could
// not be made is still returned, without that part.
NativeInstance* GroundType::createInstance(ResourceRef& object, const char* params) {
    auto* ground = new (std::nothrow) GroundInstance;
    if (ground == nullptr) {
        return nullptr;
    }
    ground->self.assign(object);
    Resource* own = object.getResource();
    // The package turns the package-relative render type of the parameters into a global id
    // further down.
    ground->package = own != nullptr ? res_engine.packageOf(own->id) : nullptr;
    ground->ringPosition = 0;

    unsigned renderType = 0;
    float pose[6] = {};
    char surfaces[RES_TEXT_WORD_SIZE] = {};
    char network[RES_TEXT_WORD_SIZE] = {};
    // Null parameters read as empty text. Fields that do not read keep the zeros set above, so a
    // missing pose means the origin and a missing network name means no traffic.
    sys_sscanf(params != nullptr ? params : "", "%x,%f,%f,%f,%f,%f,%f,%s,%s", &renderType, &pose[0],
               &pose[1], &pose[2], &pose[3], &pose[4], &pose[5], surfaces, network);

    // A negative setting keeps the world's gravity.
    float gravity = GetConfigDataFloat("gravity");
    // A setting of 9.8 gives the vector (0, -9.8, 0). Zero passes the test too and switches
    // gravity off.
    if (-gravity <= 0.0f) {
        phys_world->gravity.set(0.0f, -gravity, 0.0f);
    }
    float friction = GetConfigDataFloat("ground_friction");
    // A zero or negative setting falls back to 1. The result serves both the base shape and the
    // surfaces.
    if (friction <= 0.0f) {
        friction = 1.0f;
    }
    BodyDefinition* definition = ground_definition(friction);
    // The ground holds the definition from here on. The local pointer stays in use for the
    // surfaces and the body.
    ground->definition.moveTo(definition);
    // Called even with a null definition, in which case the ground gets one default surface. It
    // runs before the body is made, so the shape already has its materials by then.
    world_ground_surfaces(ground, definition, surfaces, friction);

    Vector3 position = {pose[0], pose[1], pose[2]};
    if (definition != nullptr && PhysicsRef::create(ground->physics, object, definition, position,
                                                    nullptr, "groundbody") != 0) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(ground->physics);
        if (RigidBody* body = data != nullptr ? data->body.get<RigidBody>() : nullptr) {
            body->flags &= ~RB_DYNAMIC;
        }
    }

    // Without a package the id is 0, as there is nothing to translate the relative number with.
    ground->renderType.setId(ground->package != nullptr ? ground->package->globalId(renderType)
                                                        : 0);
    if (RenderRef::create(ground->render, object, ground->renderType, "r_ground") != 0) {
        RenderRef::setBoneMatrix4x4(ground->render, RenderRef::getBoneId(ground->render, "bone00"),
                                    nullptr, nullptr);
    }

    // The type check must come before the cast, which is valid only for a game instance.
    if (own != nullptr && own->type == UC_IGAME) {
        static_cast<GameInstanceResource*>(own)->data.owner.bind(own);
        if ((own->flags & RIF_WORLDTREEROOT) != 0) {
            own->setWorldTreeRoot(ground->self);
        }
    }
    // The network name decides about the pedestrians as well: without one, neither they nor the
    // traffic are started.
    if (network[0] != 0) {
        start_traffic(ground, network);
    }
    GameRef::setEventMask(ground->self, WORLD_GROUND_EVENT_MASK);
    ground->trafficTime = 0.0f;
    return ground;
}
