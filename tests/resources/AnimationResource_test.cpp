/*
 * Loads animation records from short description texts and follows the clip each one holds from
 * parsing to deletion. The tests read the parseClip and deleteClip calls back from res_stand_ins,
 * which also supplies the clip's duration.
 */
#include "resources/AnimationResource.h"

#include "tests/resources/TypeTestEngine.h"

#include <fstream>

namespace {

using Animation = TypeTest;

TEST_F(Animation, ASourceFileLoadsItsClip) {
    std::ofstream("walk.clip") << "walk";
    auto* record = static_cast<AnimationResource*>(
        loaded(UC_ANIMATION, 0x00010030, "sourcefile walk.clip\r\n"));
    EXPECT_EQ(record->detail, 1.0f);
    ASSERT_NE(record->data.clip, nullptr);
    EXPECT_EQ(res_stand_ins.last("parseClip")->text, "walk");
    // Set after the load and still returned below, so the duration is not fixed when the clip is
    // parsed.
    res_stand_ins.clipDuration = 2.5f;
    EXPECT_EQ(record->data.duration(), 2.5f);
    record->unload(0);
    EXPECT_EQ(record->data.clip, nullptr);
    EXPECT_EQ(res_stand_ins.count("deleteClip"), 1);
    // With the clip gone the result is 0, even though clipDuration is still 2.5.
    EXPECT_EQ(record->data.duration(), 0.0f);
}

TEST_F(Animation, NoSourceFileLoadsAtZeroWithoutClip) {
    auto* record = static_cast<AnimationResource*>(loaded(UC_ANIMATION, 0x00010030, "flags 1\r\n"));
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 0.0f);
    EXPECT_EQ(record->data.clip, nullptr);
}

TEST_F(Animation, ASecondSourceFileReleasesTheFirstClip) {
    std::ofstream("walk.clip") << "walk";
    std::ofstream("run.clip") << "run";
    auto* record = static_cast<AnimationResource*>(
        loaded(UC_ANIMATION, 0x00010030, "sourcefile walk.clip\r\nsourcefile run.clip\r\n"));
    ASSERT_EQ(res_stand_ins.count("deleteClip"), 1);
    // The deleted pointer must differ from the one still held, otherwise the record would keep a
    // dangling clip.
    EXPECT_NE(res_stand_ins.last("deleteClip")->what, record->data.clip);
    EXPECT_EQ(res_stand_ins.last("parseClip")->text, "run");
}

} // namespace
