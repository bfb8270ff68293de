/*
 * Checks the two kinds of text instance that RenderRef makes: one that shows the caller's own
 * string and one that owns a buffer of a given size. An ownership flag in the instance's data
 * tells them apart, and printf goes by it, writing only into an owned buffer. The last test makes
 * sure a refused buffer leaves no half-made instance under the owner.
 */
#include "platform/Bound.h"
#include "tests/world/RenderTypeTest.h"
#include "world/RenderRef.h"

#include <cstring>

namespace {

using RenderRefText = RenderTypeTest;

TEST_F(RenderRefText, ATextInstanceShowsTheCallersTextAndIsNeverCulled) {
    // Static because the instance keeps this very pointer: the string must live as long as the
    // instance shows it.
    static const char shown[] = "LAP 1/3";
    ResourceRef handle;
    Vector3 at = {0.5f, 0.25f, 0.0f};
    RenderInstanceData* data =
        RenderRef::createText(handle, ref(owner), shown, at, ref(objectType()), 0xFFFF8000u, 3);
    ASSERT_NE(data, nullptr);
    auto* record = static_cast<RenderInstanceResource*>(handle.getResource());
    EXPECT_STREQ(record->alias, "r_text");
    EXPECT_EQ(record->parentRecord(), owner);
    EXPECT_EQ(record->bound.mode, BOUND_INF);
    EXPECT_EQ(data->text, shown); // not copied
    EXPECT_EQ(data->flags & RES_RINST_OWNS_TEXT, 0u);
    EXPECT_EQ(data->textColour, 0xFFFF8000u);
    EXPECT_EQ(data->textFlags, 3u);
    RenderBone* bone = data->findBoneByName("bone00");
    ASSERT_NE(bone, nullptr);
    // The position is scaled by 10: 0.5 becomes 5 and 0.25 becomes 2.5.
    EXPECT_FLOAT_EQ(bone->local.m[3][0], 5.0f);
    EXPECT_FLOAT_EQ(bone->local.m[3][1], 2.5f);
    EXPECT_EQ(bone->local.m[0][0], 1.0f);
    // A borrowed text is the caller's: printf leaves it alone.
    EXPECT_EQ(RenderRef::printf(handle, "%s", "overwritten"), 0);
    EXPECT_STREQ(shown, "LAP 1/3");
}

TEST_F(RenderRefText, ABufferIsOwnedZeroedAndFormattedWithinItsSize) {
    ResourceRef handle;
    char* buffer =
        RenderRef::createTextBuffer(handle, ref(owner), 8, {0, 0, 0}, ref(objectType()), 0, 0);
    ASSERT_NE(buffer, nullptr);
    RenderInstanceData& data = static_cast<RenderInstanceResource*>(handle.getResource())->data;
    EXPECT_STREQ(handle.getResource()->alias, "r_text2");
    EXPECT_EQ(data.text, buffer);
    EXPECT_EQ(data.flags & RES_RINST_OWNS_TEXT, static_cast<std::uint32_t>(RES_RINST_OWNS_TEXT));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(buffer[i], 0);
    }
    // "88 km/h" has 7 characters and just fits in 8 bytes with its closing zero. printf answers 0
    // here as for borrowed text and the empty handle, so the result does not tell whether anything
    // was written.
    EXPECT_EQ(RenderRef::printf(handle, "%d km/h", 88), 0);
    EXPECT_STREQ(buffer, "88 km/h");
    EXPECT_EQ(RenderRef::printf(handle, "%d km/h", 123), 0);
    EXPECT_STREQ(buffer, "123 km/"); // cut at 7 characters
    ResourceRef empty;
    EXPECT_EQ(RenderRef::printf(empty, "%d", 1), 0);
}

TEST_F(RenderRefText, ABufferThatCannotBeHadLeavesNoInstance) {
    ResourceRef handle;
    Resource* type = objectType();
    EXPECT_EQ(RenderRef::createTextBuffer(handle, ref(owner), 0, {0, 0, 0}, ref(type), 0, 0),
              nullptr);
    EXPECT_EQ(RenderRef::createTextBuffer(handle, ref(owner), -4, {0, 0, 0}, ref(type), 0, 0),
              nullptr);
    EXPECT_EQ(handle.getResource(), nullptr);
    // An instance would be a child of the owner, so this shows that none was left behind.
    EXPECT_EQ(owner->firstChild(), nullptr);
}

} // namespace
