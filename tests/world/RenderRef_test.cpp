/*
 * Checks the render instances that RenderRef makes for particles and cameras, and the settings it
 * writes through them. The first fixture builds emitters on fresh object types; the second adds
 * the global Config object and camera parent that internal cameras need, and must release both
 * before the world is torn down. Particle results are random, so one test seeds the generator and
 * repeats the same draws in the same order to predict them.
 */
#include "platform/Ypr.h"
#include "render/ParticleEmitter.h"
#include "resources/CameraTypeResource.h"
#include "tests/world/RenderTypeTest.h"
#include "world/RenderRef.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

class RenderRefMake : public RenderTypeTest {
public:
    // A particle emitter of count particles of a new object type under the
    // owner.
    ResourceRef& emitter(int count) {
        // Each handle has its own heap allocation, so the returned reference stays good when later
        // calls add more handles. Every call also makes a new object type, after which meshRecord
        // names the newest mesh only.
        ResourceRef& handle = *handles.emplace_back(std::make_unique<ResourceRef>());
        EXPECT_EQ(
            RenderRef::createParticleEmitter(handle, ref(owner), ref(objectType()), "fx", count),
            1);
        return handle;
    }
    // The cast is unchecked: the handle must hold a render instance, since an empty one would be
    // read through null.
    static RenderInstanceData& dataOf(ResourceRef& handle) {
        return static_cast<RenderInstanceResource*>(handle.getResource())->data;
    }
};

TEST_F(RenderRefMake, AnEmitterHasItsSettingsAndMarksTheTypesMesh) {
    ResourceRef& handle = emitter(8);
    EXPECT_NE(meshRecord->flags & RIF_UNREPRODUCABLE, 0u);
    Resource* made = handle.getResource();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parentRecord(), owner);
    ParticleEmitter* e = dataOf(handle).emitter;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->maxCount, 8);
    // Only the count comes from the caller; the values from here on are the fixed settings every
    // emitter made this way is expected to start with.
    EXPECT_EQ(e->quadWidth, 4.0f);
    EXPECT_EQ(e->quadHeight, 4.0f);
    EXPECT_EQ(e->setting, 2);
    EXPECT_EQ(e->sectionIndex, 0);
    EXPECT_EQ(e->gravity.x, 0.0f);
    EXPECT_EQ(e->gravity.y, 0.6f);
    EXPECT_EQ(e->gravity.z, 0.0f);
    EXPECT_EQ(e->damping, 0.95f);
    EXPECT_EQ(e->maxLife, 3.0f);
    EXPECT_TRUE(e->dieWhenEmpty);
}

TEST_F(RenderRefMake, TwoAndAHalfParticlesAreThreeTheLastAtHalfSize) {
    ResourceRef& handle = emitter(8);
    std::srand(11);
    Vector3 velocity = {0, 1, 0};
    Vector3 at = {5, 6, 7};
    EXPECT_EQ(RenderRef::emitParticles(handle, 2.5f, velocity, at), 1);
    ParticleEmitter* e = dataOf(handle).emitter;
    ASSERT_EQ(e->count, 3);
    // The same draws again: three offsets, the grey, the size factor.
    std::srand(11);
    // The draws must be repeated in exactly the emitter's order, five for each particle: x, y and
    // z offset, grey, size. One more or one fewer call to rand shifts every value after it.
    for (int i = 0; i < 3; ++i) {
        const Particle& p = e->particles[i];
        const float* centre = &at.x;
        const float* got = &p.position.x;
        for (int axis = 0; axis < 3; ++axis) {
            float r = static_cast<float>(std::rand() & 0x7fff);
            // The mask keeps 15 bits, so r runs from 0 to 32767 and the offset from -0.8 to 0.8.
            // The centre is used as given, without the factor of 10 that bone positions get.
            EXPECT_FLOAT_EQ(got[axis], centre[axis] + r * 1.6f / 32767.0f - 0.8f);
            EXPECT_LE(std::fabs(got[axis] - centre[axis]), 0.8f + 1e-5f);
        }
        // The cast drops the fraction: a draw of 16384 gives 128 + 32.001, so grey 160, written
        // alike to red, green and blue under full alpha.
        auto grey = static_cast<std::uint32_t>(128.0f + (std::rand() & 0x7fff) * 64.0f / 32767.0f);
        EXPECT_EQ(p.colour, 0xFF000000u | grey << 16 | grey << 8 | grey);
        EXPECT_GE(grey, 128u);
        EXPECT_LE(grey, 192u);
        float factor = 1.0f - (std::rand() & 0x7fff) * 0.5f / 32767.0f;
        // The factor lies between 0.5 and 1. Of 2.5 particles 0.5 is left for the third, which
        // halves its size to between 0.25 and 0.5.
        EXPECT_FLOAT_EQ(p.size, i == 2 ? factor * 0.5f : factor);
        EXPECT_EQ(p.velocity.y, 1.0f);
    }
}

// A count that cannot fall by 1 a step ends once the emitter is full;
// counts not above 0 make nothing.
TEST_F(RenderRefMake, CountsMakeNoMoreThanTheEmitterHolds) {
    struct Row {
        float count;
        int made;
    };
    // In float, 1e30 - 1 is still 1e30, and infinity never falls either, so only the limit of 4
    // ends those rows. NaN fails the test for being above 0. A count of 0.25 still makes one
    // particle.
    const Row rows[] = {{1e30f, 4}, {std::numeric_limits<float>::infinity(), 4},  {0.0f, 0},
                        {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {0.25f, 1}};
    for (const Row& row : rows) {
        ResourceRef& handle = emitter(4);
        // The answer is 1 even when nothing is made; 0 is kept for the empty handle below.
        EXPECT_EQ(RenderRef::emitParticles(handle, row.count, {0, 0, 0}, {0, 0, 0}), 1);
        EXPECT_EQ(dataOf(handle).emitter->count, row.made) << row.count;
    }
    ResourceRef empty;
    EXPECT_EQ(RenderRef::emitParticles(empty, 1.0f, {0, 0, 0}, {0, 0, 0}), 0);
    ResourceRef plain;
    ASSERT_EQ(RenderRef::create(plain, ref(owner), ref(objectType()), nullptr), 1);
    EXPECT_EQ(RenderRef::emitParticles(plain, 1.0f, {0, 0, 0}, {0, 0, 0}), 1); // no emitter
}

// Only a camera type takes an aspect: an object type's data is left alone.
TEST_F(RenderRefMake, TheAspectGoesOnlyToACameraType) {
    ResourceRef top;
    Resource* camera = res_create_camera_type(top, 0.75f, 60.0f, 0.1f, 100.0f, 0.0f, 1.0f, 0);
    ASSERT_NE(camera, nullptr);
    ResourceRef viewer;
    ASSERT_EQ(RenderRef::create(viewer, ref(owner), ref(camera), "cam"), 1);
    EXPECT_EQ(RenderRef::setCameraAspect(viewer, 1.5f), 1);
    EXPECT_EQ(static_cast<CameraTypeResource*>(camera)->data.aspect, 1.5f);

    ObjectTypeResource* type = objectType();
    // Saved to show that the refused call wrote nothing into the object type's own data.
    const std::int32_t flags = type->data.flags;
    const float bias = type->data.lodBias;
    ResourceRef object;
    ASSERT_EQ(RenderRef::create(object, ref(owner), ref(type), nullptr), 1);
    EXPECT_EQ(RenderRef::setCameraAspect(object, 1.5f), 0);
    EXPECT_EQ(type->data.flags, flags);
    EXPECT_EQ(type->data.lodBias, bias);
    EXPECT_EQ(type->data.mesh.target(), meshRecord);
    ResourceRef empty;
    EXPECT_EQ(RenderRef::setCameraAspect(empty, 1.5f), 0);
    EXPECT_EQ(RenderRef::setColor(object, 0x80FF00FFu), 1);
    // The colour is stored as a signed number, so the expected value needs the same cast; its top
    // bit is set.
    EXPECT_EQ(dataOf(object).colour, static_cast<std::int32_t>(0x80FF00FFu));
}

} // namespace

namespace {

// Internal cameras read their planes from the Config object's settings.
class RenderRefCamera : public RenderRefMake {
public:
    void SetUp() override {
        RenderRefMake::SetUp();
        // The Config object must exist before a camera is made, because the near and far planes
        // come from its script object.
        Resource* config = object(typeWith(nullptr));
        data(config).scriptObject = world_new_script_object(scripts(), "Config");
        world_game.config.bind(config);
        cameraParent = record(UC_TROBJECT);
        world_camera_type_parent.bind(cameraParent);
    }
    // Both handles are globals that outlive the fixture, so they are let go while the records they
    // point to still exist.
    void TearDown() override {
        world_game.config.release();
        world_camera_type_parent.release();
        RenderRefMake::TearDown();
    }
    Resource* cameraParent = nullptr;
};

TEST_F(RenderRefCamera, TheCameraSitsUnderTheOwnersRootWithTheBodyAtItsFirstBone) {
    Matrix3 identity;
    identity.setIdentity();
    RigidBody* body = nullptr;
    Resource* physics = placedBody({0, 0, 0}, identity, &body);
    // The camera call is given only the physics record; it finds the owner, and from it the root
    // to sit under, through the body.
    body->owner.bind(owner);
    Vector3 at = {0.0f, 1.0f, -0.5f};
    Ypr angles = {0.0f, 0.0f, 0.0f};
    ResourceRef handle;
    ASSERT_EQ(RenderRef::createInternalCamera(handle, ref(physics), &at, &angles, 70.0f, 1), 1);
    Resource* camera = handle.getResource();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->alias, "cam");
    EXPECT_EQ(camera->parentRecord(), owner); // the owner is its own root
    RenderInstanceData& data = dataOf(handle);
    Resource* type = data.renderType.getResource();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->type, UC_TRCAMERA);
    EXPECT_EQ(type->parentRecord(), cameraParent);
    auto& view = static_cast<CameraTypeResource*>(type)->data;
    EXPECT_FLOAT_EQ(view.nearPlane, 2.5f); // x 10 into render units
    EXPECT_FLOAT_EQ(view.farPlane, 3000.0f);
    EXPECT_FLOAT_EQ(view.aov, 70.0f);
    EXPECT_EQ(view.occlusion, 1);
    EXPECT_FLOAT_EQ(view.lodBias, 0.0f);
    EXPECT_FLOAT_EQ(view.lodAmp, 1.0f);
    RenderBone* bone = data.findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->attached.getResource(), physics);
    // The position is scaled by 10 like the planes: y 1.0 becomes 10 and z -0.5 becomes -5.
    EXPECT_FLOAT_EQ(bone->local.m[3][1], 10.0f);
    EXPECT_FLOAT_EQ(bone->local.m[3][2], -5.0f);

    // The physics record is still there but its body is gone, so no owner can be found: the call
    // answers 0 and leaves the handle empty.
    phys_world->destroyBody(body);
    ResourceRef none;
    EXPECT_EQ(RenderRef::createInternalCamera(none, ref(physics), &at, &angles, 70.0f, 1), 0);
    EXPECT_EQ(none.getResource(), nullptr);
}

} // namespace
