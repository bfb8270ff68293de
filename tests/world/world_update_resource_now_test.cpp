/*
 * The tests call world_update_resource_now on a handle and check that the update runs inside the
 * call, with no queue pass after it. They also check that the call leaves alone an object that is
 * not updateable, an empty handle and a resource without data.
 */
#include "world/world_update_resource_now.h"

#include "tests/world/WorldTest.h"

#include <vector>

namespace {

// A recording type that also logs its update operation (slot 5).
class UpdateRecordingType : public RecordingType {
public:
    struct Update {
        NativeInstance* record;
        float detail;
    };
    std::vector<Update> updates;

    // The base is not called, so an update shows up in this list only.
    void update(NativeInstance* record, float detail) override {
        updates.push_back({record, detail});
    }
};

using UpdateResourceNow = WorldTest;

TEST_F(UpdateResourceNow, UpdatesAnUpdateableObjectInsideTheCall) {
    auto* native = new UpdateRecordingType;
    Resource* type = typeWith(native);
    Resource* made = object(type);
    made->flags |= RIF_UPDATEABLE;
    ResourceRef handle;
    handle.bind(made);
    world_update_resource_now(handle);
    ASSERT_EQ(native->updates.size(), 1u);
    EXPECT_EQ(native->updates[0].record, data(made).nativeInstance);
    EXPECT_EQ(native->updates[0].detail, 1.0f);
    // The object must not also be left queued, or a later pass could update it a second time.
    EXPECT_EQ(made->flags & RIF_IN_UPDATE_QUEUE, 0u);
    // Not updateable: nothing.
    made->flags &= ~RIF_UPDATEABLE;
    world_update_resource_now(handle);
    EXPECT_EQ(native->updates.size(), 1u);
}

TEST_F(UpdateResourceNow, AsksForNoLoad) {
    ResourceRef empty;
    world_update_resource_now(empty);
    // Without data, any load request would load it at once.
    Resource* mixer = record(UC_SOUNDMIXER);
    ResourceRef handle;
    handle.bind(mixer);
    world_update_resource_now(handle);
    EXPECT_FALSE(mixer->isLoaded());
    // This acquire does load the mixer, which proves that the unloaded state above came from no
    // request being made and not from a mixer that cannot load.
    ASSERT_NE(handle.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_TRUE(mixer->isLoaded());
}

} // namespace
