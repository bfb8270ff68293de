#pragma once

// Network worlds with their threads on loopback: the game's net_world and
// others beside it, each on ports chosen free for the test, broadcasting to
// 127.255.255.255. Every test leaves no thread, socket or session behind.

#include "net/DynamicNode.h"
#include "net/Net_Session.h"
#include "net/Net_Thread.h"
#include "net/Net_World.h"
#include "net/net_lock.h"
#include "platform/sys_clock.h"
#include "platform/sys_thread.h"
#include "tests/net/UdpProbe.h"

#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>

namespace net_test {

// Thread table entries in use.
inline int busy_thread_entries() {
    int busy = 0;
    for (int i = 0; i < SYS_THREAD_ENTRIES; ++i) {
        busy += sys_thread_state(i) != SYS_THREAD_FREE ? 1 : 0;
    }
    return busy;
}

// Open descriptors of the process.
inline int open_descriptors() {
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) {
            ++count;
        }
        closedir(folder);
    }
    return count;
}

// Waits until every transport thread has closed down; false after ms.
inline bool threads_gone(int milliseconds = 3000) {
    double end = sys_time_ms() + milliseconds;
    while (Net_Thread::liveCount() > 0 && sys_time_ms() < end) {
        sys_sleep(2.0f);
    }
    // The last step frees its entry as it ends.
    return Net_Thread::liveCount() == 0;
}

class NetWorldTest : public testing::Test {
protected:
    void SetUp() override {
        broadcast_on_loopback();
        entriesBefore = busy_thread_entries();
        descriptorsBefore = open_descriptors();
    }
    void TearDown() override {
        net_world.shutdown();
        net_world.state = NET_STATE_OFF;
        EXPECT_TRUE(threads_gone());
        EXPECT_EQ(busy_thread_entries(), entriesBefore);
        EXPECT_EQ(open_descriptors(), descriptorsBefore);
    }

    // Ticks the worlds about every 5 ms, as frames would, until done
    // answers true; false when milliseconds passed first.
    static bool run(std::initializer_list<Net_World*> worlds, const std::function<bool()>& done,
                    int milliseconds) {
        double end = sys_time_ms() + milliseconds;
        while (sys_time_ms() < end) {
            for (Net_World* world : worlds) {
                world->tick();
            }
            if (done()) {
                return true;
            }
            sys_sleep(5.0f);
        }
        return false;
    }
    // Ticks for milliseconds.
    static void runFor(std::initializer_list<Net_World*> worlds, int milliseconds) {
        run(
            worlds, [] { return false; }, milliseconds);
    }

    int entriesBefore = 0;
    int descriptorsBefore = 0;
};

} // namespace net_test
