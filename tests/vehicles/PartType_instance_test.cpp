// Building part objects from their types, where a new part goes, moving one
// and letting it go.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/ArgPack.h"
#include "platform/Matrix4.h"
#include "resources/RenderInstanceData.h"
#include "tests/vehicles/PartInstanceTest.h"
#include "world/RenderRef.h"

#include <cstring>

namespace {

using PartInstances = PartInstanceTest;

const char* alias_of(ResourceRef& handle) {
    Resource* record = handle.getResource();
    return record != nullptr && record->alias != nullptr ? record->alias : "";
}

Vector3 position_of(ResourceRef& physics) {
    RigidBody* body = PartInstanceTest::bodyOf(physics);
    return body != nullptr ? body->state().position : Vector3{-99.0f, -99.0f, -99.0f};
}

// The bone matrix of render instance k's "bone00" and what it is attached to.
Matrix4 bone_of(ResourceRef& render, ResourceRef& attached, const char* name = "bone00") {
    Matrix4 matrix = {};
    RenderRef::getBoneMatrix(render, RenderRef::getBoneId(render, name), &attached, &matrix);
    return matrix;
}

// A part type from a descriptor text, as a run-time game type whose ids
// translate into "vehicles.rpk".
Resource* text_type(PartInstanceTest& test, const std::string& text) {
    GameType* made = car_make_part_type(test.textArguments(text).c_str(),
                                        PartTypeTest::record(test.packageId(1)));
    made->load();
    return PartInstanceTest::typeWith(made);
}

TEST_F(PartInstances, BodiesRideAnAsleepCompoundAndOnlyTheClickBodyMeetsRays) {
    Resource* object = spawn(partType(20), "1,2,3,0,0,0");
    PartInstance* part = partOf(object);
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(alias_of(part->physics), "part_comp");
    EXPECT_STREQ(alias_of(part->mainPhysics), "bbone"); // the first body, no "bone" line
    EXPECT_STREQ(alias_of(part->clickPhysics), "click");
    RigidBody* compound = bodyOf(part->physics);
    ASSERT_NE(compound, nullptr);
    EXPECT_NE(compound->attachmentRoot()->flags & RB_ASLEEP, 0u);
    EXPECT_NE(compound->flags & RB_HASATTACHED, 0u);
    // Body 0 (hull, centre of mass (1, 1, 1)) at P + position + c.
    Vector3 main = position_of(part->mainPhysics);
    EXPECT_NEAR(main.x, 2.0f, 1e-5f);
    EXPECT_NEAR(main.y, 4.0f, 1e-5f);
    EXPECT_NEAR(main.z, 4.0f, 1e-5f);
    EXPECT_NE(bodyOf(part->mainPhysics)->flags & RB_NORAYCAST, 0u);
    // The click body at P + clickPosition, the one rays hit.
    Vector3 click = position_of(part->clickPhysics);
    EXPECT_NEAR(click.x, 1.0f, 1e-5f);
    EXPECT_NEAR(click.y, 2.5f, 1e-5f);
    EXPECT_NEAR(click.z, 3.0f, 1e-5f);
    EXPECT_EQ(bodyOf(part->clickPhysics)->flags & RB_NORAYCAST, 0u);
    for (RigidBody* body = compound->firstChild; body != nullptr; body = body->nextSibling) {
        EXPECT_EQ(body->owner.getResource(), object);
    }
    // A new part.
    EXPECT_EQ(world_game.getInfo(part->self, 15, 0), 100);
    EXPECT_EQ(part->wear, 0.0f);
    EXPECT_FLOAT_EQ(part->wearRate, world_settings.internalDamage / typeOf(partType(20))->wearLife);
    EXPECT_EQ(data(object).eventMask, 0x10095u);
    EXPECT_EQ(part->slotInstanceCount, 2);
    EXPECT_EQ(part->slotInstances[0].attachment.id(), part->mainPhysics.id());
}

TEST_F(PartInstances, AClickOnlyPartIsOneInstanceAtTheCreationPoint) {
    Resource* object = spawn(partType(22), "1,2,3,0,0,0");
    PartInstance* part = partOf(object);
    EXPECT_STREQ(alias_of(part->physics), "click");
    EXPECT_EQ(part->mainPhysics.id(), part->physics.id());
    EXPECT_EQ(part->clickPhysics.id(), part->physics.id());
    Vector3 at = position_of(part->physics);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f); // without the click offset of 1
    EXPECT_NEAR(at.z, 3.0f, 1e-5f);
}

TEST_F(PartInstances, RenderInstancesTakeTheOwnersIdAndLightsStartHidden) {
    Resource* object = spawn(partType(25), "0,0,0,0,0,0");
    PartInstance* part = partOf(object);
    ASSERT_EQ(part->renderInstanceCount, 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(part->renders[k].getResource(), nullptr);
        EXPECT_STREQ(alias_of(part->renders[k]), "r_object");
        EXPECT_EQ(RenderRef::acquireData(part->renders[k])->ownerId, object->id);
        ResourceRef attached;
        bone_of(part->renders[k], attached);
        EXPECT_EQ(attached.id(), part->mainPhysics.id());
    }
    EXPECT_EQ(part->renders[0].getResource()->flags & RIF_INVISIBLE, 0u);
    EXPECT_NE(part->renders[1].getResource()->flags & RIF_INVISIBLE, 0u);
    EXPECT_EQ(static_cast<uint32_t>(RenderRef::acquireData(part->renders[1])->colour), 0xFFFF0000u);
    EXPECT_NE(part->renders[2].getResource()->flags & RIF_INVISIBLE, 0u);
    // Render record 1 at (0, 0.5, 0) against the main body's centre of mass.
    ResourceRef attached;
    Matrix4 bone = bone_of(part->renders[1], attached);
    EXPECT_NEAR(bone.m[3][0], -10.0f, 1e-4f);
    EXPECT_NEAR(bone.m[3][1], -15.0f, 1e-4f);
    EXPECT_NEAR(bone.m[3][2], -10.0f, 1e-4f);
}

// A part's "flags 8" on a render record means nothing without a steering
// body: the record's bone rides the main body.
TEST_F(PartInstances, ASteeredRenderRecordOfAPartRidesTheMainBody) {
    Resource* type = text_type(*this, "body 0 0 0 0 0 0 1 box 0.5 0.5 0.5\n"
                                      "render 40 0 1 0 0 0 0\n"
                                      "flags 8\n");
    PartInstance* part = partOf(spawn(type, ""));
    ResourceRef attached;
    Matrix4 bone = bone_of(part->renders[0], attached);
    EXPECT_EQ(attached.id(), part->mainPhysics.id());
    EXPECT_NEAR(bone.m[3][1], 10.0f, 1e-4f);
}

TEST_F(PartInstances, ASkinnedLookGetsItsSecondBoneSkinOffsetAway) {
    PartInstance* part = partOf(spawn(partType(26), ""));
    ResourceRef first;
    ResourceRef second;
    Matrix4 bone0 = bone_of(part->renders[0], first);
    Matrix4 bone1 = bone_of(part->renders[0], second, "bone01");
    EXPECT_EQ(second.id(), part->mainPhysics.id());
    EXPECT_NEAR(bone1.m[3][1] - bone0.m[3][1], 4.0f, 1e-4f);
}

// Where a new part goes, by what its parent says it is.
TEST_F(PartInstances, ANewPartsPlacementFollowsItsParentsKind) {
    auto* car = new StandInCar;
    Resource* carRecord = carObject(car);
    auto* full = new StandInCar;
    full->freeSlots = 0;
    Resource* fullRecord = carObject(full);
    Resource* item = spawn(typeWith(new StandInItem), "");
    struct Row {
        const char* name;
        Resource* parent;
        int32_t placement;
    } rows[] = {
        {"car with a fitting slot", carRecord, PART_ON_SLOT},
        {"car without a free slot", fullRecord, PART_NOT_PLACED},
        {"inventory item", item, PART_AT_HOME},
        {"world root", nullptr, PART_LOOSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PartInstance* part = partOf(spawn(partType(25), "", row.parent));
        EXPECT_EQ(part->placement, row.placement);
    }
    // On the car: the mount slot holds it, the car knows it and its lights.
    ASSERT_FALSE(car->asked.empty());
    EXPECT_EQ(car->asked[0], std::to_string(packageId(25)) + " 1");
}

TEST_F(PartInstances, ReCreatePutsThePartThereAtRestAsleep) {
    PartInstance* part = partOf(spawn(partType(21), "5,5,5,0,0,0"));
    RigidBody* body = bodyOf(part->physics);
    body->attachmentRoot()->wake();
    body->attachmentRoot()->state().velocity = Vector3{1.0f, 2.0f, 3.0f};
    ArgPack pack;
    pack.build("ffffff", 1.0, 2.0, 3.0, 0.0, 0.0, 0.0);
    GameType* type = typeOf(partType(21));
    type->reCreate(part, &pack);
    Vector3 at = position_of(part->mainPhysics);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, 3.0f, 1e-5f);
    RigidBody* root = bodyOf(part->physics)->attachmentRoot();
    EXPECT_EQ(root->state().velocity.x, 0.0f);
    EXPECT_NE(root->flags & RB_ASLEEP, 0u);
}

} // namespace
