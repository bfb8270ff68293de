/*
 * Checks how a physics instance copies the pose of its body, queues the render records that depend
 * on it and gives the body up when unloaded. A test attaches a body to the loaded record and calls
 * update, which refreshes the pose and walks the dependents. The body reference clears itself when
 * the body dies, so the order of destruction matters in these tests.
 */
#include "resources/PhysicsInstanceResource.h"

#include "resources/RefNode.h"
#include "resources/ResourceStatistics.h"
#include "tests/resources/TypeTestEngine.h"

namespace {

using PhysicsInstance = TypeTest;

PhysicsInstanceData& data_of(Resource* record) {
    return static_cast<PhysicsInstanceResource*>(record)->data;
}

void tilt(StandInBody& body) {
    // Rows of a rotation about z by 90 degrees, with distinct elements.
    float r[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            body.rotation.m[i][j] = r[i][j];
        }
        // The fourth column is filled with a value that must not reach the pose, whose own fourth
        // column is expected to stay 0.
        body.rotation.m[i][3] = 7.0f;
    }
    body.position = {1.0f, 2.0f, -3.0f};
}

struct PoseRow {
    int mode;
    bool rotated;
    bool copied;
};

TEST_F(PhysicsInstance, ThePoseFollowsTheModeAndStartsAsIdentity) {
    // Mode 0 takes rotation and position, mode 1 only the position, and mode 2 leaves the pose as
    // it was.
    static const PoseRow rows[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const PoseRow& row : rows) {
        SCOPED_TRACE(row.mode);
        StandInBody body;
        tilt(body);
        Resource* record =
            loaded(UC_IPHYSICS, 0x00010030 + row.mode, "", nullptr, 1.0f, RIF_INSTANCE);
        PhysicsInstanceData& data = data_of(record);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(data.pose.m[r][c], r == c ? 1.0f : 0.0f);
            }
        }
        EXPECT_EQ(data.vectors[0].x, 0.0f);
        data.mode = row.mode;
        data.body.moveTo(&body);
        record->update(1.0f, nullptr);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                // The pose holds the transposed rotation: its element [0][1] comes from the body's
                // [1][0], which is 1.
                float expected = row.rotated ? body.rotation.m[c][r] : (r == c ? 1.0f : 0.0f);
                EXPECT_EQ(data.pose.m[r][c], expected);
            }
            EXPECT_EQ(data.pose.m[r][3], 0.0f);
        }
        // Position goes to the last row, scaled by ten: x = 1 becomes 10 and z = -3 becomes -30.
        EXPECT_EQ(data.pose.m[3][0], row.copied ? 10.0f : 0.0f);
        EXPECT_EQ(data.pose.m[3][2], row.copied ? -30.0f : 0.0f);
        EXPECT_EQ(data.pose.m[3][3], 1.0f);
        // The frame is stamped in each mode, even when the pose is not touched.
        EXPECT_EQ(record->requestFrame, world_frame_counter);
        data.body.release();
    }
}

TEST_F(PhysicsInstance, FlagsSetsTheModeAndADeadBodyLeavesTheLastPose) {
    Resource* record = loaded(UC_IPHYSICS, 0x00010031, "flags 1\r\n", nullptr, 1.0f, RIF_INSTANCE);
    PhysicsInstanceData& data = data_of(record);
    EXPECT_EQ(data.mode, 1);
    EXPECT_EQ(record->detail, 1.0f);
    data.mode = 0;
    {
        StandInBody body;
        tilt(body);
        data.body.moveTo(&body);
        record->update(1.0f, nullptr);
    }
    // The body left its scope above and cleared the reference. The next update finds no body and
    // keeps the last pose, with y = 2 still stored as 20.
    EXPECT_EQ(data.body.target(), nullptr);
    record->update(1.0f, nullptr);
    EXPECT_EQ(data.pose.m[0][1], 1.0f);
    EXPECT_EQ(data.pose.m[3][1], 20.0f);
}

TEST_F(PhysicsInstance, DependentsAreListedOnceAndQueuedOnlyWithADeferredList) {
    Resource* record = loaded(UC_IPHYSICS, 0x00010032, "", nullptr, 1.0f, RIF_INSTANCE);
    Resource* render = make(UC_IRENDER, 0x00010033, nullptr, RIF_INSTANCE);
    Resource* gone = make(UC_IRENDER, 0x00010034, nullptr, RIF_INSTANCE);
    Resource* flagless = make(UC_IRENDER, 0x00010035, nullptr, 0);
    PhysicsInstanceData& data = data_of(record);
    ResourceRef handle;
    handle.bind(render);
    EXPECT_EQ(data.addDependent(handle), 1);
    EXPECT_EQ(data.addDependent(handle), 0);
    EXPECT_NE(render->flags & RIF_REGISTEREDUPDATE, 0u);
    handle.bind(flagless);
    // A record without the instance flag is refused, just as a duplicate is.
    EXPECT_EQ(data.addDependent(handle), 0);
    handle.bind(gone);
    EXPECT_EQ(data.addDependent(handle), 1);
    // The handle lets go first, so the dependents list is the only holder in this test still
    // naming the record about to be deleted.
    handle.release();
    delete gone;

    // Without a list nothing is marked, so a later frame still queues it.
    record->update(1.0f, nullptr);
    EXPECT_EQ(render->flags & RIF_UPDATEWTN, 0u);
    T_List deferred;
    record->update(1.0f, &deferred);
    ASSERT_NE(deferred.first(), nullptr);
    EXPECT_EQ(static_cast<RefNode*>(deferred.first())->ref.target(), render);
    EXPECT_EQ(deferred.first()->next(), nullptr);
    EXPECT_NE(render->flags & RIF_UPDATEWTN, 0u);
    record->update(1.0f, &deferred); // marked: skipped
    EXPECT_EQ(deferred.first()->next(), nullptr);
    // The queued node is the test's to delete; here nothing else consumes the deferred list.
    delete deferred.first();
    // The node of the deleted record went at the first walk.
    ASSERT_NE(data.dependents.first(), nullptr);
    EXPECT_EQ(data.dependents.first()->next(), nullptr);
}

TEST_F(PhysicsInstance, UnloadDestroysTheBodyAndBalancesTheCount) {
    int before = res_statistics.livePhysicsInstances;
    StandInBody body;
    Resource* record = loaded(UC_IPHYSICS, 0x00010036, "", nullptr, 1.0f, RIF_INSTANCE);
    EXPECT_EQ(record->detail, 0.0f);
    EXPECT_EQ(res_statistics.livePhysicsInstances, before + 1);
    data_of(record).body.moveTo(&body);
    EXPECT_EQ(record->unload(0), 0);
    ASSERT_EQ(res_stand_ins.count("destroyBody"), 1);
    EXPECT_EQ(res_stand_ins.last("destroyBody")->what, &body);
    // The unload both asks for the body to be destroyed and drops its reference to it.
    EXPECT_EQ(body.referrerCount(), 0);
    EXPECT_EQ(res_statistics.livePhysicsInstances, before);
    delete record;
    // The count went down at the unload, so deleting the unloaded record must not lower it again
    // or destroy the body twice.
    EXPECT_EQ(res_statistics.livePhysicsInstances, before);
    EXPECT_EQ(res_stand_ins.count("destroyBody"), 1);
}

} // namespace
