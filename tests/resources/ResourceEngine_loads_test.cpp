/*
 * Checks the ways a record gets its data. acquire, acquireData and requestLoad take a detail and
 * two more numbers, and here a last number of 0 loads at once while 10 queues a background load. A
 * queued load holds a request from a fixed pool and sets RIF_IN_LOAD_QUEUE on the record;
 * processLoads completes it in a later frame and returns the request. seen_loads records the load
 * calls that reach the records. Many cases end by comparing the free count with the pool size,
 * which catches a request that was not returned.
 */
#include "resources/ResourceRef.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/resources/ResourceLoadTest.h"

namespace {

using LoadsTest = ResourceLoadTest;

TEST_F(LoadsTest, RecordWithoutDataLoadsAtOnceWhateverBAndC) {
    static const float kExtras[][2] = {{0.0f, 0.0f}, {0.0f, 10.0f}, {3.0f, 0.0f}};
    for (const auto& extra : kExtras) {
        Resource* record = packaged(UC_MESH, 1, 0, 0);
        Resource* out = nullptr;
        // A record with no bytes has nothing to wait for, so a detail of 0.3 still ends as full
        // detail, even when the last number asks for the background.
        EXPECT_EQ(record->acquire(&out, ACQ_SELF, 0.3f, extra[0], extra[1]), record->getData(1.0f));
        EXPECT_EQ(out, record);
        EXPECT_TRUE(record->isLoaded());
        EXPECT_EQ(record->detail, 1.0f);
        // The next round makes its record under the same number, so this one has to go first.
        delete record;
    }
    EXPECT_TRUE(seen_loads.empty()); // no read, no load call
    EXPECT_EQ(res_engine.loadRequests().activeCount(), 0);
}

TEST_F(LoadsTest, ImmediateLoadReadsNowAndSeesEverythingRequested) {
    Resource* record = packaged(UC_TGAME, 2, 120, 30);
    ResourceRef ref;
    ref.bind(record);
    ASSERT_NE(ref.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
    ASSERT_EQ(seen_loads.size(), 1u);
    EXPECT_EQ(seen_loads[0].bytes, fileBytes(120, 30));
    EXPECT_EQ(seen_loads[0].value, 1.0f);
    // During the load call the requested detail is raised to 1000, so the type holds nothing back.
    // Afterwards it is back at the 1 that was asked for.
    EXPECT_EQ(seen_loads[0].requested, 1000.0f);
    EXPECT_EQ(record->requestedDetail, 1.0f);
    EXPECT_EQ(res_statistics.immediateLoads, 1);

    // A block the file cannot give is no data: the record stays as it was.
    Resource* past = packaged(UC_TGAME, 3, 3990, 20);
    // The block runs from 3990 to 4010, which is more than the file can give. An immediate load
    // then makes no load call at all, whereas a failed background read does make one, without
    // data.
    EXPECT_EQ(past->acquireData(0, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_FALSE(past->isLoaded());
    EXPECT_EQ(seen_loads.size(), 1u);
}

TEST_F(LoadsTest, BackgroundLoadArrivesInALaterFrameAndQueuesOnce) {
    Resource* record = packaged(UC_MESH, 4, 7, 500);
    // Null here means not yet, not failure: the request is queued and the caller has to ask again
    // in a later frame.
    EXPECT_EQ(record->acquireData(0, 1.0f, 0.0f, 10.0f), nullptr);
    EXPECT_NE(record->flags & RIF_IN_LOAD_QUEUE, 0u);
    EXPECT_EQ(record->acquireData(0, 1.0f, 0.0f, 10.0f), nullptr); // queues nothing more
    EXPECT_EQ(res_engine.loadRequests().activeCount(), 1);
    drainLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    EXPECT_EQ(seen_loads[0].bytes, fileBytes(7, 500));
    EXPECT_EQ(record->flags & RIF_IN_LOAD_QUEUE, 0u);
    // Once the data is in, the same call returns it directly and takes no new request.
    EXPECT_EQ(record->acquireData(0, 1.0f, 0.0f, 10.0f), record->getData(1.0f));
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);
}

TEST_F(LoadsTest, RuntimeRecordLoadsFromItsOwnBytesEvenInTheBackground) {
    Resource* record = runtime(UC_MESH, "owned bytes");
    // The bytes are already in memory, so there is no read to put off and the data comes back from
    // this very call. It does not count as an immediate load either, as no file was read.
    EXPECT_NE(record->acquireData(0, 1.0f, 0.0f, 10.0f), nullptr);
    ASSERT_EQ(seen_loads.size(), 1u);
    EXPECT_EQ(seen_loads[0].bytes, "owned bytes");
    EXPECT_EQ(seen_loads[0].requested, 1000.0f);
    EXPECT_EQ(record->requestedDetail, 1.0f);
    EXPECT_EQ(res_statistics.immediateLoads, 0);
    EXPECT_EQ(res_engine.loadRequests().activeCount(), 0);
}

TEST_F(LoadsTest, FailedRecordIsNeverLoadedAgain) {
    Resource* record = packaged(UC_MESH, 5, 0, 10);
    record->state |= RES_STATE_LOAD_FAILED;
    record->detail = 0.7f;
    // Both the immediate and the background form give up before reading or queueing, and the stale
    // detail of 0.7 is reset to 0.
    EXPECT_EQ(record->acquireData(0, 1.0f, 0.0f, 0.0f), nullptr);
    EXPECT_EQ(record->acquireData(0, 1.0f, 0.0f, 10.0f), nullptr);
    EXPECT_EQ(record->detail, 0.0f);
    EXPECT_TRUE(seen_loads.empty());
    EXPECT_EQ(res_engine.loadRequests().activeCount(), 0);
}

TEST_F(LoadsTest, LoadedStreamingRecordWhoseFileFailedIsMarkedFailed) {
    struct Row {
        uint32_t type;
        const char* file; // what the data's stream opens
        bool failed;
    };
    static const Row kRows[] = {
        {UC_MESH, "missing.msh", true},
        {UC_TEXTURE, "missing.tga", true},
        {UC_SOUND, "missing.wav", false}, // only meshes and textures stream
        {UC_MESH, "loads.rpk", false},    // a stream whose file opened
    };
    uint32_t n = 30;
    for (const Row& row : kRows) {
        auto* record = static_cast<RecordingResource*>(packaged(row.type, n++, 0, 10));
        // The stream is examined only for a record that is already loaded, so the row is marked
        // loaded before its stream is opened.
        record->setLoaded(1);
        // open sets CS_FAILED when the file cannot be opened.
        record->data.stream.open(row.file, 65536, 0, 0);
        res_engine.requestLoad(record, 1.0f, 0.0f, 0.0f);
        // A failed stream marks the record and suppresses the load call. A sound with the same
        // missing file is still given its load call.
        EXPECT_EQ((record->state & RES_STATE_LOAD_FAILED) != 0, row.failed) << row.file;
        EXPECT_EQ(seen_loads.empty(), row.failed) << row.file;
        // Each row checks for the presence of its own call, so the earlier ones are cleared.
        seen_loads.clear();
    }
}

TEST_F(LoadsTest, ReadPriorityFollowsTheTypeWeight) {
    struct Row {
        uint32_t type;
        float detail;
        int priority;
    };
    static const Row kRows[] = {
        {UC_IGAME, 1.0f, 1280}, {UC_IGAME, 0.5f, 640}, {UC_TGAME, 1.0f, 512},
        {UC_MESH, 1.0f, 0},     {UC_SOUND, 1.0f, 0},
    };
    uint32_t n = 10;
    for (const Row& row : kRows) {
        Resource* record = packaged(row.type, n++, 0, 100);
        res_engine.requestLoad(record, row.detail, 0.0f, 10.0f);
        ResourceLoadRequest* request = res_engine.loadRequests().firstActive();
        // Nothing is drained between rows, so the active list grows. A new request goes to its
        // end, and that is where the row's own request is found.
        while (RequestPool::next(request) != nullptr) {
            request = RequestPool::next(request);
        }
        EXPECT_EQ(request->resource.target(), record) << row.type;
        // The priority is the detail times a weight for the type: 1280 for UC_IGAME, so a detail
        // of 0.5 gives 640, and 512 for UC_TGAME. Meshes and sounds have weight 0.
        EXPECT_EQ(request->priority, row.priority) << row.type;
    }
    drainLoads();
}

// The read's buffer is freed by the completion (the sanitizer build's leak
// check watches it); the type gets a load without data.
TEST_F(LoadsTest, FailedBackgroundReadArrivesWithoutData) {
    Resource* record = packaged(UC_MESH, 12, 3990, 20);
    res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
    drainLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    // The record still gets its load call, only without data, and both its queue flag and its
    // request are released as after a good read.
    EXPECT_FALSE(seen_loads[0].hadData);
    EXPECT_EQ(record->flags & RIF_IN_LOAD_QUEUE, 0u);
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);
}

// A read cancelled before it ran gets no completion: the buffer its request
// kept is freed by processLoads (the sanitizer build's leak check watches it).
TEST_F(LoadsTest, CancelledReadsBufferIsFreed) {
    ReaderGate gate;
    uint8_t held[4];
    // This first read keeps the reader busy until the gate is released. Waiting for it to be
    // entered makes sure that the record's read is still queued, not running, when it is cancelled
    // below.
    ASSERT_GE(sys_file_read_async("loads.rpk", held, 0, 4, ReaderGate::hold, &gate, 100), 0);
    gate.waitEntered();
    Resource* record = packaged(UC_MESH, 13, 0, 100);
    res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
    ResourceLoadRequest* request = res_engine.loadRequests().firstActive();
    ASSERT_NE(request, nullptr);
    // The buffer is allocated when the load is queued, so it exists although the read has not
    // begun.
    EXPECT_NE(request->buffer, nullptr);
    record->setLoaded(1); // loaded meanwhile: its queued read is cancelled
    res_engine.processLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    // The cancelled read becomes a load call without data, which lets the loaded record adjust its
    // detail.
    EXPECT_FALSE(seen_loads[0].hadData);
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);

    // Once the reader is let go, loading goes on (and the gate is left).
    gate.release();
    Resource* next = packaged(UC_MESH, 14, 40, 8);
    res_engine.requestLoad(next, 1.0f, 0.0f, 10.0f);
    drainLoads();
    ASSERT_EQ(seen_loads.size(), 2u);
    EXPECT_EQ(seen_loads[1].bytes, fileBytes(40, 8));
}

TEST_F(LoadsTest, DeadRecordsRequestIsFreedOnceItsReadIsBack) {
    Resource* record = packaged(UC_MESH, 6, 0, 3000);
    res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
    // The read may still be writing into the request's buffer, so the request outlives its record.
    // When the read is back, there is no record to call and only the request is released.
    delete record;
    drainLoads();
    EXPECT_TRUE(seen_loads.empty());
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);
}

// A load queued for a loaded record makes no read. Whatever happens to the
// record before the next processLoads, the request must come back: else the
// pool runs dry after 1024 rounds and nothing is ever queued again.
TEST_F(LoadsTest, LoadsOfLoadedRecordsNeverLeakTheirRequests) {
    // 1100 rounds are more than the pool's 1024 requests. Even rounds delete the record while its
    // load is queued, and odd rounds unload it, so both ways out of the queue are used 550 times.
    for (int round = 0; round < 1100; ++round) {
        Resource* record = packaged(UC_MESH, 7, 0, 10);
        record->setLoaded(1);
        res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
        ASSERT_NE(record->flags & RIF_IN_LOAD_QUEUE, 0u) << round;
        if (round % 2 == 0) {
            delete record;
        } else {
            record->setLoaded(0);
        }
        res_engine.processLoads();
        if (round % 2 == 1) {
            // If the flag stayed set, the record would count as queued and could not be queued
            // again.
            EXPECT_EQ(record->flags & RIF_IN_LOAD_QUEUE, 0u) << round;
            delete record;
        }
    }
    // A load that was queued without a read is dropped when its record is no longer loaded: there
    // are no bytes to give it.
    EXPECT_TRUE(seen_loads.empty());
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);

    // Loading still works: a read is made, and an unloaded record queues again.
    Resource* record = packaged(UC_MESH, 8, 40, 8);
    res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
    drainLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    EXPECT_EQ(seen_loads[0].bytes, fileBytes(40, 8));
    record->setLoaded(0);
    res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
    EXPECT_NE(record->flags & RIF_IN_LOAD_QUEUE, 0u);
    drainLoads();
    EXPECT_EQ(seen_loads.size(), 2u);
}

TEST_F(LoadsTest, LoadOfALoadedRecordLetsItAdjustWithoutARead) {
    Resource* record = packaged(UC_MESH, 9, 0, 10);
    record->setLoaded(1);
    record->requestedDetail = 0.25f;
    // The detail passed here is 0, yet the load call sees 0.25: when the request is processed, the
    // record's own requested detail counts.
    res_engine.requestLoad(record, 0.0f, 0.0f, 10.0f);
    res_engine.processLoads();
    ASSERT_EQ(seen_loads.size(), 1u);
    EXPECT_FALSE(seen_loads[0].hadData);
    EXPECT_EQ(seen_loads[0].value, 0.25f);
    // Processing the request also touches the record, so it counts as used in this frame.
    EXPECT_EQ(record->lastUsed, world_frame_counter);
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);
}

TEST_F(LoadsTest, FullPoolSkipsQuietly) {
    std::vector<Resource*> records;
    // One record more than the pool has requests. They are marked loaded so that no reads are
    // made, and a single processLoads can empty the whole pool.
    for (uint32_t n = 0; n < RES_LOAD_REQUESTS + 1; ++n) {
        Resource* record = packaged(UC_MESH, 100 + n, 0, 10);
        record->setLoaded(1);
        res_engine.requestLoad(record, 1.0f, 0.0f, 10.0f);
        records.push_back(record);
    }
    EXPECT_EQ(res_engine.loadRequests().freeCount(), 0);
    // The record that found no request must stay unflagged, or it would be taken for queued and
    // could not try again once requests are free.
    EXPECT_EQ(records.back()->flags & RIF_IN_LOAD_QUEUE, 0u);
    res_engine.processLoads();
    EXPECT_EQ(res_engine.loadRequests().freeCount(), RES_LOAD_REQUESTS);
    res_engine.requestLoad(records.back(), 1.0f, 0.0f, 10.0f);
    EXPECT_NE(records.back()->flags & RIF_IN_LOAD_QUEUE, 0u);
}

TEST_F(LoadsTest, TextureLoadsAreCountedPerFrame) {
    for (uint32_t n = 0; n < 3; ++n) {
        res_engine.requestLoad(packaged(UC_TEXTURE, 200 + n, 0, 10), 1.0f, 0.0f, 10.0f);
    }
    EXPECT_EQ(res_statistics.queuedTextureReads, 3);
    drainLoads();
    EXPECT_EQ(seen_loads.size(), 3u);
    // The three reads may come back in one frame or be spread over several, so only a lower bound
    // holds here.
    EXPECT_GE(res_statistics.mostTextureLoadsInFrame, 1);
    // A frame in which nothing arrives shows that the count per frame starts again from 0.
    res_engine.processLoads();
    EXPECT_EQ(res_statistics.textureLoadsThisFrame, 0);
}

} // namespace
