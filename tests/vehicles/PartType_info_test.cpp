// What a part answers to getInfo.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "tests/vehicles/PartInstanceTest.h"

#include <string>

namespace {

class PartInfo : public PartInstanceTest {
public:
    // getInfo with a text argument, as a TOKEN_TEXT token during the call.
    static int32_t askText(ResourceRef& object, int code, const std::string& text) {
        int32_t token = sys_token_of(text.c_str(), TOKEN_TEXT);
        int32_t answer = world_game.getInfo(object, code, token);
        sys_token_drop(text.c_str());
        return answer;
    }
    // getInfo with an out handle; its id lands in *bound.
    static int32_t askHandle(ResourceRef& object, int code, uint32_t* bound) {
        ResourceRef out;
        int32_t token = sys_token_of(&out, TOKEN_RESOURCE);
        int32_t answer = world_game.getInfo(object, code, token);
        sys_token_drop(&out);
        *bound = out.id();
        return answer;
    }
};

TEST_F(PartInfo, TheAnswersOfAMountedWing) {
    Resource* bracket = spawn(partType(21), "0,0,0,0,0,0");
    Resource* wing = spawn(partType(25), "", bracket);
    PartInstance* part = partOf(wing);
    ResourceRef& self = part->self;
    uint32_t bound = 0;
    struct HandleRow {
        int code;
        uint32_t expected;
    } handles[] = {
        {1, part->physics.id()},
        {6, packageId(25)},
        {23, part->renders[0].id()},
        {43, 0}, // on no car
    };
    for (const HandleRow& row : handles) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(static_cast<uint32_t>(askHandle(self, row.code, &bound)), row.expected);
        EXPECT_EQ(bound, row.expected);
    }
    struct Row {
        int code;
        int32_t expected;
    } rows[] = {
        {7, 9},  {15, 100}, {39, 1}, // two slots, one link
        {41, 0}, {55, 0},   {12345, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(world_game.getInfo(self, row.code, 0), row.expected);
    }
    // 40: a free fitting slot for (type, slot); the flap (its type loaded)
    // fits slot 2.
    partType(26);
    std::string flap = std::to_string(static_cast<int32_t>(packageId(26)));
    EXPECT_EQ(askText(self, 40, flap + " 5"), 2);
    EXPECT_EQ(askText(self, 40, flap + " 4"), 0);
    EXPECT_EQ(askText(self, 40, "garbage"), 0);
    // 58: the first own slot that fits, free or not; "T 0" any slot of T.
    std::string bracketType = std::to_string(static_cast<int32_t>(packageId(21)));
    EXPECT_EQ(askText(self, 58, bracketType + " 2"), 1);
    EXPECT_EQ(askText(self, 58, bracketType + " 0"), 1);
    EXPECT_EQ(askText(self, 58, flap + " 0"), 2);
    EXPECT_EQ(askText(self, 58, bracketType + " 3"), 0);
    // 47: a slot's attachment; a slot the part lacks clears the handle.
    SlotAttachment record;
    record.slotId = 2;
    int32_t token = sys_token_of(&record, TOKEN_SLOT_ATTACHMENT);
    EXPECT_EQ(static_cast<uint32_t>(world_game.getInfo(self, 47, token)), part->mainPhysics.id());
    EXPECT_EQ(record.attachment.id(), part->mainPhysics.id());
    record.slotId = 9;
    EXPECT_EQ(world_game.getInfo(self, 47, token), 0);
    EXPECT_EQ(record.attachment.getResource(), nullptr);
    sys_token_drop(&record);
}

TEST_F(PartInfo, TheBoundingRadiusAnswersInHundredths) {
    Resource* clicker = spawn(partType(22), "");
    ResourceRef& self = partOf(clicker)->self;
    RigidBody* body = bodyOf(partOf(clicker)->physics);
    CollisionShape* shape = body->bodyDefinition()->collisionShape();
    float kept = shape->boundingRadius;
    shape->boundingRadius = 0.25f;
    float radius = 0.0f;
    int32_t token = sys_token_of(&radius, TOKEN_AXIS_VALUE);
    EXPECT_EQ(world_game.getInfo(self, 11, token), 26);
    EXPECT_EQ(radius, 0.25f);
    sys_token_drop(&radius);
    shape->boundingRadius = kept;
}

TEST_F(PartInfo, TheCarOfAPartAndTheCountOfFreeSlots) {
    auto* car = new StandInCar;
    Resource* carRecord = carObject(car);
    Resource* wing = spawn(partType(25), "", carRecord);
    uint32_t bound = 0;
    EXPECT_EQ(static_cast<uint32_t>(askHandle(partOf(wing)->self, 43, &bound)), carRecord->id);
    EXPECT_EQ(bound, carRecord->id);
}

} // namespace
