// A scene of the game's own kind, our world step beside Bullet's: a ground
// of 20,000 triangles (a 200 m square of 2 m cells with gentle height), 20
// test cars on four wheels each driving circles at 10 m/s, and 300 boxes
// (half extents 0.5 m, 1 kg) lying about. Ours: the ground is 400 game
// instances of 50 triangles (10 m tiles) under one grouping node, each car
// a 1000 kg box chassis with four wheel joints whose probes touch the
// ground, each box and each car an object under the world root. Bullet's:
// one BVH triangle mesh, raycast vehicles on box chassis. One run is 500
// steps of 0.02 s with sleeping on; only the steps are timed. Counters
// (bench_physics_figures.h) of the boxes, heights measured from the ground
// under each box.
#include "bench/bench_our_world.h"
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/ContactJoint.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/WheelJoint.h"
#include "physics/phys_attachment_root.h"
#include "physics/phys_resource_services.h"
#include "platform/Matrix3.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/world_frame_counter.h"
#include "tests/physics/physics_scene_builder.h"

#ifdef VARNOK_WITH_BULLET
#include "bench/bench_bullet_box.h"
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>
#endif
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr float kHalf = 0.5f;
// Must stay a multiple of kTileCells, because run_ours divides the two as integers and a remainder
// would leave a strip without ground. 100 x 100 cells of two triangles make the 20,000.
constexpr int kCells = 100; // per side, 2 m each
constexpr float kCell = 2.0f;
constexpr int kTileCells = 5; // per side of a tile
constexpr int kCars = 20;
constexpr int kBoxes = 300;
constexpr float kSteer = 0.3f;  // rad, front wheels
constexpr float kSpeed = 10.0f; // m/s the cars hold
// The cars' wheel mounts in chassis axes and the chassis half extents.
constexpr float kWheelX = 0.8f;
constexpr float kWheelZ = 1.5f;
const Vector3 kChassis = {1.0f, 0.25f, 2.0f};

// The ground's height: gentle waves, at most 0.5 m.
float ground_height(float x, float z) {
    return 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
}

// Grid indices run from 0 to kCells inclusive, one more than the cells: 0 lies at -100 m and 100
// at +100 m. Both worlds and neighbouring tiles take their corners from here, so shared edges get
// identical coordinates and leave no cracks.
Vector3 ground_point(int i, int k) {
    float x = -100.0f + kCell * float(i);
    float z = -100.0f + kCell * float(k);
    return {x, ground_height(x, z), z};
}

// A small deterministic sequence for the boxes' places.
struct Sequence {
    // The start value is fixed, so each scene that makes its own Sequence and draws in the same
    // order gets the same box places.
    uint32_t state = 12345u;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, so the quotient lies in [0, 1) and never rounds up
        // to 1.
        return float(state >> 8) / float(1u << 24);
    }
};

// Draws x first and then z, two numbers per box; changing that order would change the scene.
// Centres stay within 95 m of the middle, 5 m inside the ground's edge, and start with a 5 cm gap
// below the middle of the bottom face.
Vector3 box_place(Sequence& s) {
    float x = -95.0f + 190.0f * s.next();
    float z = -95.0f + 190.0f * s.next();
    return {x, ground_height(x, z) + kHalf + 0.05f, z};
}

// Car i circles about a point of a 5 x 4 grid 40 m apart, starting at the
// circle's side heading along +z.
Vector3 car_place(int i) {
    // Car 7 is in column 2 and row 1, so it starts at x = 0, z = -20. Twenty cars fill rows 0 to
    // 3.
    float x = -80.0f + 40.0f * float(i % 5);
    float z = -60.0f + 40.0f * float(i / 5);
    return {x, ground_height(x, z) + 0.7f, z};
}

// The speed controller's drive force per driven wheel, N.
float drive_force(float forwardSpeed) {
    // Proportional to the missing speed and limited both ways: at 9 m/s it gives 1500 N, from rest
    // the full 3000 N, and above 12 m/s the full -3000 N as a brake.
    return std::fmax(-3000.0f, std::fmin(3000.0f, 1500.0f * (kSpeed - forwardSpeed)));
}

// yRow is the rotation's second row, the world-height part of each box axis, which is what
// lowest_corner needs. The ground height under the centre is taken off both figures, so boxes on a
// crest and in a hollow compare alike.
void finish_box(RunFigures& f, const Vector3& p, const float* yRow, bool asleep) {
    float ground = ground_height(p.x, p.z);
    float lowest = lowest_corner(p.y, kHalf, yRow[0], yRow[1], yRow[2]) - ground;
    note_box(f, p.y - ground, lowest, asleep);
}

// Our scene.
struct OurCar {
    RigidBody* chassis = nullptr;
    ResourceRef owner;
    std::array<WheelJoint*, 4> wheels = {};
};

// The two handlers below receive no car list, so they reach the cars through this pointer. It is
// set only while run_ours has its cars; drive_cars does not test it and must not run outside that
// time.
std::vector<OurCar>* our_cars = nullptr;

// The cars' touch handler: each touch goes to the wheels of the car that owns
// the touching probe.
void offer_touch(ResourceRef& target, ResourceRef*, unsigned code, int argument) {
    if (code != 0x20 || our_cars == nullptr) {
        return;
    }
    // The argument is a token to be looked up with its kind, not a pointer; a lookup that gives
    // null ends the handler.
    auto* record = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
    if (record == nullptr) {
        return;
    }
    for (OurCar& car : *our_cars) {
        if (car.owner.id() != target.id()) {
            continue;
        }
        for (WheelJoint* wheel : car.wheels) {
            // The first wheel to return non-zero ends the search, so one touch is not offered to
            // further wheels after that.
            if (wheel->offerContact(record) != 0) {
                return;
            }
        }
    }
}

// The drive pass: the front wheels steer, every tread rolls with the ground
// along the wheel, the rear wheels drive towards the cars' speed.
void drive_cars(float) {
    Matrix3 steer;
    steer.setFromAxisAngle(0.0f, 1.0f, 0.0f, kSteer);
    for (OurCar& car : *our_cars) {
        // The chassis's +z axis in world space; the dot product below gives the signed speed along
        // it. Sideways sliding does not count, and rolling backwards gives a negative speed and so
        // more drive force.
        Vector3 forward;
        forward.setRotated(car.chassis->state().rotation, Vector3{0.0f, 0.0f, 1.0f});
        float speed = car.chassis->state().velocity.x * forward.x +
                      car.chassis->state().velocity.y * forward.y +
                      car.chassis->state().velocity.z * forward.z;
        for (int w = 0; w < 4; ++w) {
            WheelJoint* wheel = car.wheels[size_t(w)];
            // Wheels 0 and 1 are the front pair only because run_ours lists the +z mounts first.
            if (w < 2) {
                wheel->setMountPose(nullptr, &steer);
            }
            Vector3 rootPoint;
            // The returned body and rootPoint belong together: the velocity below is asked of that
            // body at that point, not of the probe.
            RigidBody* root = phys_attachment_root(wheel->probe(), wheel->contactPoint, rootPoint);
            Vector3 v;
            root->pointVelocity(&rootPoint, v);
            Vector3 g;
            wheel->groundVelocity(&g);
            // Velocity of the ground as seen from the wheel, in world axes, then turned into the
            // probe's axes. Only the z part is kept for the tread: at 10 m/s forward over still
            // ground with the axes aligned it is -10. The sideways part is left at zero, so the
            // tread does not follow a sideways slide.
            Vector3 relative = {g.x - v.x, g.y - v.y, g.z - v.z};
            Vector3 tread;
            tread.setInverseRotated(wheel->probe()->state().rotation, relative);
            Vector3 rolling = {0.0f, 0.0f, tread.z};
            wheel->setSurfaceVelocity(&rolling);
            if (w >= 2) {
                Vector3 push = {0.0f, 0.0f, drive_force(speed)};
                wheel->addForceInput(&push);
            }
        }
        // Done in every pass, so a car does not stay asleep while it is being driven.
        car.chassis->wakeRoot();
    }
}

// Builds the scene, times the steps, reads the boxes and takes everything down, in that order.
// our_world_start clears the physics services, so the handlers can only be installed after it, and
// the boxes must be read before our_world_end clears the world.
RunFigures run_ours() {
    our_world_start();
    GameInstanceResource* root = scene_world_root();
    GameInstanceResource* ground = scene_game_node(root, 0, scene_box({0, 0, 0}, {100, 1, 100}));
    constexpr int tiles = kCells / kTileCells;
    for (int ti = 0; ti < tiles; ++ti) {
        for (int tk = 0; tk < tiles; ++tk) {
            std::vector<Vector3> points;
            std::vector<std::array<uint32_t, 3>> corners;
            // Five cells need six points per side, so a tile has 36 points, and point (i, k) has
            // index i * 6 + k.
            constexpr int side = kTileCells + 1;
            for (int i = 0; i < side; ++i) {
                for (int k = 0; k < side; ++k) {
                    points.push_back(ground_point(ti * kTileCells + i, tk * kTileCells + k));
                }
            }
            for (int i = 0; i < kTileCells; ++i) {
                for (int k = 0; k < kTileCells; ++k) {
                    // a is point (i, k) and b its neighbour along x; adding 1 steps along z. For i
                    // = 1, k = 2 they are 8 and 14, giving triangles 8, 9, 15 and 8, 15, 14. This
                    // order makes both normals point up.
                    uint32_t a = uint32_t(i * side + k), b = uint32_t((i + 1) * side + k);
                    corners.push_back({a, a + 1, b + 1});
                    corners.push_back({a, b + 1, b});
                }
            }
            // Half a tile is 5 m, so centres run from -95 to 95 in steps of 10. The bound's half
            // height of 0.6 leaves 0.1 m beyond the highest and lowest ground.
            float half = 0.5f * kCell * kTileCells;
            Vector3 centre = {-100.0f + half * float(2 * ti + 1), 0.0f,
                              -100.0f + half * float(2 * tk + 1)};
            GameInstanceResource* tile =
                scene_game_node(ground, 0, scene_box(centre, {half, 0.6f, half}));
            scene_set_triangles(tile, points, corners);
        }
    }
    BodyDefinition* box =
        phys_world->createDefinition(1.0f, SHAPE_BOX, kHalf, kHalf, kHalf, nullptr);
    std::vector<RigidBody*> boxes;
    Sequence sequence;
    for (int i = 0; i < kBoxes; ++i) {
        RigidBody* body = phys_world->createBody(box, box_place(sequence), nullptr);
        scene_object(root, body);
        boxes.push_back(body);
    }
    // Sized in full at once, so no OurCar moves after its owner is bound and its wheels are set
    // up.
    std::vector<OurCar> cars(kCars);
    our_cars = &cars;
    phys_services.sendEvent = offer_touch;
    phys_services.runDrive = drive_cars;
    // Front pair first, then rear pair; drive_cars steers and drives by these indices.
    const float xs[] = {kWheelX, -kWheelX, kWheelX, -kWheelX};
    const float zs[] = {kWheelZ, kWheelZ, -kWheelZ, -kWheelZ};
    for (int i = 0; i < kCars; ++i) {
        OurCar& car = cars[size_t(i)];
        BodyDefinition* d = phys_world->createDefinition(1000.0f, SHAPE_BOX, kChassis.x, kChassis.y,
                                                         kChassis.z, nullptr);
        car.chassis = phys_world->createBody(d, car_place(i), nullptr);
        car.chassis->flags |= RB_MASSFROMSHAPE;
        GameInstanceResource* object = scene_object(root, car.chassis);
        object->bound = scene_box(car_place(i), {2.5f, 1.5f, 2.5f});
        // Bound before the wheels are set up, because setup takes the owner, and offer_touch later
        // finds the car by the owner's id.
        car.owner.bind(object);
        Vector3 down = {0.0f, -1.0f, 0.0f};
        for (int w = 0; w < 4; ++w) {
            auto* wheel = new WheelJoint;
            wheel->setup(car.owner, car.chassis, {xs[w], -0.25f, zs[w]}, down, 0.6f, 1.0f);
            wheel->setSuspension(40000.0f, 2000.0f, 0.4f, 0.6f, 0.0f, 0.0f);
            car.wheels[size_t(w)] = wheel;
        }
        // Comes after the wheel loop, so the mass is worked out with all four wheels in place.
        phys_world->updateCompoundMass(car.chassis);
    }
    RunFigures f;
    our_world_run(f);
    for (RigidBody* body : boxes) {
        const BodyState& s = body->state();
        finish_box(f, s.position, s.rotation.m[1], (body->flags & RB_ASLEEP) != 0);
    }
    // Cleared before the vector goes out of scope, so that offer_touch finds null and not a dead
    // list.
    our_cars = nullptr;
    // The references are let go while the resource engine still runs; our_world_end shuts it down,
    // and the vector itself is destroyed only after that.
    for (OurCar& car : cars) {
        car.owner.release();
    }
    our_world_end(f);
    return f;
}

void Ours(benchmark::State& state) {
    run_benchmark(state, [] { return run_ours(); });
}

#ifdef VARNOK_WITH_BULLET

// The same scene as a Bullet world; members are freed in reverse order.
struct BulletCity {
    // The raycaster takes the world's address, which works because bullet and world are declared,
    // and so initialised, before it.
    BulletCity()
        : boxShape(btVector3(kHalf, kHalf, kHalf)),
          chassisShape(btVector3(kChassis.x, kChassis.y, kChassis.z)), raycaster(&world) {
        for (int i = 0; i < kCells; ++i) {
            for (int k = 0; k < kCells; ++k) {
                // The corners go round the cell, and both triangles share the diagonal a to c with
                // the same winding as our tiles, so the two grounds have the same surface.
                Vector3 a = ground_point(i, k), b = ground_point(i + 1, k);
                Vector3 c = ground_point(i + 1, k + 1), d = ground_point(i, k + 1);
                groundMesh.addTriangle(btVector3(a.x, a.y, a.z), btVector3(d.x, d.y, d.z),
                                       btVector3(c.x, c.y, c.z));
                groundMesh.addTriangle(btVector3(a.x, a.y, a.z), btVector3(c.x, c.y, c.z),
                                       btVector3(b.x, b.y, b.z));
            }
        }
        // The mesh must be complete here, as the tree is built from it in this constructor. The
        // shape keeps a pointer to the mesh, which therefore has to outlive it.
        groundShape = std::make_unique<btBvhTriangleMeshShape>(&groundMesh, true);
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, groundShape.get());
        groundInfo.m_friction = 1.0f;
        groundInfo.m_restitution = 0.2f;
        ground = std::make_unique<btRigidBody>(groundInfo);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        Sequence sequence;
        for (int i = 0; i < kBoxes; ++i) {
            boxes.push_back(bullet_box(boxShape, inertia, box_place(sequence)));
            world.addRigidBody(boxes.back().get());
        }
        btVector3 chassisInertia;
        chassisShape.calculateLocalInertia(1000.0f, chassisInertia);
        btRaycastVehicle::btVehicleTuning tuning;
        // Bullet multiplies the suspension force by the chassis mass, so 40 and 2 on 1000 kg act
        // as 40000 and 2000, the first two numbers given to setSuspension in run_ours.
        tuning.m_suspensionStiffness = 40.0f;
        tuning.m_suspensionDamping = 2.0f;
        tuning.m_suspensionCompression = 2.0f;
        tuning.m_frictionSlip = 1.0f;
        tuning.m_maxSuspensionForce = 20000.0f;
        for (int i = 0; i < kCars; ++i) {
            Vector3 c = car_place(i);
            btRigidBody::btRigidBodyConstructionInfo info(1000.0f, nullptr, &chassisShape,
                                                          chassisInertia);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z));
            chassis.push_back(std::make_unique<btRigidBody>(info));
            // Bullet would otherwise let a slow chassis fall asleep; our side wakes its cars in
            // drive_cars instead.
            chassis.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(chassis.back().get());
            vehicles.push_back(
                std::make_unique<btRaycastVehicle>(tuning, chassis.back().get(), &raycaster));
            btRaycastVehicle& vehicle = *vehicles.back();
            // Right is x, up is y and forward is z, matching the mounts and the chassis extents.
            vehicle.setCoordinateSystem(0, 1, 2);
            const float xs[] = {kWheelX, -kWheelX, kWheelX, -kWheelX};
            const float zs[] = {kWheelZ, kWheelZ, -kWheelZ, -kWheelZ};
            for (int w = 0; w < 4; ++w) {
                // The wheel ray reaches rest length plus radius, 0.7 m, below a mount that starts
                // about 0.45 m above the ground, so the wheels touch from the first step. Up
                // crossed with the axle -x is +z, so positive engine force drives forwards.
                vehicle.addWheel(btVector3(xs[w], -0.25f, zs[w]), btVector3(0, -1, 0),
                                 btVector3(-1, 0, 0), 0.4f, 0.3f, tuning, w < 2);
            }
            world.addAction(&vehicle);
        }
    }
    // The world holds plain pointers, so everything is taken out before the members are freed;
    // vehicles go first because they refer to their chassis.
    ~BulletCity() {
        for (auto& vehicle : vehicles) {
            world.removeAction(vehicle.get());
        }
        for (auto& body : chassis) {
            world.removeRigidBody(body.get());
        }
        for (auto& body : boxes) {
            world.removeRigidBody(body.get());
        }
        world.removeRigidBody(ground.get());
    }
    void drive() {
        for (auto& vehicle : vehicles) {
            // Bullet reports km/h: 36 becomes 10 m/s, at which the drive force is zero.
            float speed = vehicle->getCurrentSpeedKmHour() / 3.6f;
            for (int w = 0; w < 4; ++w) {
                if (w < 2) {
                    vehicle->setSteeringValue(kSteer, w);
                } else {
                    vehicle->applyEngineForce(drive_force(speed), w);
                }
            }
        }
    }

    BulletWorld bullet;
    // Must stay below bullet, whose world it refers to.
    btDiscreteDynamicsWorld& world = bullet.world;
    btBoxShape boxShape;
    btBoxShape chassisShape;
    btDefaultVehicleRaycaster raycaster;
    btTriangleMesh groundMesh;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    std::vector<std::unique_ptr<btRigidBody>> chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
};

RunFigures run_bullet() {
    BulletCity scene;
    RunFigures f;
    time_steps(
        f,
        [&scene] {
            // Called inside the timed step, so the controller's cost counts in Bullet's figure.
            scene.drive();
            // With the fixed step equal to the time passed and at most one substep, each call
            // advances the simulation by one step.
            scene.world.stepSimulation(kPhysicsStep, 1, kPhysicsStep);
        },
        [] {});
    for (auto& body : scene.boxes) {
        const btTransform& t = body->getWorldTransform();
        const btVector3& row = t.getBasis().getRow(1);
        Vector3 p = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()};
        const float yRow[3] = {row.x(), row.y(), row.z()};
        // Only ISLAND_SLEEPING counts as asleep; a body that merely wants to deactivate is still
        // noted as awake.
        finish_box(f, p, yRow, body->getActivationState() == ISLAND_SLEEPING);
    }
    return f;
}

void Bullet(benchmark::State& state) {
    run_benchmark(state, [] { return run_bullet(); });
}

BENCHMARK(Bullet)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

// With manual time the report uses the time handed over for each run, so building and clearing the
// scene stay out of it.
BENCHMARK(Ours)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
