// The camera type: its settings, load, creation, queries, re-creation and
// destruction.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/ArgPack.h"
#include "resources/GameInstanceData.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "tests/world/types/CameraTest.h"

#include <cmath>

namespace {

using CameraType_ = CameraTest;

// type() goes through the factory, and the settings come from the Config object the fixture bound.
// camera_max_force reads as zero until the test sets it further down, and the limit then comes out
// as 1.
TEST_F(CameraType_, TheFactoryReadsTheSettingsAMaximumForceOfZeroBeingOne) {
    CameraType* t = type();
    EXPECT_FLOAT_EQ(t->aov, 60.0f);
    EXPECT_FLOAT_EQ(t->torqueGain, 2.0f);
    EXPECT_FLOAT_EQ(t->forceGain, 3.0f);
    EXPECT_FLOAT_EQ(t->damping, 1.5f);
    EXPECT_FLOAT_EQ(t->perpDamping, -0.5f);
    EXPECT_FLOAT_EQ(t->maxForce, 1.0f);
    EXPECT_FLOAT_EQ(t->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(t->farPlane, 800.0f);
    // The field has to change before the second type is built, because the constructor reads it.
    // Calling type() again would return the cached type with its old limit.
    vm_set_float_field(configObject, "camera_max_force", 7.5f);
    CameraType other;
    EXPECT_FLOAT_EQ(other.maxForce, 7.5f);
}

TEST_F(CameraType_, LoadKeepsALightDampedFrictionlessSphereAndTheMeshOnlyWhenRendered) {
    CameraType t;
    t.load();
    auto* made = t.definition.get<BodyDefinition>();
    ASSERT_NE(made, nullptr);
    // An inverse mass of 20 is a mass of 0.05 kg, the same 0.05 as in the damping product below:
    // -0.005 * 0.05 * 10 = -0.0025.
    EXPECT_FLOAT_EQ(made->inverseMass, 20.0f);
    EXPECT_FLOAT_EQ(made->linearDamping, -0.005f * 0.05f * 10.0f);
    EXPECT_FLOAT_EQ(made->angularDamping, -0.02f);
    EXPECT_EQ(made->flags & BD_AUTODELETE, 0u);
    ASSERT_NE(made->collisionShape(), nullptr);
    EXPECT_FLOAT_EQ(made->collisionShape()->friction, 0.0f);
    EXPECT_EQ(t.cameraMesh.id(), 0u);
    EXPECT_EQ(t.loaded, 1);
    t.unload();
    EXPECT_EQ(t.definition.target(), nullptr);
    EXPECT_EQ(t.loaded, 0);
    // load reads camera_render, not the constructor: t was built before this change, and yet its
    // second load finds the mesh where the first left id 0.
    vm_set_int_field(configObject, "camera_render", 1);
    t.load();
    EXPECT_EQ(t.cameraMesh.id(), res_engine.idInPackage("system.rpk", 3));
}

// The text gives the position, three angles, a flag word, the LOD factor and bias, then the near
// and far planes, in that order.
TEST_F(CameraType_, CreationPlacesTheBodyAndHangsTheViewOnIt) {
    Resource* made = makeCamera("1,2,3,0.5,0,0,6,2,0.1,0.5,500");
    CameraInstance* c = camera(made);
    ASSERT_NE(c, nullptr);
    RigidBody* b = body(made);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->state().position.x, 1.0f);
    EXPECT_FLOAT_EQ(b->state().position.z, 3.0f);
    // The first angle, 0.5, turns the body in the x-z plane, so sin(0.5), about 0.479, stands in
    // m[0][2].
    EXPECT_NEAR(b->rotation().m[0][2], std::sin(0.5f), 1e-5f);
    EXPECT_NE(b->flags & RB_NOGRAVITY, 0u);
    EXPECT_NE(b->flags & RB_EFFECT, 0u);
    // Flag word 6 leaves mark at 0 and sets the listener and the automatic angle of view; the 9
    // further down gives mark 1 and circling.
    EXPECT_EQ(c->mark, 0);
    EXPECT_EQ(c->listener, 1);
    EXPECT_EQ(c->cameraFlags, static_cast<uint32_t>(CAMERA_AUTO_AOV));
    EXPECT_FLOAT_EQ(c->followOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(c->followOffset.y, 1.0f);
    EXPECT_FLOAT_EQ(c->lookOffset.z, -5.0f);
    EXPECT_FLOAT_EQ(c->angleOfView, 60.0f);
    auto& view = static_cast<CameraTypeResource*>(c->renderType.getResource())->data;
    // The planes reach the render type ten times larger: 0.5 becomes 5 and 500 becomes 5000. The
    // far value also shows that the text wins over the type's own 800.
    EXPECT_FLOAT_EQ(view.nearPlane, 5.0f);
    EXPECT_FLOAT_EQ(view.farPlane, 5000.0f);
    EXPECT_FLOAT_EQ(view.lodAmp, 2.0f);
    EXPECT_FLOAT_EQ(view.lodBias, 0.1f);
    Resource* instance = c->view.getResource();
    ASSERT_NE(instance, nullptr);
    EXPECT_STREQ(instance->alias, "r_camera");
    EXPECT_EQ(instance->parentRecord(), owner);
    RenderBone* bone =
        static_cast<RenderInstanceResource*>(instance)->data.findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->attached.getResource(), c->body.getResource());
    EXPECT_EQ(c->meshInstance.getResource(), nullptr);
    // 0x14 is 16 + 4, and 16 is the text event that command() sends.
    EXPECT_EQ(data(made).eventMask, 0x14u);

    // The flag word may be hexadecimal, and the fields after it may be left out. The solid flag
    // takes away the RB_EFFECT that the first camera's body had.
    Resource* solid = makeCamera("0,0,0,0,0,0,0x10");
    EXPECT_EQ(body(solid)->flags & RB_EFFECT, 0u);
    EXPECT_EQ(camera(solid)->cameraFlags, static_cast<uint32_t>(CAMERA_SOLID));
    EXPECT_EQ(camera(makeCamera("0,0,0,0,0,0,9"))->cameraFlags,
              static_cast<uint32_t>(CAMERA_CIRCLING));
    EXPECT_EQ(camera(makeCamera("0,0,0,0,0,0,9"))->mark, 1);
}

TEST_F(CameraType_, QueriesNameBodyAndViewAndAnswerThePositionAlsoWithoutABody) {
    Resource* made = makeCamera("1,2,3");
    CameraInstance* c = camera(made);
    ResourceRef out;
    int token = sys_token_of(&out, TOKEN_RESOURCE);
    // Codes 1 and 34 answer twice: the id is the result, and the handle behind the token is bound
    // to the same record.
    EXPECT_EQ(world_game.getInfo(ref(made), 1, token), static_cast<int32_t>(c->body.id()));
    EXPECT_EQ(out.getResource(), c->body.getResource());
    EXPECT_EQ(world_game.getInfo(ref(made), 34, token), static_cast<int32_t>(c->view.id()));
    EXPECT_EQ(out.getResource(), c->view.getResource());
    // The token stands for the address of a local, so it is dropped before that local goes out of
    // scope.
    sys_token_drop(&out);
    Vector3 at = {9.0f, 9.0f, 9.0f};
    int place = sys_token_of(&at, TOKEN_VECTOR);
    EXPECT_EQ(world_game.getInfo(ref(made), 2, place), 1);
    EXPECT_FLOAT_EQ(at.y, 2.0f);
    for (int code : {8, 9, 48}) {
        EXPECT_EQ(world_game.getInfo(ref(made), code, 0), 1) << code;
    }
    for (int code : {0, 3, 7, 10, 28, 67}) {
        EXPECT_EQ(world_game.getInfo(ref(made), code, 0), 0) << code;
    }
    // With the body gone, code 2 still answers 1 but leaves the vector as it was, so the nines
    // written below have to survive.
    phys_world->destroyBody(body(made));
    at.set(9.0f, 9.0f, 9.0f);
    EXPECT_EQ(world_game.getInfo(ref(made), 2, place), 1);
    EXPECT_FLOAT_EQ(at.y, 9.0f);
    sys_token_drop(&at);
}

TEST_F(CameraType_, ReCreationPlacesTheBodyAtRestAndAsleep) {
    Resource* made = makeCamera("");
    RigidBody* b = body(made);
    // The body gets a velocity first, so that the zero length checked later shows a real reset.
    b->state().velocity.set(1.0f, 2.0f, 3.0f);
    ArgPack pack;
    pack.build("ffffff", 4.0, 5.0, 6.0, 0.0, 0.0, 0.0);
    cameraType->reCreate(camera(made), &pack);
    EXPECT_FLOAT_EQ(b->state().position.x, 4.0f);
    EXPECT_FLOAT_EQ(b->state().position.z, 6.0f);
    EXPECT_FLOAT_EQ(b->state().velocity.length(), 0.0f);
    EXPECT_NE(b->flags & RB_ASLEEP, 0u);
}

TEST_F(CameraType_, DestructionQueuesItsPartsAndMovingTheObjectMovesTheView) {
    Resource* made = makeCamera("");
    CameraInstance* c = camera(made);
    Resource* other = record(UC_IGAME);
    other->setLoaded(1);
    // The view hangs under the object's parent and not under the object itself, so setParent has
    // to move both records.
    cameraType->setParent(c, ref(other));
    EXPECT_EQ(made->parentRecord(), other);
    EXPECT_EQ(c->view.getResource()->parentRecord(), other);
    int before = world_game.deleteCount;
    EXPECT_EQ(cameraType->destroyInstance(c, 0), 1);
    // TearDown destroys any instance a camera record still points at, so the pointer is cleared
    // here to keep it from being destroyed twice.
    data(made).nativeInstance = nullptr;
    EXPECT_EQ(world_game.deleteCount, before + 3); // body, view, camera render type
}

} // namespace
