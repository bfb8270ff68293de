/*
 * Exercises the process-wide reader, which keeps requests in a fixed table and runs them one at a
 * time on its own thread, calling back after each. Callbacks reach the current fixture's Recorder
 * through a global pointer, and the user pointer carries a small integer that identifies the
 * request. Tests that need a known queue first park the reader inside a callback, queue their
 * requests and then open the gate. The reader outlives each fixture, so teardown has to flush
 * whatever could still call back.
 */
#include "platform/AsyncFileReader.h"

#include "tests/support/ThreadFixtures.h"
#include "tests/support/WorkFolder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Completions as the reader reported them, in order.
struct Completion {
    int tag;
    int result;
    // The bytes read when the request asked for 0, otherwise the requested length, even when the
    // read failed.
    int length;
};

// Hands completions from the reader's thread to the test's thread; the mutex guards the list.
class Recorder {
public:
    void add(Completion completion) {
        std::lock_guard<std::mutex> hold(mutex);
        seen.push_back(completion);
        changed.notify_all();
    }
    // Waits (at most 10 s) until count completions arrived; what arrived.
    std::vector<Completion> waitFor(size_t count) {
        std::unique_lock<std::mutex> hold(mutex);
        // The predicate also covers completions that arrived before the wait. A timeout returns
        // what is there, so callers check the size; a count of 0 returns at once.
        changed.wait_for(hold, 10s, [&] { return seen.size() >= count; });
        return seen;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Completion> seen;
};

// Callbacks are plain functions, so they find the running fixture here; SetUp must set it before
// anything is queued.
Recorder* recorder = nullptr;
// A request whose completion holds the reader until the gate opens.
HoldGate* gate = nullptr;

void record(void* user, int result, void*, int length) {
    recorder->add({static_cast<int>(reinterpret_cast<intptr_t>(user)), result, length});
}

// Blocks the reader's thread before recording, so nothing else is served, and no completion shows,
// until the gate opens.
void hold_then_record(void* user, int result, void* buffer, int length) {
    gate->enter();
    record(user, result, buffer, length);
}

void* tag(int value) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

class AsyncFileReaderTest : public testing::Test {
protected:
    void SetUp() override {
        recorder = &completions;
        gate = &held;
        std::string pattern(1000, '\0');
        for (size_t i = 0; i < pattern.size(); ++i) {
            // As 31 is odd, the bytes repeat only every 256, which exposes a read from a wrong
            // offset. Byte 100 is 3107 mod 256 = 35.
            pattern[i] = static_cast<char>(i * 31 + 7);
        }
        // The temporary stream closes at the end of the statement, so the data is written out
        // before a request opens the file.
        std::ofstream("pattern.bin", std::ios::binary) << pattern;
        expected = pattern;
        ASSERT_TRUE(reader().isRunning());
    }
    void TearDown() override {
        // Comes first because a test that stopped early may have left the reader parked, and
        // cancelling a running request waits for its callback.
        held.release();
        // Nothing may still run against this fixture's recorder.
        reader().cancelUser(nullptr);
        // Covers the tags used by the tests, the highest being the 100 of holdReader.
        for (int i = 0; i < 200; ++i) {
            reader().cancelUser(tag(i));
        }
    }
    static AsyncFileReader& reader() { return AsyncFileReader::instance(); }
    // Queues a request that holds the reader and waits until it does.
    void holdReader() {
        // Waiting for entry matters: until the reader has taken this request, a later one with a
        // higher priority could run first. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_EQ(reader().enqueue("pattern.bin", buffer, 0, 10, hold_then_record, tag(100), 0),
                  10);
        held.waitEntered();
    }

    WorkFolder folder;
    Recorder completions;
    HoldGate held;
    std::string expected;
    char buffer[1000] = {};
};

} // namespace

TEST_F(AsyncFileReaderTest, ServesTheHighestPriorityFirstAndTheLowestIndexAmongEquals) {
    holdReader();
    char a[4];
    char b[4];
    char c[4];
    // Queued lowest priority first, so the expected order 2, 3, 1 cannot come from arrival order
    // alone.
    EXPECT_EQ(reader().enqueue("pattern.bin", a, 0, 4, record, tag(1), 1), 4);
    EXPECT_EQ(reader().enqueue("pattern.bin", b, 0, 4, record, tag(2), 5), 4);
    EXPECT_EQ(reader().enqueue("pattern.bin", c, 0, 4, record, tag(3), 5), 4);
    held.release();
    std::vector<Completion> seen = completions.waitFor(4);
    ASSERT_EQ(seen.size(), 4U);
    EXPECT_EQ(seen[0].tag, 100);
    EXPECT_EQ(seen[1].tag, 2);
    EXPECT_EQ(seen[2].tag, 3);
    EXPECT_EQ(seen[3].tag, 1);
}

struct RangeRow {
    const char* name;
    int offset;
    int length;
    int result;
    int reported;
};

// A length of 0 reads the rest of the file; an offset past the end reads
// nothing and never reports a negative length.
TEST_F(AsyncFileReaderTest, ReadsRangesAndReportsWhatArrived) {
    // An offset exactly at the end succeeds with 0 bytes, while one beyond it fails. At 995 only 5
    // of the 10 bytes exist, so the result is -1 although the reported length stays 10.
    static const RangeRow rows[] = {
        {"pattern.bin", 100, 0, 0, 900},  {"PATTERN.BIN", 0, 1000, 0, 1000},
        {"pattern.bin", 990, 0, 0, 10},   {"pattern.bin", 1000, 0, 0, 0},
        {"pattern.bin", 1100, 0, -1, 0},  {"pattern.bin", 1100, 10, -1, 10},
        {"pattern.bin", 995, 10, -1, 10}, {"missing.bin", 0, 10, -2, 10},
    };
    int count = 0;
    for (const RangeRow& row : rows) {
        std::fill(std::begin(buffer), std::end(buffer), 0);
        // The return value only says the request was accepted: missing.bin is queued like the
        // others and its -2 arrives with the completion.
        ASSERT_EQ(reader().enqueue(row.name, buffer, row.offset, row.length, record, tag(count), 0),
                  row.length);
        // Waiting for each row before the next lets them share one buffer.
        std::vector<Completion> seen = completions.waitFor(static_cast<size_t>(++count));
        ASSERT_EQ(seen.size(), static_cast<size_t>(count));
        EXPECT_EQ(seen.back().result, row.result) << row.name << " at " << row.offset;
        EXPECT_EQ(seen.back().length, row.reported) << row.name << " at " << row.offset;
        if (row.result == 0) {
            EXPECT_EQ(std::string(buffer, static_cast<size_t>(row.reported)),
                      expected.substr(static_cast<size_t>(row.offset),
                                      static_cast<size_t>(row.reported)));
        }
    }
}

TEST_F(AsyncFileReaderTest, RefusesBadRequestsAndAFullTable) {
    std::string tooLong(256, 'p');
    EXPECT_EQ(reader().enqueue(tooLong.c_str(), buffer, 0, 1, record, tag(1), 0), -1);
    EXPECT_EQ(reader().enqueue(nullptr, buffer, 0, 1, record, tag(1), 0), -1);
    EXPECT_EQ(reader().enqueue("pattern.bin", buffer, -1, 1, record, tag(1), 0), -1);
    EXPECT_EQ(reader().enqueue("pattern.bin", buffer, 0, -1, record, tag(1), 0), -1);
    EXPECT_EQ(reader().enqueue("pattern.bin", nullptr, 0, 1, record, tag(1), 0), -1);

    holdReader();
    // The running request keeps its slot, so REQUESTS - 1 more fill the table.
    for (int i = 1; i < AsyncFileReader::REQUESTS; ++i) {
        ASSERT_EQ(reader().enqueue("pattern.bin", buffer, i, 1, record, tag(i), 0), 1) << i;
    }
    EXPECT_EQ(reader().enqueue("pattern.bin", buffer, 0, 1, record, tag(1), 0), -5);
    // The buffer allocated for a refused request is freed again (the sanitizer
    // run reports it otherwise).
    EXPECT_EQ(sys_file_read_async("pattern.bin", nullptr, 0, 64, record, tag(1), 0), -5);
    held.release();
    // The held request and the 63 queued behind it; refused ones add nothing.
    EXPECT_EQ(completions.waitFor(64).size(), 64U);
}

TEST_F(AsyncFileReaderTest, CancelledQueuedRequestsNeverCallBack) {
    holdReader();
    char a[4];
    char b[4];
    std::ofstream("other.bin") << "other";
    EXPECT_EQ(reader().enqueue("Other.bin", a, 0, 4, record, tag(1), 9), 4);
    EXPECT_EQ(reader().enqueue("pattern.bin", b, 0, 4, record, tag(2), 9), 4);
    // Has the lowest priority, so a cancelled request that still ran would be recorded before it.
    EXPECT_EQ(reader().enqueue("pattern.bin", b, 0, 4, record, tag(3), 0), 4);
    EXPECT_EQ(reader().cancelFile("OTHER.BIN"), 0);
    EXPECT_EQ(reader().cancelUser(tag(2)), 0);
    held.release();
    std::vector<Completion> seen = completions.waitFor(2);
    // Gives a stray completion time to arrive before the count is checked again.
    std::this_thread::sleep_for(50ms);
    seen = completions.waitFor(2);
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].tag, 100);
    EXPECT_EQ(seen[1].tag, 3);
}

// A cancel of the running request's file or user waits for its completion,
// and a cancelled file is closed by the reader.
TEST_F(AsyncFileReaderTest, CancelDuringARunReturnsAfterTheCallback) {
    for (int byUser = 0; byUser < 2; ++byUser) {
        HoldGate running;
        gate = &running;
        ASSERT_EQ(reader().enqueue("pattern.bin", buffer, 0, 10, hold_then_record, tag(7), 0), 10);
        running.waitEntered();
        EXPECT_TRUE(reader().holdsFile("pattern.bin"));
        // The gate has to be opened from another thread, because the cancel below blocks this one.
        std::thread opener([&] {
            std::this_thread::sleep_for(100ms);
            running.release();
        });
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(byUser ? reader().cancelUser(tag(7)) : reader().cancelFile("Pattern.BIN"), 0);
        // The clock starts after the opener was launched, so part of its 100 ms may already have
        // passed; 90 leaves room for that.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
        // A count of 0 does not wait, so the completion must have been recorded before the cancel
        // returned: one after the first pass, two after the second.
        EXPECT_EQ(completions.waitFor(0).size(), static_cast<size_t>(byUser + 1));
        // Cancelling by file closes it; cancelling by user leaves it open.
        EXPECT_EQ(reader().holdsFile("pattern.bin"), byUser == 1);
        opener.join();
        // running is destroyed at the end of this pass, so the global must stop pointing at it.
        gate = &held;
    }
}

TEST_F(AsyncFileReaderTest, KeepsEightFilesOpenAndClosesTheOneUsedLongestAgo) {
    auto name = [](int i) { return "file" + std::to_string(i) + ".bin"; };
    for (int i = 0; i < 9; ++i) {
        std::ofstream(name(i)) << "file " << i;
    }
    int count = 0;
    auto read = [&](int i) {
        ASSERT_EQ(reader().enqueue(name(i).c_str(), buffer, 0, 0, record, tag(i), 0), 0);
        // Waiting for each read fixes the order of use that decides which file is closed.
        ASSERT_EQ(completions.waitFor(static_cast<size_t>(++count)).back().result, 0);
    };
    for (int i = 0; i < 8; ++i) {
        read(i);
    }
    // Holds even if earlier tests left files open, since eight newer ones push them out.
    EXPECT_EQ(reader().openFileCount(), 8);
    read(8);
    EXPECT_EQ(reader().openFileCount(), 8);
    EXPECT_FALSE(reader().holdsFile(name(0).c_str()));
    read(1); // used again: file2 is now the one used longest ago
    read(0);
    EXPECT_EQ(reader().openFileCount(), 8);
    EXPECT_FALSE(reader().holdsFile(name(2).c_str()));
    // Reading file8 closed file0, leaving 1 to 8; reading file1 made it recent, so bringing file0
    // back closed file2.
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8}) {
        EXPECT_TRUE(reader().holdsFile(name(i).c_str())) << i;
    }
}

TEST(AsyncFileReader, AStoppedReaderRefusesEverything) {
    // Runs in a child process, because stopping the shared reader here would break the other
    // tests. Code 7 is reached only if every call was refused and the second stop returned too.
    EXPECT_EXIT(
        {
            AsyncFileReader& reader = AsyncFileReader::instance();
            reader.stop();
            char buffer[4];
            bool refused = !reader.isRunning() &&
                           reader.enqueue("x", buffer, 0, 4, record, nullptr, 0) == -1 &&
                           reader.cancelFile("x") == -1 && reader.cancelUser(nullptr) == -1;
            reader.stop();
            std::exit(refused ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}
