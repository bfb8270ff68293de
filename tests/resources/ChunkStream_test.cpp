#include "resources/ChunkStream.h"

#include "platform/AsyncFileReader.h"
#include "platform/sys_clock.h"
#include "platform/sys_file.h"
#include "tests/resources/FixtureFiles.h"
#include "tests/support/WorkFolder.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int CHUNK = 65536;

// What a whole-file read handed over: the bytes, each chunk's length and
// whether the final call came.
struct Collected {
    std::vector<uint8_t> bytes;
    std::vector<int> chunks;
    int finals = 0;
    int finalLength = -1;
};

void collect(void* user, const uint8_t* bytes, int length, int final) {
    Collected* into = static_cast<Collected*>(user);
    into->bytes.insert(into->bytes.end(), bytes, bytes + length);
    if (final != 0) {
        ++into->finals;
        into->finalLength = length;
    } else {
        into->chunks.push_back(length);
    }
}

// Runs the whole-file protocol step by step, as a load step per frame would;
// the result of the last step (1 done, -1 failed, 0 when it timed out).
int read_whole(ChunkStream& stream, Collected& into) {
    double until = sys_time_ms() + 10000.0;
    while (sys_time_ms() < until) {
        int result = stream.readStep(collect, &into);
        if (result != 0) {
            return result;
        }
        sys_sleep(0.0f);
    }
    return 0;
}

// Polls until the read in flight has completed.
void wait_for_read(ChunkStream& stream) {
    double until = sys_time_ms() + 10000.0;
    for (stream.poll(); stream.readInFlight() && sys_time_ms() < until; stream.poll()) {
        sys_sleep(0.0f);
    }
}

struct WholeFileRow {
    int size;
    std::vector<int> chunks; // lengths of the chunks before the final call
    int finalLength;
};

} // namespace

// Every size comes back byte-equal; a file that fills its last chunk exactly
// ends with an empty final chunk, an empty file with nothing but that.
TEST(ChunkStreamTest, ReadsWholeFilesByteEqualInChunks) {
    static const WholeFileRow rows[] = {
        {0, {}, 0},
        {1, {1}, 0},
        {65535, {65535}, 0},
        {65536, {65536}, 0},
        {65537, {65536, 1}, 0},
        {300000, {65536, 65536, 65536, 65536, 37856}, 0},
    };
    for (const WholeFileRow& row : rows) {
        ChunkStream stream;
        ASSERT_EQ(stream.open(pattern_path(row.size).c_str(), CHUNK, 0, 0), 1) << row.size;
        EXPECT_EQ(stream.getTotal(), static_cast<uint32_t>(row.size));
        EXPECT_EQ(stream.getMode(), 1);
        Collected got;
        ASSERT_EQ(read_whole(stream, got), 1) << row.size;
        EXPECT_EQ(got.bytes, pattern_bytes(row.size)) << row.size;
        EXPECT_EQ(got.chunks, row.chunks) << row.size;
        EXPECT_EQ(got.finals, 1) << row.size;
        EXPECT_EQ(got.finalLength, row.finalLength) << row.size;
        // Stopped: open, not started, rewound, buffer freed.
        EXPECT_EQ(stream.getFlags(), CS_OPEN) << row.size;
        EXPECT_EQ(stream.getPosition(), 0u);
        EXPECT_EQ(stream.getBuffer(), nullptr);
        // And it reads again from the start.
        Collected again;
        ASSERT_EQ(read_whole(stream, again), 1) << row.size;
        EXPECT_EQ(again.bytes, got.bytes) << row.size;
    }
}

TEST(ChunkStreamTest, AFullChunkIsFollowedByTheEndAtTheNextAdvance) {
    ChunkStream stream;
    ASSERT_EQ(stream.open(pattern_path(65536).c_str(), CHUNK, 0, 0), 1);
    EXPECT_EQ(stream.advance(), 0); // not started
    EXPECT_EQ(stream.start(0), 1);
    EXPECT_EQ(stream.getFlags() & (CS_STARTED | CS_IN_FLIGHT), CS_STARTED | CS_IN_FLIGHT);
    wait_for_read(stream);
    EXPECT_EQ(stream.getAvailable(), 65536);
    EXPECT_EQ(stream.getFlags() & CS_END, 0u);
    EXPECT_EQ(stream.advance(), 1);
    EXPECT_NE(stream.getFlags() & CS_END, 0u);
    EXPECT_EQ(stream.getAvailable(), 0);
    EXPECT_EQ(stream.getPosition(), 65536u);
    EXPECT_EQ(stream.advance(), 0); // at the end
    EXPECT_EQ(stream.stop(), 1);
    EXPECT_EQ(stream.getFlags(), CS_OPEN);
}

struct RegionRow {
    uint32_t offset;
    uint32_t length;
    uint32_t total;
};

// A region yields exactly its bytes; a length of 0 runs to the file's end.
TEST(ChunkStreamTest, ARegionYieldsExactlyItsBytes) {
    static const RegionRow rows[] = {
        {1000, 70000, 70000}, {65535, 2, 2}, {299999, 1, 1}, {100000, 0, 200000}, {300000, 0, 0},
    };
    std::vector<uint8_t> file = pattern_bytes(300000);
    for (const RegionRow& row : rows) {
        ChunkStream stream;
        ASSERT_EQ(stream.open(pattern_path(300000).c_str(), CHUNK, row.offset, row.length), 1);
        EXPECT_EQ(stream.getTotal(), row.total) << row.offset;
        Collected got;
        ASSERT_EQ(read_whole(stream, got), 1) << row.offset;
        std::vector<uint8_t> expected(file.begin() + row.offset,
                                      file.begin() + row.offset + row.total);
        EXPECT_EQ(got.bytes, expected) << row.offset;
    }
}

TEST(ChunkStreamTest, ASecondStartDoesNothing) {
    ChunkStream stream;
    ASSERT_EQ(stream.open(pattern_path(300000).c_str(), CHUNK, 0, 0), 1);
    EXPECT_EQ(stream.start(0), 1);
    const uint8_t* buffer = stream.getBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stream.start(70000), 1);
    EXPECT_EQ(stream.getBuffer(), buffer);
    EXPECT_EQ(stream.getPosition(), 0u);
    wait_for_read(stream);
    // The chunk read is the one at position 0.
    std::vector<uint8_t> file = pattern_bytes(300000);
    EXPECT_EQ(stream.getAvailable(), CHUNK);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + CHUNK),
              std::vector<uint8_t>(file.begin(), file.begin() + CHUNK));
}

TEST(ChunkStreamTest, StopWithAReadInFlightReturnsAfterItsCompletion) {
    std::vector<uint8_t> holdBuffer(10);
    ReaderGate gate;
    std::string holder = pattern_path(1000);
    ASSERT_EQ(
        sys_file_read_async(holder.c_str(), holdBuffer.data(), 0, 10, ReaderGate::hold, &gate, 100),
        10);
    gate.waitEntered();

    ChunkStream stream;
    ASSERT_EQ(stream.open(pattern_path(65537).c_str(), CHUNK, 0, 0), 1);
    stream.start(0);
    ASSERT_TRUE(stream.readInFlight());
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        stream.stop();
        stopped = true;
    });
    sys_sleep(50.0f);
    EXPECT_FALSE(stopped.load());
    gate.release();
    stopper.join();
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(stream.readInFlight());
    EXPECT_EQ(stream.getFlags(), CS_OPEN);
    EXPECT_EQ(stream.getBuffer(), nullptr);
    EXPECT_EQ(stream.getPosition(), 0u);
}

// A refused request (the reader's table full) is asked for again at the next
// step, and the read then completes.
TEST(ChunkStreamTest, ARefusedReadIsRequestedAgain) {
    std::vector<uint8_t> holdBuffer(AsyncFileReader::REQUESTS);
    ReaderGate gate;
    std::string holder = pattern_path(1000);
    ASSERT_EQ(
        sys_file_read_async(holder.c_str(), holdBuffer.data(), 0, 1, ReaderGate::hold, &gate, 100),
        1);
    gate.waitEntered();
    for (int i = 1; i < AsyncFileReader::REQUESTS; ++i) {
        ASSERT_EQ(
            sys_file_read_async(holder.c_str(), holdBuffer.data() + i, i, 1, nullptr, nullptr, 0),
            1);
    }
    ChunkStream stream;
    ASSERT_EQ(stream.open(pattern_path(65537).c_str(), CHUNK, 0, 0), 1);
    Collected got;
    EXPECT_EQ(stream.readStep(collect, &got), 0);
    EXPECT_FALSE(stream.readInFlight());
    EXPECT_EQ(stream.readStep(collect, &got), 0);
    EXPECT_FALSE(stream.readInFlight());
    EXPECT_EQ(stream.getPosition(), 0u);
    gate.release();
    ASSERT_EQ(read_whole(stream, got), 1);
    EXPECT_EQ(got.bytes, pattern_bytes(65537));
}

// A missing file and a name longer than the stream holds both fail open with
// bits 30 and 31; the whole-file protocol then reports failure at once.
TEST(ChunkStreamTest, AFileThatCannotBeOpenedFailsOpen) {
    WorkFolder folder;
    std::string longName = std::string(200, 'd') + "/" + std::string(60, 'f') + ".bin";
    std::filesystem::create_directories(std::string(200, 'd'));
    std::ofstream(longName) << "bytes";
    ASSERT_GE(longName.size(), static_cast<size_t>(CS_NAME_SIZE));
    const std::string names[] = {"missing.bin", longName};
    for (const std::string& name : names) {
        ChunkStream stream;
        EXPECT_EQ(stream.open(name.c_str(), CHUNK, 0, 0), 0) << name;
        EXPECT_EQ(stream.getFlags(), CS_FAILED) << name;
        EXPECT_EQ(stream.getMode(), 0);
        EXPECT_EQ(stream.start(0), 1);
        EXPECT_EQ(stream.getBuffer(), nullptr);
        Collected got;
        EXPECT_EQ(stream.readStep(collect, &got), -1) << name;
        EXPECT_EQ(got.finals, 0);
    }
}

// A chunk that cannot be read (the region runs past the file's end) ends the
// stream as failed instead of being asked for again for ever.
TEST(ChunkStreamTest, AFailedChunkReadEndsTheStreamAsFailed) {
    {
        ChunkStream stream;
        ASSERT_EQ(stream.open(pattern_path(1000).c_str(), CHUNK, 900, 200), 1);
        stream.start(0);
        wait_for_read(stream);
        EXPECT_EQ(stream.getFlags() & (CS_FAILED | CS_END), CS_FAILED | CS_END);
        EXPECT_EQ(stream.getAvailable(), 0);
        EXPECT_EQ(stream.advance(), 0);
    }
    {
        // The second chunk lies past the end; the first was handed over.
        ChunkStream stream;
        ASSERT_EQ(stream.open(pattern_path(65537).c_str(), CHUNK, 0, 200000), 1);
        Collected got;
        EXPECT_EQ(read_whole(stream, got), -1);
        EXPECT_EQ(got.chunks, std::vector<int>{65536});
        EXPECT_EQ(got.finals, 0);
        EXPECT_EQ(stream.getFlags() & CS_FAILED, CS_FAILED);
        EXPECT_EQ(stream.getBuffer(), nullptr);
        EXPECT_EQ(stream.readStep(collect, &got), -1);
    }
}

TEST(ChunkStreamTest, CloseForgetsTheFile) {
    ChunkStream stream;
    ASSERT_EQ(stream.open(pattern_path(65537).c_str(), CHUNK, 0, 0), 1);
    stream.start(0);
    EXPECT_EQ(stream.close(), 1);
    EXPECT_EQ(stream.getFlags(), 0u);
    EXPECT_EQ(stream.getMode(), 0);
    EXPECT_EQ(stream.getChunkSize(), 0);
    EXPECT_EQ(stream.getBuffer(), nullptr);
}
