/*
 * Checks how light instances in a scene reach the driver and which light kinds an entry accepts.
 * The first test runs whole frames and reads the driver's record of lights and calls. The second
 * builds entries by hand from an instance and its light type, prepares them and asks for a
 * direction.
 */
#include "render/LightEntry.h"

#include "tests/render/SceneTest.h"

#include <algorithm>

namespace {

using LightEntryPrepare = SceneTest;

TEST_F(LightEntryPrepare, LoadedLightsTakeTheDriverIndicesInOrder) {
    ASSERT_NE(cameraView(), nullptr);
    LightTypeResource* first = lightType(D3DLIGHT_DIRECTIONAL, {0.0f, -1.0f, 0.5f});
    LightTypeResource* second = lightType(D3DLIGHT_POINT);
    LightTypeResource* third = lightType(D3DLIGHT_SPOT);
    // The list needs one element type, so the pointers are cast to their common base.
    for (Resource* type : {static_cast<Resource*>(first), static_cast<Resource*>(second),
                           static_cast<Resource*>(third)}) {
        instanceIn(world, type, 0.0f, 0.0f, -100.0f);
    }
    // This object provides the subset draw that the order of the light calls is measured against.
    instanceIn(world, objectType(meshOf({{}})), 0.0f, 0.0f, -100.0f);
    frame();
    unload(second);
    frame();

    // With the middle light unloaded, the spot light moves up to index 1 instead of leaving a gap
    // at 2.
    ASSERT_EQ(driver()->lights.size(), 2u);
    EXPECT_EQ(driver()->lights[0].type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(driver()->lights[0].direction.z, 0.5f);
    EXPECT_EQ(driver()->lights[0].position.y, 2.0f);
    // A spot light reaches the driver as one.
    EXPECT_EQ(driver()->lights[1].type, D3DLIGHT_SPOT);
    std::vector<SceneCall> set = driver()->named("setLight");
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set[0].index, 0);
    EXPECT_EQ(set[1].index, 1);

    // Enabled before the passes, disabled after them.
    std::vector<std::string> names = driver()->drawNames();
    // The first subset draw splits the frame's calls in two: both lights must be enabled ahead of
    // it, and both disabled behind it with no further enabling.
    auto drawn = std::find(names.begin(), names.end(), "drawSubset");
    ASSERT_NE(drawn, names.end());
    std::vector<std::string> before(names.begin(), drawn);
    std::vector<std::string> after(drawn, names.end());
    EXPECT_EQ(std::count(before.begin(), before.end(), "enableLight"), 2);
    EXPECT_EQ(std::count(after.begin(), after.end(), "disableLight"), 2);
    EXPECT_EQ(std::count(after.begin(), after.end(), "enableLight"), 0);
}

TEST_F(LightEntryPrepare, OnlyKnownKindsAreUsedAndOnlyDirectionalOnesHaveADirection) {
    ASSERT_NE(cameraView(), nullptr);
    static const struct {
        std::uint32_t kind;
        int prepared;
        int direction;
    } rows[] = {
        {D3DLIGHT_DIRECTIONAL, 1, 1},
        {D3DLIGHT_POINT, 1, 0},
        {D3DLIGHT_SPOT, 1, 0},
        // No "type" line: the device would refuse the record.
        {0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        ResourceRef instance;
        // Each row's type carries the same direction, so a refusal by getDirection depends on the
        // kind and not on a missing vector.
        instance.bind(instanceIn(world, lightType(row.kind, {1.0f, 0.0f, 0.0f}), 0.0f, 0.0f, 0.0f));
        ResourceRef type;
        type.assign(static_cast<RenderInstanceResource*>(instance.getResource())->data.renderType);
        LightEntry entry(instance, type, view);
        EXPECT_EQ(entry.prepare(view), row.prepared);
        // Zeroed first, so an x of 1 can only come from the call.
        Vector3 direction = {};
        EXPECT_EQ(entry.getDirection(&direction), row.direction);
        if (row.direction != 0) {
            EXPECT_EQ(direction.x, 1.0f);
        }
    }
    // An empty pair prepares nothing.
    ResourceRef none;
    LightEntry empty(none, none, view);
    EXPECT_EQ(empty.prepare(view), 0);
}

} // namespace
