/*
 * Checks the bone, animation and IK tables of a RenderInstanceData, using bare objects that have
 * no render type. getBoneId both finds and creates: bones stay sorted by name, and a new one gets
 * an id halfway between those of its neighbours, so id order matches name order. The other cases
 * fill an animation entry through its setters, follow an entry's token past the death of the
 * owning data, and try IK targets with and without the parts they need.
 */
#include "resources/RenderInstanceData.h"

#include "platform/sys_token.h"
#include "tests/resources/TypeTestEngine.h"

#include <string>

namespace {

using RenderInstanceDataTest = TypeTest;

TEST_F(RenderInstanceDataTest, BoneIdsAreMidpointsInNameOrder) {
    RenderInstanceData data;
    // The first bone takes 0x8000. Then "a" lands halfway between 0 and 0x8000, at 0x4000, and "c"
    // halfway between 0x8000 and 0xFFFF, rounded down to 0xBFFF.
    EXPECT_EQ(data.getBoneId("b"), 0x8000u);
    EXPECT_EQ(data.getBoneId("a"), 0x4000u);
    EXPECT_EQ(data.getBoneId("c"), 0xBFFFu);
    EXPECT_NE(data.flags & RES_RINST_BONES_ADDED, 0u);
    std::string order;
    for (RenderBone* bone = data.firstBone(); bone != nullptr;
         bone = RenderInstanceData::nextBone(bone)) {
        order += bone->name;
    }
    EXPECT_EQ(order, "abc");
    // Names match without regard to case, and an existing bone is not made again.
    EXPECT_EQ(data.getBoneId("B"), 0x8000u);
    EXPECT_EQ(data.findBoneByName("C")->id, 0xBFFFu);
    EXPECT_EQ(data.findBone(0x4000)->name, std::string("a"));
    EXPECT_EQ(data.findBone(0x4001), nullptr);
}

TEST_F(RenderInstanceDataTest, AUsedUpGapGivesZeroAndAddsNothing) {
    RenderInstanceData data;
    // "a" at 0x8000, then names ever closer below it halve the gap to 1.
    std::string name = "b";
    ASSERT_EQ(data.getBoneId(name.c_str()), 0x8000u);
    int added = 1;
    std::uint32_t id = 0;
    // Another "a" in front makes a name that sorts before the earlier ones, so its id is half the
    // lowest so far: 0x8000, 0x4000 and so on down to 1. That makes 16 bones; the next midpoint
    // rounds down to 0, which stands for no bone. The limit of 64 only ends the loop should 0 not
    // come.
    do {
        name = "a" + name;
        id = data.getBoneId(name.c_str());
        added += id != 0 ? 1 : 0;
    } while (id != 0 && added < 64);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(data.findBoneByName(name.c_str()), nullptr);
    int count = 0;
    for (RenderBone* bone = data.firstBone(); bone != nullptr;
         bone = RenderInstanceData::nextBone(bone)) {
        ++count;
    }
    EXPECT_EQ(count, added);
}

TEST_F(RenderInstanceDataTest, NamesKeepTheirFirst31Characters) {
    RenderInstanceData data;
    const std::string longName(40, 'x');
    std::uint32_t id = data.getBoneId(longName.c_str());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(std::string(data.findBone(id)->name), std::string(31, 'x'));
    // Any name with those 31 characters is the same bone.
    EXPECT_EQ(data.getBoneId((std::string(31, 'X') + "yz").c_str()), id);
}

TEST_F(RenderInstanceDataTest, SpeedAndWeightFadesAreStored) {
    RenderInstanceData data;
    ResourceRef none;
    RenderAnimation* entry = data.addAnimation(none);
    // The rate is the change divided by the fade time, (2 - 1) / 0.5 = 2. The call itself leaves
    // the current speed at 1.
    EXPECT_EQ(data.setAnimationSpeed(entry, 2.0f, 0.5f), 1);
    EXPECT_EQ(entry->speedTarget, 2.0f);
    EXPECT_EQ(entry->speedRate, 2.0f);
    EXPECT_EQ(entry->speed, 1.0f);
    // With a fade time of 0 there is nothing to divide by: speed and target are set together and
    // the rate is 0.
    EXPECT_EQ(data.setAnimationSpeed(entry, 3.0f, 0.0f), 1);
    EXPECT_EQ(entry->speed, 3.0f);
    EXPECT_EQ(entry->speedTarget, 3.0f);
    EXPECT_EQ(entry->speedRate, 0.0f);
    // A falling weight has a negative rate: (0 - 1) / 0.25 = -4.
    EXPECT_EQ(data.setAnimationWeight(entry, 0.0f, 0.25f), 1);
    EXPECT_EQ(entry->weightRate, -4.0f);
    EXPECT_EQ(entry->weightTarget, 0.0f);
    EXPECT_EQ(entry->weight, 1.0f);
    EXPECT_EQ(data.setAnimationTime(entry, 0, 0.75f), 1);
    EXPECT_EQ(entry->time, 0.75f);
    EXPECT_EQ(data.setAnimationEvent(entry, none, 5, "step", 0.5f), 1);
    EXPECT_EQ(entry->eventCode, 5);
    // Null entries are ignored.
    EXPECT_EQ(data.setAnimationSpeed(nullptr, 2.0f, 0.5f), 1);
    EXPECT_EQ(data.setAnimationWeight(nullptr, 2.0f, 0.5f), 1);
    EXPECT_EQ(data.setAnimationTime(nullptr, 0, 2.0f), 1);
    EXPECT_EQ(data.setAnimationEvent(nullptr, none, 1, "", 0.0f), 0);
}

TEST_F(RenderInstanceDataTest, AnEntrysTokenGoesWithIt) {
    RenderAnimation* entry = nullptr;
    int token = 0;
    {
        RenderInstanceData data;
        ResourceRef none;
        entry = data.addAnimation(none);
        token = sys_token_of(entry, TOKEN_OTHER);
        EXPECT_EQ(sys_token_get(token, TOKEN_OTHER), entry);
    }
    // The entry died with its owner at the end of the block, so the old pointer must not be
    // followed; the token can still be asked and answers null.
    EXPECT_EQ(sys_token_get(token, TOKEN_OTHER), nullptr);
}

TEST_F(RenderInstanceDataTest, IkTargetsNeedAHandleAndABone) {
    RenderInstanceData data;
    ResourceRef empty;
    ResourceRef target;
    target.setId(0x00010040);
    EXPECT_EQ(data.addIkTarget(0, empty, 5), nullptr);
    // Bone id 0 cannot name a bone, since getBoneId returns it on failure.
    EXPECT_EQ(data.addIkTarget(0, target, 0), nullptr);
    IkTarget* entry = data.addIkTarget(2, target, 5);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->chain, 2);
    EXPECT_EQ(entry->target.id(), 0x00010040u);
    // Without an object type nothing has a skeleton.
    EXPECT_EQ(data.prepareSkeleton(), 0);
    EXPECT_EQ(data.addIkChain("arm", "hand", 2, Vector3{0, 0, 0}), 0);
    data.clearIkTargets();
    EXPECT_TRUE(data.ikTargets.isEmpty());
}

} // namespace
