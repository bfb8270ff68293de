/*
 * Opens log channels and checks the semaphore that guards each one, the text that reaches stderr
 * and how writers on several threads are kept apart. A write takes the channel's semaphore, sends
 * the text to the sink and gives the semaphore back, so the count is 1 again between writes. The
 * environment variable has to be set or cleared before the first write of a test. Output is
 * captured from stderr and compared once writing has finished.
 */
#include "platform/LogChannel.h"

#include "platform/sys_semaphore.h"
#include "tests/support/ThreadFixtures.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The sink reads its setting once, on first use; each test is its own process.

TEST(LogChannel, OpenTakesACountOneSemaphoreThatEveryWriteGivesBack) {
    unsetenv("VARNOK_LOG");
    LogChannel channel;
    EXPECT_EQ(channel.slot(), -1); // constructed closed
    ASSERT_EQ(channel.open("ResourceEngine"), 0);
    EXPECT_STREQ(channel.name(), "ResourceEngine");
    int slot = channel.slot();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(sys_semaphore_count(slot), 1);
    // The semaphore is already full, so another release is refused with -2 and the count stays at
    // 1.
    EXPECT_EQ(sys_semaphore_release(slot), -2); // its maximum is 1
    testing::internal::CaptureStderr();
    EXPECT_EQ(channel.write("text\r\n"), 0);
    EXPECT_EQ(channel.printf("%s %d\r\n", "value", 3), 0);
    EXPECT_EQ(channel.writeInt(42), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // the sink is off
    // Three writes have passed since the count was last read; one that kept the semaphore would
    // leave 0 here and block the next writer.
    EXPECT_EQ(sys_semaphore_count(slot), 1);
    channel.close();
    EXPECT_EQ(channel.slot(), -1);
    // The old slot number no longer names an open semaphore, so its count reads -1.
    EXPECT_EQ(sys_semaphore_count(slot), -1);
    EXPECT_EQ(channel.write("closed\r\n"), 0); // writes without a lock
}

TEST(LogChannel, AWriterWaitsWhileTheChannelIsTaken) {
    LogChannel channel;
    ASSERT_EQ(channel.open("Script log"), 0);
    // The test takes the semaphore itself and so stands in for another writer in the middle of a
    // line.
    ASSERT_EQ(sys_semaphore_wait(channel.slot()), 0);
    std::atomic<bool> written{false};
    std::thread writer([&] {
        channel.write("line\r\n");
        written = true;
    });
    // Long enough for the thread to reach its write; written may only turn true after the release
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(written.load());
    sys_semaphore_release(channel.slot());
    writer.join();
    EXPECT_TRUE(written.load());
    channel.close();
}

TEST(LogChannel, SinkWritesAfterTheChannelName) {
    setenv("VARNOK_LOG", "1", 1);
    LogChannel main;
    LogChannel engine;
    // An empty name puts no prefix before the text, while a named channel puts its name, a colon
    // and a space before every write.
    main.open("");
    engine.open("ResourceEngine");
    testing::internal::CaptureStderr();
    main.write("main line\r\n");
    engine.printf("loaded %d of %s\r\n", 3, "system.rpk");
    // writeInt adds no line ending, so the expected text stops right after -17.
    engine.writeInt(-17);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "main line\r\nResourceEngine: loaded 3 of system.rpk\r\nResourceEngine: -17");
    main.close();
    engine.close();
}

TEST(LogChannel, LongNamesAndTextsAreNeverCutIntoOtherMemory) {
    setenv("VARNOK_LOG", "1", 1);
    std::string longName(400, 'n');
    LogChannel channel;
    channel.open(longName.c_str());
    // Of 400 characters the channel keeps the first 255.
    EXPECT_EQ(std::string(channel.name()), std::string(255, 'n'));
    std::string longText(5000, 't');
    testing::internal::CaptureStderr();
    // The formatted text is 5002 characters with its brackets and comes out whole; only the name
    // is shortened.
    channel.printf("<%s>", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(255, 'n') + ": <" + longText + ">");
    channel.close();
}

TEST(LogChannel, WritersOnSeveralThreadsAreSerialised) {
    setenv("VARNOK_LOG", "1", 1);
    LogChannel channel;
    channel.open("Net");
    testing::internal::CaptureStderr();
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // The writer's number t is copied because the loop goes on changing it; the channel is
        // shared by reference, which holds because the threads are joined before it closes.
        writers.emplace_back([&channel, t] {
            for (int i = 0; i < 200; ++i) {
                channel.printf("writer %d line %d\r\n", t, i);
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // The capture ends only after all the joins, so it holds the 800 lines of the four writers.
    std::istringstream lines(testing::internal::GetCapturedStderr());
    std::string line;
    int count[4] = {};
    while (std::getline(lines, line)) {
        int t = -1;
        int i = -1;
        // getline removes the \n but leaves the \r. A line broken into by another writer would
        // fail to match or show a number out of turn.
        ASSERT_EQ(std::sscanf(line.c_str(), "Net: writer %d line %d\r", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < 4);
        EXPECT_EQ(i, count[t]++); // each writer's lines whole and in its order
    }
    // Checking the order alone would miss lines lost at the end of a writer's run; the totals
    // catch those.
    for (int n : count) {
        EXPECT_EQ(n, 200);
    }
    channel.close();
}
