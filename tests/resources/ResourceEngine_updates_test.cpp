/*
 * Follows an update from queueUpdate to its end. Either it runs at once, or a request from a fixed
 * pool holds the record, flagged RIF_IN_UPDATE_QUEUE, until a processUpdates pass finds it done.
 * The probes' updateResult settles that: 1 is done, 0 keeps the request for the next pass. The
 * tests read both the flag and the pool's counts, since a finished update must clear one and
 * refill the other.
 */
#include "tests/resources/ResourceLoadTest.h"

namespace {

using UpdatesTest = ResourceLoadTest;

TEST_F(UpdatesTest, GameInstancesUpdateAtOnceOnlyWhenInstantOrImmediate) {
    struct Row {
        uint32_t flags;
        float c;
        bool atOnce;
    };
    static const Row kRows[] = {
        {RIF_UPDATEABLE, 0.0f, true},
        {RIF_UPDATEABLE | RIF_INSTANTUPDATE, 10.0f, true},
        {RIF_UPDATEABLE, 10.0f, false},
    };
    // Gives each record its own id. It is already incremented when the messages print it, so they
    // show one more than the record's number.
    uint32_t n = 1;
    for (const Row& row : kRows) {
        auto* instance =
            static_cast<UpdatingInstance*>(packaged(UC_IGAME, n++, 0, 0, nullptr, row.flags));
        res_engine.queueUpdate(instance, 1.0f, 0.0f, row.c);
        EXPECT_EQ(instance->updates, row.atOnce ? 1 : 0) << n;
        EXPECT_EQ((instance->flags & RIF_IN_UPDATE_QUEUE) != 0, !row.atOnce) << n;
        if (row.atOnce) {
            EXPECT_FALSE(instance->deferredSeen) << n; // no deferred list
        }
    }
    // Not updateable: nothing at all.
    auto* idle = static_cast<UpdatingInstance*>(packaged(UC_IGAME, n, 0, 0));
    // With 0 as the last argument an updateable instance would update at once, so the missing flag
    // is what stops this one.
    res_engine.queueUpdate(idle, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(idle->updates, 0);
    // The one request belongs to the third row, which had to wait.
    EXPECT_EQ(res_engine.updateRequests().activeCount(), 1);
}

TEST_F(UpdatesTest, QueuedOnceAndKeptWhileTheUpdateIsNotDone) {
    auto* mesh = static_cast<RecordingResource*>(packaged(UC_MESH, 1, 0, 10));
    mesh->updateResult = 0;
    res_engine.queueUpdate(mesh, 1.0f, 0.0f, 0.0f);
    // The record is already queued, so this call adds no second request.
    res_engine.queueUpdate(mesh, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(res_engine.updateRequests().activeCount(), 1);
    res_engine.processUpdates();
    res_engine.processUpdates();
    // One update per pass, although it was queued twice.
    EXPECT_EQ(mesh->updates, 2);
    EXPECT_NE(mesh->flags & RIF_IN_UPDATE_QUEUE, 0u);

    mesh->updateResult = 1;
    res_engine.processUpdates();
    EXPECT_EQ(mesh->flags & RIF_IN_UPDATE_QUEUE, 0u);
    EXPECT_EQ(res_engine.updateRequests().freeCount(), RES_UPDATE_REQUESTS);

    // The reused request keeps its record until that record's update is done.
    auto* other = static_cast<RecordingResource*>(packaged(UC_MESH, 2, 0, 10));
    other->updateResult = 0;
    res_engine.queueUpdate(other, 1.0f, 0.0f, 0.0f);
    res_engine.processUpdates();
    EXPECT_EQ(res_engine.updateRequests().activeCount(), 1);
    // A request still naming the finished mesh would show up here.
    EXPECT_EQ(res_engine.updateRequests().firstActive()->resource.target(), other);
}

TEST_F(UpdatesTest, MeshWithNothingToBuildIsNotQueued) {
    auto* mesh = static_cast<RecordingResource*>(packaged(UC_MESH, 1, 0, 10));
    // The one difference from the mesh that was queued in the test above.
    mesh->data.dirty = 0;
    res_engine.queueUpdate(mesh, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(res_engine.updateRequests().activeCount(), 0);
}

TEST_F(UpdatesTest, DeadRecordsRequestIsDone) {
    auto* mesh = static_cast<RecordingResource*>(packaged(UC_MESH, 1, 0, 10));
    res_engine.queueUpdate(mesh, 1.0f, 0.0f, 0.0f);
    // Dies while its request is queued; the next pass must drop that request without calling the
    // record.
    delete mesh;
    res_engine.processUpdates();
    EXPECT_EQ(res_engine.updateRequests().freeCount(), RES_UPDATE_REQUESTS);
}

TEST_F(UpdatesTest, DeferredNodesUpdateTheirWorldTreeNode) {
    auto* instance =
        static_cast<UpdatingInstance*>(packaged(UC_IGAME, 1, 0, 0, nullptr, RIF_UPDATEABLE));
    auto* gone =
        static_cast<UpdatingInstance*>(packaged(UC_IGAME, 2, 0, 0, nullptr, RIF_UPDATEABLE));
    // Makes update leave a node on the deferred list that processUpdates hands it; the world tree
    // update follows when that list is drained.
    instance->deferWorldTreeNode = true;
    res_engine.queueUpdate(instance, 1.0f, 0.0f, 10.0f);
    res_engine.processUpdates();
    EXPECT_TRUE(instance->deferredSeen);
    EXPECT_EQ(instance->worldTreeUpdates, 1);
    EXPECT_EQ(instance->flags & RIF_UPDATEWTN, 0u);

    // A node whose record dies before the drain is only deleted.
    gone->deferWorldTreeNode = true;
    gone->updateResult = 0;
    res_engine.queueUpdate(gone, 1.0f, 0.0f, 10.0f);
    // processUpdates fills and drains its list within one call, leaving no moment to delete the
    // record in between. The test therefore calls update with a list of its own.
    T_List deferred;
    gone->update(1.0f, &deferred);
    delete gone;
    EXPECT_EQ(static_cast<RefNode*>(deferred.first())->ref.getResource(), nullptr);
    // The test takes the part of the drain here, so deleting the node falls to it.
    delete deferred.first();
    // The request queued for the deleted record is still there and has to be given back.
    res_engine.processUpdates();
    EXPECT_EQ(res_engine.updateRequests().freeCount(), RES_UPDATE_REQUESTS);
}

} // namespace
