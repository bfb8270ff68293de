// Mounting parts on each other and on a car, the refusals that keep the
// tree a tree, locks, and telling the car.
#include "platform/Matrix3.h"
#include "resources/RenderInstanceData.h"
#include "tests/vehicles/PartInstanceTest.h"
#include "vehicles/PartSlot.h"
#include "world/RenderRef.h"

#include <cstdarg>
#include <cstdio>

namespace {

class PartMounting : public PartInstanceTest {
public:
    // A text command to a part, delivered at once.
    static void command(Resource* object, const std::string& text) {
        ResourceRef target;
        target.bind(object);
        world_game.sendTextEvent(target, nullptr, 16, text.c_str(), nullptr);
    }
    static std::string format(const char* pattern, ...) {
        char text[256];
        va_list arguments;
        va_start(arguments, pattern);
        std::vsnprintf(text, sizeof(text), pattern, arguments);
        va_end(arguments);
        return text;
    }

    // The world frame of a slot: its part's main body pose times the slot's.
    static void slot_frame(Resource* object, int32_t slotId, Vector3& position, Matrix3& rotation) {
        PartInstance* part = partOf(object);
        PartType* type = PartType::partTypeOf(
            static_cast<GameTypeResource*>(data(object).gameType.getResource())->data.nativeType);
        PartSlot* slot = type->findSlot(slotId);
        RigidBody* body = bodyOf(part->mainPhysics);
        position.setRotated(body->rotation(), slot->position);
        position.add(body->state().position);
        rotation.setProduct(body->rotation(), slot->orientation);
    }
    static SlotInstance* slot(Resource* object, int index) { return partOf(object)->slotAt(index); }
};

TEST_F(PartMounting, APartWithoutBoltsMountsAtOnceWithBothSlotFramesTogether) {
    Resource* bracket = spawn(partType(21), "0,1,0,0.3,0,0");
    Resource* wing = spawn(partType(25), "4,4,4,0,0,0", bracket);
    PartInstance* part = partOf(wing);
    EXPECT_EQ(part->placement, PART_ON_SLOT);
    EXPECT_EQ(slot(wing, 0)->flags, SLOT_HOLDS_PARENT);
    EXPECT_EQ(slot(wing, 0)->link.id(), bracket->id);
    EXPECT_EQ(slot(wing, 0)->otherSlot, 2);
    EXPECT_EQ(slot(bracket, 0)->flags, SLOT_HOLDS_CHILD);
    EXPECT_EQ(slot(bracket, 0)->link.id(), wing->id);
    EXPECT_EQ(part->linkCount, 1);
    EXPECT_EQ(partOf(bracket)->linkCount, 1);
    // The bracket's top slot gives damage mode 1: the bracket's own (0).
    EXPECT_EQ(part->damageMode, 0);
    EXPECT_EQ(part->home.getResource(), nullptr);
    // The wing's body rides the bracket's compound, which stays asleep.
    RigidBody* body = bodyOf(part->physics);
    EXPECT_EQ(body->parent, bodyOf(partOf(bracket)->physics));
    EXPECT_NE(body->attachmentRoot()->flags & RB_ASLEEP, 0u);
    Vector3 ours;
    Matrix3 ourTurn;
    Vector3 theirs;
    Matrix3 theirTurn;
    slot_frame(wing, 1, ours, ourTurn);
    slot_frame(bracket, 2, theirs, theirTurn);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR((&ours.x)[i], (&theirs.x)[i], 1e-5f) << i;
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(ourTurn.m[i][j], theirTurn.m[i][j], 1e-5f) << i << j;
        }
    }
}

// A bent slot: its damage pose is what the part is placed by.
TEST_F(PartMounting, TheDamagePoseOfASlotPlacesThePart) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    SlotInstance* top = slot(bracket, 0);
    top->flags |= SLOT_DAMAGED;
    top->damagePosition = Vector3{0.0f, 0.5f, 0.0f};
    top->damageOrientation.setIdentity();
    Resource* wing = spawn(partType(25), "", bracket);
    RigidBody* body = bodyOf(partOf(wing)->mainPhysics);
    RigidBody* carrier = bodyOf(partOf(bracket)->mainPhysics);
    PartSlot* mount = typeOf(partType(25))->findSlot(1);
    // Pp = Ps - p_o: the bracket's body, the bent pose, the wing's own slot.
    EXPECT_NEAR(body->state().position.y, carrier->state().position.y + 0.5f - mount->position.y,
                1e-5f);
}

TEST_F(PartMounting, BoltsLeaveTheMountPendingOnBothSlots) {
    Resource* bolted = spawn(partType(27), "0,0,0,0,0,0");
    Resource* spoiler = spawn(partType(20), "", bolted);
    EXPECT_EQ(partOf(spoiler)->placement, PART_ON_SLOT);
    EXPECT_EQ(slot(spoiler, 0)->flags, SLOT_MOUNT_PENDING);
    EXPECT_EQ(slot(bolted, 0)->flags, SLOT_MOUNT_PENDING);
    EXPECT_EQ(partOf(spoiler)->linkCount, 0);
    ResourceRef target;
    target.bind(bolted);
    Vector3 position;
    Matrix3 rotation;
    EXPECT_EQ(typeOf(partType(20))->computePose(partOf(spoiler), 1, target, 2, position, rotation),
              6);
    EXPECT_EQ(typeOf(partType(20))->placeOnSlot(partOf(spoiler), 1, target, 2), 6);
}

// Mount cycles: a part is never mounted on itself or below itself, nor
// mounted a second time.
TEST_F(PartMounting, PutInRefusesCyclesAndASecondParent) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    Resource* flap = spawn(partType(26), "", wing);
    ASSERT_EQ(slot(wing, 1)->flags, SLOT_HOLDS_CHILD);
    Resource* other = spawn(partType(21), "5,0,0,0,0,0");
    // The wing once more, onto another bracket; the bracket onto its own
    // grandchild's parent.
    command(wing, format("put_in 0 0 0 %u 0", other->id));
    command(wing, format("put_in 0 %u 0 %u 0", other->id, other->id));
    EXPECT_EQ(slot(other, 0)->flags, 0);
    EXPECT_EQ(slot(wing, 0)->link.id(), bracket->id);
    PartType* wingType = typeOf(partType(25));
    ResourceRef self;
    self.bind(wing);
    ResourceRef below;
    below.bind(flap);
    int32_t targetSlot = 0;
    EXPECT_EQ(wingType->isOwnTree(partOf(wing), self), 1);
    EXPECT_EQ(wingType->isOwnTree(partOf(wing), below), 1);
    EXPECT_EQ(wingType->offerSlots(partOf(flap), self, &targetSlot), 0);
    // A free wing may be put in again once it is out.
    command(wing, "get_out 0 0");
    EXPECT_EQ(slot(wing, 0)->flags, 0);
    command(wing, format("put_in 0 0 0 %u 0", other->id));
    EXPECT_EQ(slot(wing, 0)->link.id(), other->id);
    EXPECT_EQ(slot(other, 0)->flags, SLOT_HOLDS_CHILD);
}

TEST_F(PartMounting, ALockedSlotLocksEverythingBelowIt) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    Resource* flap = spawn(partType(26), "", wing);
    EXPECT_EQ(world_game.getInfo(partOf(wing)->self, 41, 0), static_cast<int32_t>(flap->id));
    EXPECT_EQ(world_game.getInfo(partOf(flap)->self, 41, 0), 0);
    command(flap, "get_out 0 0");
    ResourceRef flapType;
    flapType.bind(partType(26));
    PartType* wingType = typeOf(partType(25));
    ASSERT_EQ(wingType->findFreeFittingSlot(partOf(wing), flapType, 5), 2);
    slot(bracket, 0)->flags |= SLOT_DISABLED | SLOT_LOCKED;
    slot(wing, 0)->flags |= SLOT_DISABLED | SLOT_LOCKED;
    EXPECT_EQ(world_game.getInfo(partOf(wing)->self, 41, 0), -1);
    EXPECT_EQ(wingType->findFreeFittingSlot(partOf(wing), flapType, 5), 0);
    // A locked part takes no new child.
    Resource* second = spawn(partType(26), "", wing);
    EXPECT_EQ(partOf(second)->placement, PART_NOT_PLACED);
}

TEST_F(PartMounting, TheCarHearsOfThePartItsLightsWingAndRollbar) {
    auto* car = new StandInCar;
    Resource* carRecord = carObject(car);
    Resource* wing = spawn(partType(25), "", carRecord);
    PartInstance* part = partOf(wing);
    ASSERT_EQ(part->car.id(), carRecord->id);
    ASSERT_EQ(car->commands.size(), 5u);
    EXPECT_EQ(car->commands[0], format("add_part %d", static_cast<int32_t>(wing->id)));
    EXPECT_EQ(car->commands[1],
              format("add_brakelight %d", static_cast<int32_t>(part->renders[1].id())));
    EXPECT_EQ(car->commands[2],
              format("add_revlight %d", static_cast<int32_t>(part->renders[2].id())));
    int32_t wingToken = 0;
    int32_t bodyToken = 0;
    ASSERT_EQ(std::sscanf(car->commands[3].c_str(), "add_wing %d %d", &wingToken, &bodyToken), 2);
    EXPECT_EQ(sys_token_get(wingToken, TOKEN_WING), &typeOf(partType(25))->wing);
    EXPECT_EQ(sys_token_get(bodyToken, TOKEN_BODY), bodyOf(part->mainPhysics));
    EXPECT_EQ(car->commands[4], "add_rollbar 0 1 300.0 300.0");
    for (int k = 0; k < part->renderInstanceCount; ++k) {
        EXPECT_EQ(part->renders[k].getResource()->flags & RIF_INVISIBLE, 0u) << k;
        EXPECT_EQ(RenderRef::acquireData(part->renders[k])->ownerId, car->ownerId) << k;
    }
    // Out again, dropped into the world: the "rem_" set, each look its own.
    car->commands.clear();
    command(wing, "get_out 0 0");
    ASSERT_EQ(car->commands.size(), 5u);
    EXPECT_EQ(car->commands[0], format("rem_part %d", static_cast<int32_t>(wing->id)));
    EXPECT_EQ(car->commands[1].rfind("rem_brakelight", 0), 0u);
    EXPECT_EQ(car->commands[3].rfind("rem_wing", 0), 0u);
    EXPECT_EQ(RenderRef::acquireData(part->renders[0])->ownerId, part->renders[0].id());
    EXPECT_EQ(part->car.getResource(), nullptr);
}

// The car's parts are tried after the car itself.
TEST_F(PartMounting, AFullCarOffersItsPartsInTurn) {
    auto* car = new StandInCar;
    car->freeSlots = 0;
    Resource* carRecord = carObject(car);
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    car->parts = {bracket->id};
    Resource* wing = spawn(partType(25), "", carRecord);
    EXPECT_EQ(slot(wing, 0)->link.id(), bracket->id);
    EXPECT_EQ(slot(bracket, 0)->flags, SLOT_HOLDS_CHILD);
}

TEST_F(PartMounting, RemovalGoesHomeOrLooseWithItsCheck) {
    Resource* holder = spawn(partType(21), "0,0,0,0,0,0");
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0", holder);
    Resource* wing = spawn(partType(25), "", bracket);
    PartInstance* part = partOf(wing);
    // Home: back under the bracket, massless, asleep.
    command(wing, format("get_out 0 %u", bracket->id));
    EXPECT_EQ(part->placement, PART_AT_HOME);
    EXPECT_EQ(wing->parentRecord(), bracket);
    EXPECT_EQ(slot(bracket, 0)->flags, 0);
    EXPECT_EQ(partOf(bracket)->linkCount, 0);
    EXPECT_EQ(part->linkCount, 0);
    RigidBody* body = bodyOf(part->physics);
    EXPECT_TRUE(BodyDefinition::isMassless(body->bodyDefinition()));
    EXPECT_NE(body->flags & RB_ASLEEP, 0u);
    EXPECT_EQ(world_game.timerCount, 0);
    // Mounted again and dropped: a free body under the bracket's parent,
    // and the loose check 10 s on.
    command(wing, format("put_in 0 0 0 %u 0", bracket->id));
    ASSERT_EQ(slot(wing, 0)->flags, SLOT_HOLDS_PARENT);
    phys_world->time = 2.0f;
    command(wing, "get_out 0 0");
    EXPECT_EQ(part->placement, PART_LOOSE);
    EXPECT_EQ(wing->parentRecord(), holder);
    // A free root body, asleep as the bracket it fell from.
    EXPECT_EQ(body->parent, phys_world->sleepingRoot);
    EXPECT_EQ(body->attachment, nullptr);
    EXPECT_NE(body->flags & RB_DYNAMIC, 0u);
    ASSERT_EQ(world_game.timerCount, 1);
    auto* timer = static_cast<TimerNode*>(world_game.timerList.first());
    EXPECT_EQ(timer->code, 0x80000080u);
    EXPECT_EQ(timer->argument, 3);
    EXPECT_FLOAT_EQ(timer->due, 12.0f);
}

} // namespace
