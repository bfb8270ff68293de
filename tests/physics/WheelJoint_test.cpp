/*
 * Checks a wheel joint, which hangs a probe body under a car and carries the car by a spring and
 * damper where the probe touches ground. The first fixture hands touches straight to
 * `offerContact` and then calls `applyForces`, which uses them up; the second steps the world, and
 * the event handler offers the touches to the wheels. Both share `car_wheels`, which holds plain
 * pointers and so has to be emptied whenever its wheels go. Expected forces follow 800 x (rest -
 * length) in most single-wheel tests.
 */
#include "physics/WheelJoint.h"

#include "physics/WheelContact.h"
#include "physics/phys_attachment_root.h"
#include "physics/phys_vector_ops.h"
#include "tests/physics/contact_harness.h"
#include "tests/physics/physics_scene.h"

namespace {

const float PROBE_LENGTH = 0.6f;

// The wheels the test car's touch handler offers each touch to, in order.
inline std::vector<WheelJoint*> car_wheels;

// The test car's handler: resolves each touch record and offers it to its
// wheels; everything else goes to the recorder.
void car_handle_event(ResourceRef& target, ResourceRef* sender, unsigned code, int argument) {
    // The argument is a token and not a pointer; it has to be resolved to the record before a
    // wheel can look at it.
    if (code == 0x20) {
        auto* record = static_cast<ContactJoint*>(sys_token_get(argument, TOKEN_TOUCH));
        for (WheelJoint* wheel : car_wheels) {
            // A nonzero answer means that the record names this wheel's probe, even if the wheel
            // then keeps an earlier touch, so the other wheels need not be asked.
            if (record != nullptr && wheel->offerContact(record) != 0) {
                break;
            }
        }
    }
    // Reached after a touch as well, so the recorder sees the touches too.
    record_event(target, sender, code, argument);
}

class WheelJointTest : public ContactTest {
protected:
    void SetUp() override {
        ContactTest::SetUp();
        car_wheels.clear();
        phys_services.sendEvent = car_handle_event;
        // Set by hand because these tests call `applyForces` without a world step. The length rate
        // is divided by it: (0.25 - 0.6) / 0.02 = -17.5.
        phys_world->dt = 0.02f;
        // The car record has a package id: a made-up run-time id would go
        // to the resource engine's free ids when the record dies, and a
        // later scene could be handed it twice.
        ResourceDescriptor descriptor;
        descriptor.type = UC_IGAME;
        descriptor.id = 0x00010001u;
        carRecord = std::make_unique<Resource>(&descriptor);
        ownerRef.bind(carRecord.get());
    }
    void TearDown() override {
        car_wheels.clear();
        // The references go before the record they name: first the fixture's own, then those of
        // the bodies in the base `TearDown`, and the record itself last.
        ownerRef.release();
        ContactTest::TearDown();
        carRecord.reset();
    }

    // A 1000 kg box chassis with half extents (1, 0.25, 2), owned by the car.
    RigidBody* make_car(float x, float y, float z) {
        BodyDefinition* d =
            phys_world->createDefinition(1000.0f, SHAPE_BOX, 1.0f, 0.25f, 2.0f, nullptr);
        RigidBody* car = body_at(d, x, y, z);
        car->flags |= RB_MASSFROMSHAPE;
        car->owner.assign(ownerRef);
        return car;
    }
    // Mounts a wheel pointing down in the car's axes. The test does not delete it, because the
    // world's clear does; the entry in `car_wheels` only lets the handler reach it.
    WheelJoint* make_wheel(RigidBody* car, const Vector3& mount, float friction = 1.0f) {
        auto* wheel = new WheelJoint;
        Vector3 down = {0.0f, -1.0f, 0.0f};
        EXPECT_EQ(wheel->setup(ownerRef, car, mount, down, PROBE_LENGTH, friction), 1);
        car_wheels.push_back(wheel);
        return wheel;
    }
    // A touch record naming the probe first (or second) with its point
    // depth below the reference point.
    void offer_touch(WheelJoint* wheel, RigidBody* other, float depth, bool wheelFirst = true,
                     const Vector3& normal = {0.0f, 1.0f, 0.0f}) {
        ContactJoint record;
        Vector3 onWheel = wheel->referencePoint;
        // The wheel compares squared distances from its reference point, so a depth of 0.45 counts
        // as 0.2025.
        onWheel.y -= depth;
        Vector3 onGround = {0.0f, 0.5f, 0.0f};
        if (wheelFirst) {
            record.setup(wheel->probe(), other, nullptr, nullptr, nullptr, onWheel, onGround,
                         normal, 0.0f);
        } else {
            record.setup(other, wheel->probe(), nullptr, nullptr, nullptr, onGround, onWheel,
                         normal, 0.0f);
        }
        // The answer is 1 for a refused touch too; whether it was kept shows only in `ground()`
        // and `bestDistance2`.
        EXPECT_EQ(wheel->offerContact(&record), 1);
        // The record is local and ends here, so whatever the wheel needs later it must have taken
        // over during the offer.
        record.release();
    }

    std::unique_ptr<Resource> carRecord;
    ResourceRef ownerRef;
};

TEST_F(WheelJointTest, SetupHangsTheProbeBelowTheMount) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    // Rolled a quarter turn about z: the probe hangs along the car's y axis.
    Quaternion q;
    q.setFromEuler(0.0f, 0.0f, 1.57079633f);
    // Orientation and rotation are two forms of the same turn and have to be set together.
    car->state().orientation = q;
    car->state().rotation.setFromQuaternion(q);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* probe = wheel->probe();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->parent, car);
    EXPECT_NE(probe->flags & RB_TOUCHONLY, 0u);
    EXPECT_EQ(probe->owner.id(), ownerRef.id());
    // An inverse mass of 100 is 0.01 kg, so four probes hardly change a 1000 kg car.
    EXPECT_NEAR(probe->inverseMass(), 100.0f, 1e-3f);
    const CollisionShape* shape = probe->bodyDefinition()->collisionShape();
    EXPECT_EQ(shape->type, SHAPE_CAPSULE_Y);
    EXPECT_NEAR(shape->halfLength, 0.3f, 1e-6f);
    EXPECT_NEAR(shape->sweptRadius, 0.05f, 1e-6f);
    Vector3 expected;
    // The probe's centre lies half its length below the mount: -0.25 - 0.3 = -0.55. With the car
    // rolled, this becomes (0.55, 2.8, 1.5) in the world, which shows that "down" is taken in the
    // car's axes.
    Vector3 local = {0.8f, -0.55f, 1.5f};
    expected.setRotated(car->state().rotation, local);
    expected.add(car->state().position);
    expect_vector_near(probe->state().position, expected.x, expected.y, expected.z, 1e-5f);
    expect_vector_near(probe->attachment->position, 0.8f, -0.55f, 1.5f, 1e-5f);
    EXPECT_LT(probe->state().rotation.distanceSq(car->state().rotation), 1e-10f);

    EXPECT_EQ(phys_world->jointCount, 1);
    EXPECT_TRUE(wheel->isLinked());
    EXPECT_EQ(wheel->length, PROBE_LENGTH);
    EXPECT_EQ(wheel->currentLength, PROBE_LENGTH);
    // These values hold until `setSuspension` replaces them.
    EXPECT_EQ(wheel->restLength, 0.9f);
    EXPECT_EQ(wheel->maxLength, 0.9f);
    EXPECT_EQ(wheel->springRate, 800.0f);
    EXPECT_EQ(wheel->dampingExtend, 200.0f);
    EXPECT_EQ(wheel->dampingCompress, 200.0f);
    EXPECT_EQ(wheel->stepLimit, 0.9f);
    EXPECT_EQ(wheel->lateralRatio, 1.0f);
    EXPECT_EQ(wheel->materialFriction, 1.0f);
    EXPECT_EQ(wheel->friction, 1.0f);
    // The starting limit is 0.6² + 0.1 = 0.46, so by distance alone a first touch may lie up to
    // about 0.678 from the reference point.
    EXPECT_NEAR(wheel->bestDistance2, 0.36f + 0.1f, 1e-6f);
    // The reference point is 0.3 above the probe's centre, which puts it back at the mount.
    expect_vector_near(wheel->referencePoint, 0.0f, 0.3f, 0.0f, 0.0f);
    ASSERT_NE(wheel->tyre(), nullptr);
    expect_vector_near(wheel->tyre()->lateralAxis, 1.0f, 0.0f, 0.0f, 0.0f);
    // A wheel without a car is refused with 0.
    EXPECT_EQ(wheel->setup(ownerRef, nullptr, {}, {}, 0.6f, 1.0f), 0);
}

struct SuspensionCase {
    float rest;
    float longest;
    float lift;
    float maxLength;
    float stepLimit;
    float liftOffset;
};

const SuspensionCase SUSPENSION_CASES[] = {
    {0.4f, 0.0f, 0.0f, 0.4f, 0.4f, 0.0f},
    {0.4f, 0.6f, 0.0f, 0.6f, 0.4f, 0.0f},
    {0.4f, 0.6f, 0.3f, 0.6f, 0.3f, 0.3f},
    {0.4f, -1.0f, -0.3f, 0.4f, 0.4f, 0.0f},
};

TEST_F(WheelJointTest, Setters) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    for (const SuspensionCase& c : SUSPENSION_CASES) {
        // The single damping argument sets both directions. The 123 shows up in none of the fields
        // checked here.
        wheel->setSuspension(40000.0f, 2000.0f, c.rest, c.longest, 123.0f, c.lift);
        EXPECT_EQ(wheel->springRate, 40000.0f);
        EXPECT_EQ(wheel->dampingExtend, 2000.0f);
        EXPECT_EQ(wheel->dampingCompress, 2000.0f);
        EXPECT_EQ(wheel->restLength, c.rest);
        EXPECT_EQ(wheel->maxLength, c.maxLength);
        EXPECT_EQ(wheel->stepLimit, c.stepLimit);
        EXPECT_EQ(wheel->liftOffset, c.liftOffset);
    }

    // The position goes through the rotation the attachment had before.
    Attachment& a = *wheel->probe()->attachment;
    // A quarter turn about x, so the probe's y axis becomes z.
    Matrix3 tilted;
    tilted.setIdentity();
    tilted.m[1][1] = 0.0f;
    tilted.m[1][2] = -1.0f;
    tilted.m[2][1] = 1.0f;
    tilted.m[2][2] = 0.0f;
    // Turned in a call of its own, so that the next call places the probe with this rotation: z =
    // 1.5 - 0.3 = 1.2 while y stays at the mount's -0.25.
    wheel->setMountPose(nullptr, &tilted);
    EXPECT_LT(a.rotation.distanceSq(tilted), 1e-12f);
    Vector3 mount = {-0.8f, -0.25f, 1.5f};
    wheel->setMountPose(&mount, nullptr);
    // y column of tilted is (0, 0, 1).
    expect_vector_near(a.position, -0.8f, -0.25f, 1.2f, 1e-6f);
    // The attachment keeps its rotation as a quaternion too, and that copy has to follow the
    // matrix.
    Matrix3 fromOrientation;
    fromOrientation.setFromQuaternion(a.orientation);
    EXPECT_LT(fromOrientation.distanceSq(tilted), 1e-10f);
    wheel->setMountPose(nullptr, nullptr);
    expect_vector_near(a.position, -0.8f, -0.25f, 1.2f, 1e-6f);

    // Set to another axis first, to show that `setFriction` puts it back to x.
    wheel->tyre()->lateralAxis.set(0.0f, 0.0f, 1.0f);
    wheel->setFriction(1.0f, 2.0f);
    EXPECT_EQ(wheel->friction, 1.0f);
    EXPECT_EQ(wheel->lateralRatio, 2.0f);
    expect_vector_near(wheel->tyre()->lateralAxis, 1.0f, 0.0f, 0.0f, 0.0f);
    // When either argument is close to zero the ratio falls back to 1, while the friction still
    // takes the first argument as given.
    wheel->setFriction(1.5f, 0.00001f);
    EXPECT_EQ(wheel->friction, 1.5f);
    EXPECT_EQ(wheel->lateralRatio, 1.0f);
    wheel->setFriction(0.00001f, 2.0f);
    EXPECT_EQ(wheel->lateralRatio, 1.0f);

    Vector3 ground = {1.0f, 1.0f, 1.0f};
    // A null output is accepted. With no ground touched yet, the second call overwrites the vector
    // with zero.
    wheel->groundVelocity(nullptr);
    wheel->groundVelocity(&ground);
    expect_vector_near(ground, 0.0f, 0.0f, 0.0f, 0.0f);

    Vector3 spin = {0.0f, 0.0f, 3.0f};
    // Surface velocity is replaced and force input is summed, so two pushes of (1, 0, 2) give (2,
    // 0, 4). Null leaves either one as it was.
    wheel->setSurfaceVelocity(&spin);
    wheel->setSurfaceVelocity(nullptr);
    expect_vector_near(wheel->surfaceVelocity, 0.0f, 0.0f, 3.0f, 0.0f);
    Vector3 push = {1.0f, 0.0f, 2.0f};
    wheel->addForceInput(&push);
    wheel->addForceInput(&push);
    wheel->addForceInput(nullptr);
    expect_vector_near(wheel->forceInput, 2.0f, 0.0f, 4.0f, 0.0f);

    // Without a tyre contact friction is left alone.
    delete wheel->tyre();
    // The joint's link to its tyre is cleared when the tyre is deleted, so `tyre()` gives null and
    // not a stale pointer.
    EXPECT_EQ(wheel->tyre(), nullptr);
    wheel->setFriction(3.0f, 3.0f);
    // Still the value from the earlier call, not 3.
    EXPECT_EQ(wheel->friction, 0.00001f);
}

TEST_F(WheelJointTest, OfferContactKeepsTheNearestAllowedTouch) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* floor = floor_box(0.0f);
    RigidBody* other = box_body(1.0f, 0.5f, 5.0f, 0.0f, 0.0f);

    // Names the car itself and not its probe, so the wheel does not count it as its own.
    ContactJoint stranger;
    stranger.setup(car, floor, nullptr, nullptr, nullptr, {}, {}, {0.0f, 1.0f, 0.0f}, 0.0f);
    EXPECT_EQ(wheel->offerContact(&stranger), 0);
    EXPECT_EQ(wheel->offerContact(nullptr), 0);
    stranger.release();
    EXPECT_EQ(wheel->ground(), nullptr);

    wheel->setSuspension(800.0f, 200.0f, 0.4f, 0.6f, 0.0f, 0.3f);
    // Shortening by more than stepLimit (0.6 - 0.25 > 0.3) is refused.
    offer_touch(wheel, floor, 0.25f);
    EXPECT_EQ(wheel->ground(), nullptr);
    // Shortens the wheel by 0.15, within the limit of 0.3, and 0.45² is below the starting limit.
    offer_touch(wheel, floor, 0.45f);
    EXPECT_EQ(wheel->ground(), floor);
    EXPECT_NEAR(wheel->bestDistance2, 0.45f * 0.45f, 1e-6f);
    // Farther: not taken. Nearer, with the wheel second: taken, its normal kept.
    offer_touch(wheel, other, 0.5f);
    EXPECT_EQ(wheel->ground(), floor);
    offer_touch(wheel, other, 0.4f, false, {0.0f, 0.8f, 0.6f});
    EXPECT_EQ(wheel->ground(), other);
    EXPECT_NEAR(wheel->bestDistance2, 0.16f, 1e-6f);
    expect_vector_near(wheel->groundNormal, 0.0f, 0.8f, 0.6f, 0.0f);
    expect_vector_near(wheel->groundPoint, 0.0f, 0.5f, 0.0f, 0.0f);
}

TEST_F(WheelJointTest, TouchedMaterialSetsTheFriction) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* floor = floor_box(0.0f);
    CollisionShape* shape = floor->bodyDefinition()->collisionShape();
    shape->friction = 0.6f;
    shape->surfaceDrag = 0.02f;
    shape->materials = new CollisionShape[2];
    shape->materialCount = 2;
    // A triangle's surface number picks one of these materials if it is in range. Outside the
    // range, as with 2 or -1, the shape's own friction and drag apply, though `materialIndex`
    // keeps the number given. A touch without a triangle uses material 0, whatever its surface
    // number.
    shape->materials[1].friction = 0.3f;
    shape->materials[1].surfaceDrag = -0.5f;
    shape->materials[0].friction = 0.9f;

    struct MaterialCase {
        bool triangle;
        int surface;
        float friction;
        float drag;
        int index;
    };
    const MaterialCase cases[] = {
        {true, 1, 0.3f, -0.5f, 1},
        {true, 2, 0.6f, 0.02f, 2},
        {true, -1, 0.6f, 0.02f, -1},
        {false, 1, 0.9f, 0.0f, 0},
    };
    // Only its address matters: a non-null pointer marks the touch as one with a triangle.
    static const int triangleRecord = 0;
    for (const MaterialCase& c : cases) {
        // Without this the 0.4² = 0.16 from the previous case would remain as the best distance,
        // and an equally distant touch would not be nearer.
        wheel->bestDistance2 = 1.0f;
        ContactJoint record;
        Vector3 onWheel = {0.0f, -0.1f, 0.0f};
        record.setup(wheel->probe(), floor, nullptr, nullptr, nullptr, onWheel, {},
                     {0.0f, 1.0f, 0.0f}, 0.0f);
        record.triangle = c.triangle ? &triangleRecord : nullptr;
        record.surface = c.surface;
        EXPECT_EQ(wheel->offerContact(&record), 1);
        record.release();
        EXPECT_EQ(wheel->materialIndex, c.index);
        EXPECT_EQ(wheel->materialFriction, c.friction);
        EXPECT_EQ(wheel->materialDrag, c.drag);
    }
}

TEST_F(WheelJointTest, UntouchedWheelHangsAtItsLongestLength) {
    // Rest and longest length within the probe, and both past its reach: a
    // step without a touch carries nothing either way.
    const float lengths[][2] = {{0.3f, 0.5f}, {PROBE_LENGTH + 0.5f, PROBE_LENGTH + 0.5f}};
    RigidBody* floor = floor_box(0.0f);
    for (const auto& length : lengths) {
        SCOPED_TRACE(length[1]);
        RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
        WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
        wheel->setSuspension(800.0f, 0.0f, length[0], length[1], 0.0f, 0.5f);
        // Gives the wheel a load first: 800 x (0.3 - 0.25) = 40 N in the first pass and 800 x (1.1
        // - 0.25) = 680 N in the second.
        offer_touch(wheel, floor, 0.25f);
        ASSERT_EQ(wheel->applyForces(), 1);
        EXPECT_GT(wheel->suspensionForce, 0.0f);
        // Next step nothing touched it.
        wheel->materialFriction = 0.5f;
        // Forces add up in the body, so the first step's load has to be cleared before the check
        // for none.
        car->state().force.setZero();
        EXPECT_EQ(wheel->applyForces(), 0);
        EXPECT_EQ(wheel->currentLength, length[1]);
        EXPECT_EQ(wheel->suspensionForce, 0.0f);
        EXPECT_EQ(wheel->lengthRate, 0.0f);
        EXPECT_EQ(wheel->materialFriction, 1.0f);
        // The ground stays remembered after the touch is used up, so a non-null `ground()` does
        // not mean that the wheel carries anything.
        EXPECT_EQ(wheel->ground(), floor);
        expect_vector_near(wheel->force, 0.0f, 0.0f, 0.0f, 0.0f);
        expect_vector_near(car->state().force, 0.0f, 0.0f, 0.0f, 0.0f);
        phys_world->removeJoint(wheel);
        // The next pass makes a new wheel, so the pointer to this one must not stay behind.
        car_wheels.clear();
        phys_world->destroyBody(car);
    }
}

// One call's input and its results. The rate is (depth - startLength) / 0.02 and the force 800 x
// (0.3 - depth) - damping x rate, with `compress` for a negative rate and `extend` for a positive
// one, cut off at 0. The work is damping x rate² x 0.02. Compressing: 40 + 100 x 17.5 = 1790 N and
// 100 x 306.25 x 0.02 = 612.5.
struct SuspensionForceCase {
    const char* name;
    float extend;
    float compress;
    float startLength;
    float depth;
    Vector3 normal;
    float force;
    float lengthRate;
    float damperWork;
};

// restLength 0.3, springRate 800.
const SuspensionForceCase SUSPENSION_FORCE_CASES[] = {
    {"spring only", 0.0f, 0.0f, 0.6f, 0.25f, {0, 1, 0}, 40.0f, -17.5f, 0.0f},
    {"compressing damper", 0.0f, 100.0f, 0.6f, 0.25f, {0, 1, 0}, 1790.0f, -17.5f, 612.5f},
    {"extending damper", 10.0f, 100.0f, 0.2f, 0.25f, {0, 1, 0}, 15.0f, 2.5f, 1.25f},
    {"stretched beyond rest: no pull", 0.0f, 0.0f, 0.35f, 0.35f, {0, 1, 0}, 0.0f, 0.0f, 0.0f},
    {"normal against up", 0.0f, 0.0f, 0.6f, 0.25f, {0, -1, 0}, 0.0f, -17.5f, 0.0f},
};

TEST_F(WheelJointTest, SuspensionForceAlongUp) {
    for (const SuspensionForceCase& c : SUSPENSION_FORCE_CASES) {
        SCOPED_TRACE(c.name);
        RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
        WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
        RigidBody* ground = box_body(10.0f, 0.5f, 0.0f, 0.0f, 0.0f);
        wheel->setSuspension(800.0f, 0.0f, 0.3f, 0.6f, 0.0f, 0.5f);
        // `setSuspension` gives both directions one value, so the separate dampers have to be set
        // after it.
        wheel->dampingExtend = c.extend;
        wheel->dampingCompress = c.compress;
        wheel->currentLength = c.startLength;
        offer_touch(wheel, ground, c.depth, true, c.normal);
        // Set by hand, so that the check below can see a transmitted force clear it.
        car->otherState().stateFlags |= BS_VALID;
        int result = wheel->applyForces();
        // A touch that ends in no force returns 0, though the length rate is still updated.
        EXPECT_EQ(result, c.force > 0.0f ? 1 : 0);
        EXPECT_NEAR(wheel->suspensionForce, c.force, 1e-2f);
        EXPECT_NEAR(wheel->lengthRate, c.lengthRate, 1e-3f);
        EXPECT_NEAR(wheel->damperWork, c.damperWork, 1e-3f);
        expect_vector_near(wheel->contactPoint, 0.0f, 0.3f - c.depth, 0.0f, 1e-6f);
        expect_vector_near(car->state().force, 0.0f, c.force, 0.0f, 1e-2f);
        expect_vector_near(ground->state().force, 0.0f, -c.force, 0.0f, 1e-2f);
        if (c.force > 0.0f) {
            // At the contact point in the car's axes: (0.8, -0.25 - 0.3 + 0.3 - depth, 1.5).
            expect_vector_near(car->state().torque, -1.5f * c.force, 0.0f, 0.8f * c.force, 1e-2f);
            EXPECT_EQ(car->otherState().stateFlags & BS_VALID, 0u);
        }
        EXPECT_EQ(wheel->extraForce, 0.0f);
        // The joint goes before the two bodies it links.
        phys_world->removeJoint(wheel);
        car_wheels.clear();
        phys_world->destroyBody(car);
        phys_world->destroyBody(ground);
    }
}

TEST_F(WheelJointTest, ForceInputIsCutToTheFrictionCone) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* ground = box_body(10.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    ground->bodyDefinition()->collisionShape()->friction = 1.0f;
    ground->sleep();
    wheel->setSuspension(800.0f, 0.0f, 0.3f, 0.6f, 0.0f, 0.5f);
    // The car gets the opposite of the in-plane input. In the third case the 500 along the normal
    // is dropped and -60 is cut to 40 and reversed.
    struct ConeCase {
        Vector3 input;
        Vector3 force;
    };
    // S = 40, friction 1: the in-plane input is transmitted up to 40 N.
    const ConeCase cases[] = {
        {{30.0f, 0.0f, 0.0f}, {-30.0f, 40.0f, 0.0f}},
        {{100.0f, 0.0f, 0.0f}, {-40.0f, 40.0f, 0.0f}},
        {{0.0f, 500.0f, -60.0f}, {0.0f, 40.0f, 40.0f}},
    };
    for (const ConeCase& c : cases) {
        // The body's totals carry over between calls, so each case starts from zero.
        car->state().force.setZero();
        car->state().torque.setZero();
        wheel->currentLength = 0.25f;
        offer_touch(wheel, ground, 0.25f);
        wheel->addForceInput(&c.input);
        ASSERT_EQ(wheel->applyForces(), 1);
        expect_vector_near(car->state().force, c.force.x, c.force.y, c.force.z, 1e-3f);
        // The wheel's own `force` holds only the suspension part, without the transmitted input.
        expect_vector_near(wheel->force, 0.0f, 40.0f, 0.0f, 1e-3f);
        expect_vector_near(wheel->forceInput, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // The ground root was woken by the reaction.
    EXPECT_EQ(ground->flags & RB_ASLEEP, 0u);
}

TEST_F(WheelJointTest, MasslessGroundAndSleepingProbe) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* floor = floor_box(0.0f);
    wheel->setSuspension(800.0f, 0.0f, 0.3f, 0.6f, 0.0f, 0.5f);
    offer_touch(wheel, floor, 0.25f);
    ASSERT_EQ(wheel->applyForces(), 1);
    expect_vector_near(car->state().force, 0.0f, 40.0f, 0.0f, 1e-3f);
    // A massless ground gets no reaction.
    expect_vector_near(floor->state().force, 0.0f, 0.0f, 0.0f, 0.0f);

    car->state().force.setZero();
    car->sleep();
    // Offered after the car fell asleep, so the missing force comes from the sleep and not from a
    // missing touch.
    offer_touch(wheel, floor, 0.25f);
    Vector3 push = {10.0f, 0.0f, 0.0f};
    wheel->addForceInput(&push);
    wheel->extraForce = 5.0f;
    // The wheel does not wake a sleeping car, and this step's inputs are dropped, not saved for
    // later.
    EXPECT_EQ(wheel->applyForces(), 0);
    expect_vector_near(car->state().force, 0.0f, 0.0f, 0.0f, 0.0f);
    expect_vector_near(wheel->forceInput, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(wheel->extraForce, 0.0f);
    EXPECT_NE(car->flags & RB_ASLEEP, 0u);
}

// Inputs the car adds while its wheel cannot act (no ground yet, ground gone,
// asleep) do not pile up; a wheel at exactly its rest length with an input
// carries nothing and stays finite.
TEST_F(WheelJointTest, InputsNeverPileUpAndZeroLoadStaysFinite) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    RigidBody* ground = box_body(10.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    wheel->setSuspension(800.0f, 0.0f, 0.3f, 0.6f, 0.0f, 0.5f);
    Vector3 push = {0.0f, 0.0f, -1000.0f};
    // If the inputs were kept, five rounds would add up to -5000 and 500.
    for (int i = 0; i < 5; ++i) {
        wheel->addForceInput(&push);
        wheel->extraForce += 100.0f;
        EXPECT_EQ(wheel->applyForces(), 0);
    }
    expect_vector_near(wheel->forceInput, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(wheel->extraForce, 0.0f);

    // Touch-down: only this step's input acts, cut to the cone of 40 N.
    offer_touch(wheel, ground, 0.25f);
    wheel->currentLength = 0.25f;
    Vector3 small = {0.0f, 0.0f, -10.0f};
    // 10 N is inside the cone, so it passes uncut and reaches the car reversed.
    wheel->addForceInput(&small);
    ASSERT_EQ(wheel->applyForces(), 1);
    expect_vector_near(car->state().force, 0.0f, 40.0f, 10.0f, 1e-3f);

    // Ground destroyed: inputs are still cleared.
    phys_world->destroyBody(ground);
    wheel->addForceInput(&push);
    EXPECT_EQ(wheel->applyForces(), 0);
    expect_vector_near(wheel->forceInput, 0.0f, 0.0f, 0.0f, 0.0f);

    // Exactly at rest length without rate: S = 0.
    RigidBody* floor = floor_box(0.0f);
    car->state().force.setZero();
    car->state().torque.setZero();
    // With rest length, current length and depth all 0.25 the load is 0 and the cone has no width,
    // so the 1000 N input must vanish without a division upsetting the totals.
    wheel->restLength = 0.25f;
    wheel->currentLength = 0.25f;
    offer_touch(wheel, floor, 0.25f);
    wheel->addForceInput(&push);
    EXPECT_EQ(wheel->applyForces(), 0);
    EXPECT_EQ(wheel->suspensionForce, 0.0f);
    EXPECT_TRUE(is_finite(car->state().force));
    EXPECT_TRUE(is_finite(car->state().torque));
    expect_vector_near(car->state().force, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST_F(WheelJointTest, ReleaseDeletesTyreProbeAndJoint) {
    RigidBody* car = make_car(0.0f, 2.0f, 0.0f);
    WheelJoint* wheel = make_wheel(car, {0.8f, -0.25f, 1.5f});
    make_wheel(car, {-0.8f, -0.25f, 1.5f});
    // Tracked pointers turn null when their target is deleted, so they can be asked after the
    // release, when the plain pointers can no longer be used.
    TrackedPtr probeLink;
    probeLink.moveTo(wheel->probe());
    TrackedPtr tyreLink;
    tyreLink.moveTo(wheel->tyre());
    TrackedPtr wheelLink;
    wheelLink.moveTo(wheel);
    // With the two root containers.
    EXPECT_EQ(phys_world->bodyCount, 5);
    // Taken out of the list before the release deletes the wheel, since the handler would
    // otherwise hold a dead pointer.
    car_wheels.erase(car_wheels.begin());
    EXPECT_EQ(wheel->release(), 1);
    EXPECT_EQ(probeLink.target(), nullptr);
    EXPECT_EQ(tyreLink.target(), nullptr);
    EXPECT_EQ(wheelLink.target(), nullptr);
    EXPECT_EQ(phys_world->jointCount, 1);
    // Five bodies were two containers, the car and two probes; one probe is gone, and the car has
    // a single child left.
    EXPECT_EQ(phys_world->bodyCount, 4);
    EXPECT_EQ(car->firstChild->nextSibling, nullptr);
    // The other wheel stays to the world's clear (the fixture's TearDown),
    // which deletes it with its tyre contact after the bodies.
    tyreLink.moveTo(car_wheels[0]->tyre());
    phys_world->clear();
    EXPECT_EQ(tyreLink.target(), nullptr);
    car_wheels.clear();
    // Brings the world up again for the fixture's `TearDown`, which clears it once more.
    phys_world->init();
}

// A 1000 kg box car on four wheels, an object under the world root with its
// mounts 0.45 m above the two-triangle floor, stepped by the world: the
// collision pass walks the car's probes against the floor's triangles, whose
// world body (activeRoot) has a shape of friction 0.6.
class WheelCarTest : public PhysicsScene {
protected:
    void SetUp() override {
        PhysicsScene::SetUp();
        seen_events.clear();
        car_wheels.clear();
        phys_services.sendEvent = car_handle_event;
        floor(root);
        BodyDefinition* d =
            phys_world->createDefinition(1000.0f, SHAPE_BOX, 1.0f, 0.25f, 2.0f, nullptr);
        // The mount sits 0.25 below the car's centre: 0.7 - 0.25 = 0.45 above the floor.
        car = body_at(d, 0.0f, 0.7f, 0.0f);
        car->flags |= RB_MASSFROMSHAPE;
        ownerRef.bind(object(root, car));
        const float xs[] = {0.8f, -0.8f, 0.8f, -0.8f};
        const float zs[] = {1.5f, 1.5f, -1.5f, -1.5f};
        Vector3 down = {0.0f, -1.0f, 0.0f};
        for (int i = 0; i < 4; ++i) {
            auto* wheel = new WheelJoint;
            EXPECT_EQ(wheel->setup(ownerRef, car, {xs[i], -0.25f, zs[i]}, down, PROBE_LENGTH, 1.0f),
                      1);
            wheel->setSuspension(40000.0f, 2000.0f, 0.4f, 0.6f, 0.0f, 0.0f);
            car_wheels.push_back(wheel);
        }
        // Done after the wheels are set up, because their probes are attached bodies and belong to
        // the compound.
        phys_world->updateCompoundMass(car);
        // As a woken body: a new one could fall asleep at the top of its
        // first bounce.
        car->forceAverage.set(0.0f, 100000.0f, 0.0f);
    }
    void TearDown() override {
        car_wheels.clear();
        ownerRef.release();
        // The handler is taken out before the scene is torn down, so later events no longer reach
        // it.
        phys_services = PhysicsServices{};
        PhysicsScene::TearDown();
    }
    float speed() const { return length_of(car->state().velocity); }
    static void step() { phys_world->step(0.02f); }
    // Steps until the car is at rest on its wheels.
    void settle() {
        // 250 steps of 0.02 s are 5 s. The car may have fallen asleep by then, so it is woken for
        // the test that follows.
        for (int i = 0; i < 250; ++i) {
            step();
        }
        car->wake();
    }

    RigidBody* car = nullptr;
    ResourceRef ownerRef;
};

TEST_F(WheelCarTest, SettlesAtItsRideHeightAndSleeps) {
    for (int i = 0; i < 250; ++i) {
        step();
    }
    float total = 0.0f;
    for (WheelJoint* wheel : car_wheels) {
        // Each wheel carries 9810 / 4 = 2452.5 N, which shortens a spring of 40000 by 0.0613 from
        // its rest length 0.4.
        EXPECT_NEAR(wheel->currentLength, 0.3386875f, 0.002f);
        total += wheel->suspensionForce;
    }
    EXPECT_NEAR(total, 9810.0f, 0.02f * 9810.0f);
    EXPECT_NEAR(car->state().velocity.y, 0.0f, 0.01f);
    for (int i = 0; i < 500 && (car->flags & RB_ASLEEP) == 0; ++i) {
        step();
    }
    EXPECT_NE(car->flags & RB_ASLEEP, 0u);
}

// Locked wheels slide at 95 % of the floor's friction (0.6, which the wheels
// take from the world body's shape) times g.
TEST_F(WheelCarTest, LockedWheelsBrakeAtTheSlidingFriction) {
    settle();
    // No surface velocity is set, so the tread stands still on the wheel and the car's full speed
    // is slip.
    car->state().velocity.set(0.0f, 0.0f, -10.0f);
    int steps = 0;
    // The step limit ends the loop even if the car does not slow down.
    while (speed() > 5.0f && steps < 500) {
        step();
        ++steps;
    }
    for (WheelJoint* wheel : car_wheels) {
        EXPECT_GT(wheel->tyre()->slipRatio, 1.0f);
    }
    // Mean deceleration over the loss of 5 m/s. The expected 5.59 m/s² takes about 45 steps, and
    // the 3 % tolerance covers the rounding to whole steps.
    float mean = 5.0f / (0.02f * static_cast<float>(steps));
    EXPECT_NEAR(mean, 0.95f * 0.6f * 9.81f, 0.03f * 5.59f);
}

// A tread moving with the ground under each wheel: no tyre force, only the
// linear damping slows the car.
TEST_F(WheelCarTest, FreeRollingCoastsOnLinearDamping) {
    settle();
    car->state().velocity.set(0.0f, 0.0f, -10.0f);
    for (int i = 0; i < 50; ++i) {
        // Worked out anew before each step, because the car's speed and pose change.
        for (WheelJoint* wheel : car_wheels) {
            Vector3 rootPoint;
            // The probe rides on the car, so the velocity at the contact is read from the root,
            // with the point converted to the root's axes.
            RigidBody* root = phys_attachment_root(wheel->probe(), wheel->contactPoint, rootPoint);
            Vector3 v;
            root->pointVelocity(&rootPoint, v);
            Vector3 g;
            wheel->groundVelocity(&g);
            v = phys_sub(g, v);
            Vector3 tread;
            // The tread has to equal ground minus wheel velocity, so that the slip sums to zero,
            // and it is given in the probe's axes.
            tread.setInverseRotated(wheel->probe()->state().rotation, v);
            wheel->setSurfaceVelocity(&tread);
        }
        step();
    }
    // One second of damping at 0.005 per second leaves 10 x exp(-0.005) = 9.950.
    EXPECT_NEAR(speed(), 9.950f, 0.02f);
    for (WheelJoint* wheel : car_wheels) {
        // Shows that the wheels still touch the floor; in the air the tyre force would be zero for
        // another reason.
        EXPECT_LT(wheel->currentLength, wheel->maxLength);
        EXPECT_NEAR(length_of(wheel->tyre()->frictionForce), 0.0f, 1.0f);
    }
}
} // namespace
