/*
 * Checks the queue that carries work from other threads to the game thread, both through a
 * recording device and by running it directly. With the device, queued work writes marks into the
 * same log as the device calls, so one list of lines shows when it ran.
 */
#include "host/d3d8/d3d8_work_queue.h"

#include "host/d3d8/d3d8_record_log.h"
#include "tests/host/d3d8/D3dTestDevice.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Work handed over by another thread runs on the game thread inside the
// device's next BeginScene or Present, in queue order.
TEST(D3dWorkQueue, WorkerThreadWorkRunsOnTheGameThreadAtBeginSceneAndPresent) {
    d3d_test_use_record();
    Win32Window window = d3d_test_window(64, 64);
    Direct3D8* direct3d = nullptr;
    Direct3DDevice8* device = nullptr;
    ASSERT_NO_FATAL_FAILURE(d3d_test_create_device(window, &direct3d, &device));
    d3d_record_log_clear();
    const std::thread::id game = std::this_thread::get_id();
    std::thread::id ranOn;
    // Joining the worker before returning fixes the queue order and makes sure the work is waiting
    // when the next device call starts.
    auto queue = [&](const char* mark) {
        std::thread worker([&, mark] {
            d3d_queue_game_thread_work([&, mark] {
                ranOn = std::this_thread::get_id();
                d3d_record_log_note(mark);
            });
        });
        worker.join();
    };
    queue("first");
    queue("second");
    EXPECT_EQ(d3d_game_thread_work_waiting(), 2);
    device->beginScene();
    EXPECT_EQ(ranOn, game);
    // Queued inside the scene, this passes EndScene and waits for Present.
    queue("third");
    device->endScene();
    device->present(nullptr, nullptr, 0, nullptr);
    // Releasing the device also runs what is waiting, so work queued late is not lost.
    queue("at release");
    device->release();
    direct3d->release();
    std::vector<std::string> expected = {"BeginScene()", "first",      "second",
                                         "EndScene()",   "Present()",  "third",
                                         "Release()",    "at release", "Direct3D8.Release()"};
    EXPECT_EQ(d3d_record_log_lines(), expected);
    EXPECT_EQ(d3d_game_thread_work_waiting(), 0);
}

TEST(D3dWorkQueue, WorkQueuedWhileRunningWaitsForTheNextRun) {
    int runs = 0;
    d3d_queue_game_thread_work([&] {
        ++runs;
        d3d_queue_game_thread_work([&] { runs += 10; });
    });
    // An empty function is dropped: the first run below counts 1 and not 2.
    d3d_queue_game_thread_work(std::function<void()>());
    EXPECT_EQ(d3d_run_game_thread_work(), 1);
    EXPECT_EQ(runs, 1);
    // The inner work was queued during the first run and is left for this one, so work that queues
    // itself again cannot keep a single run going forever.
    EXPECT_EQ(d3d_run_game_thread_work(), 1);
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(d3d_run_game_thread_work(), 0);
}

} // namespace
