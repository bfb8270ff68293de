#include "platform/sys_startup.h"

#include "platform/AsyncFileReader.h"
#include "platform/ErrorLog.h"
#include "platform/Mutex.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_file.h"
#include "platform/sys_file_cache.h"
#include "platform/sys_main_log.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_sound_device.h"
#include "tests/support/FileText.h"
#include "tests/support/WorkFolder.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>

// A static mutex in another file and what its owner saw when it was made.
Mutex& startup_witness_mutex();
bool startup_witness_saw_library();

namespace {

using namespace std::chrono_literals;

// Armed in a death-test child: its destructor, run among the static
// destructors, notes whether the library was still up at that moment.
struct ShutdownWitness {
    bool armed = false;
    ~ShutdownWitness() {
        if (armed) {
            bool up = AsyncFileReader::instance().isRunning() && sys_main_log.slot() >= 0;
            std::ofstream("marker") << (up ? "up" : "down");
        }
    }
};
ShutdownWitness shutdown_witness;

void write_pattern(const char* name, int size) {
    std::ofstream out(name, std::ios::binary);
    for (int i = 0; i < size; ++i) {
        out.put(static_cast<char>(i));
    }
}

void ignore(void*, int, void*, int) {}

void fatal_in_callback(void*, int, void*, int) {
    ErrorLog::report(-1, "fatal in a completion");
}

std::string folder_name() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("Startup.") + info->name();
}

} // namespace

// The static mutex took a semaphore that the start-up never freed again.
TEST(SysStartup, RunsBeforeEveryStaticConstructor) {
    Mutex& mutex = startup_witness_mutex();
    ASSERT_TRUE(mutex.hasSemaphore());
    EXPECT_EQ(sys_semaphore_count(mutex.slot()), 1);
    EXPECT_EQ(mutex.lock(), 0);
    EXPECT_EQ(sys_semaphore_count(mutex.slot()), 0);
    mutex.unlock();
    EXPECT_TRUE(startup_witness_saw_library());
    EXPECT_TRUE(sys_file_mutex().hasSemaphore());
    EXPECT_GE(sys_main_log.slot(), 0);
    EXPECT_EQ(sys_semaphore_count(sys_main_log.slot()), 1);
}

// The voice manager was made ready by the start-up, and no static
// constructor undid it.
TEST(SysStartup, TheVoiceManagerIsReadyAtMain) {
    for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
        EXPECT_EQ(sys_voice_manager.record(i).state, 0) << i;
        EXPECT_EQ(sys_voice_manager.record(i).distance, 40000.0f) << i;
    }
    EXPECT_EQ(sys_voice_manager.listenerId(), 0);
    EXPECT_EQ(sys_sound_take_listener(), -1);
}

TEST(SysStartup, ShutdownRunsAfterEveryStaticDestructor) {
    WorkFolder folder{folder_name()};
    EXPECT_EXIT(
        {
            shutdown_witness.armed = true;
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_text("marker"), "up");
}

TEST(SysStartup, ShutdownClosesFilesReaderAndSemaphores) {
    WorkFolder folder{folder_name()};
    write_pattern("data.bin", 100);
    EXPECT_EXIT(
        {
            int slot = sys_semaphore_create(1, 1, 0);
            int handle = sys_file_open_read("data.bin");
            bool opened = slot >= 0 && handle >= 1 && sys_file_size(handle) == 100;
            sys_library_shutdown();
            bool closed = sys_semaphore_count(slot) == -1 && sys_file_size(handle) == -1 &&
                          !AsyncFileReader::instance().isRunning() && sys_main_log.slot() == -1;
            // The exit runs the shutdown a second time, which finds nothing to do.
            std::exit(opened && closed ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// A fatal error with files open and reads queued ends the program through the
// shutdown, which serves the queue, stops the reader and returns.
TEST(SysStartup, FatalErrorWithFilesAndReadsEndsPromptly) {
    WorkFolder folder{folder_name()};
    write_pattern("data.bin", 100000);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            static char buffer[16][4096];
            sys_file_open_read("data.bin");
            sys_file_open_write("out.bin");
            for (int i = 0; i < 16; ++i) {
                sys_file_read_async("data.bin", buffer[i], i * 4096, 4096, ignore, nullptr, i);
            }
            ErrorLog::report(-1, "fatal with reads queued");
        },
        testing::ExitedWithCode(255), "fatal with reads queued");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// The exit runs on the reader's own thread; stopping the reader there must
// not wait for that thread.
TEST(SysStartup, FatalErrorInsideAReaderCallbackEndsTheProgram) {
    WorkFolder folder{folder_name()};
    write_pattern("data.bin", 100);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            static char buffer[10];
            sys_file_read_async("data.bin", buffer, 0, 10, fatal_in_callback, nullptr, 0);
            std::this_thread::sleep_for(20s);
            std::exit(1);
        },
        testing::ExitedWithCode(255), "fatal in a completion");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(read_text("error.log"), "fatal in a completion\r\n");
}
