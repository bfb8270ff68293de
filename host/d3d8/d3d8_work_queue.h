#pragma once

#include <functional>

// Device work handed over by other threads. The OpenGL context behind the
// device is current on the game thread only, so the asynchronous reader and
// the job worker do not touch it: they queue their work here, and the game
// thread runs it, in queue order, inside the device's next BeginScene (before
// the scene starts) or Present (after the frame is shown), and when the device
// is finally released. Work queued before any device exists waits for one.
//
// A thread must not wait for its queued work while holding a lock the game
// thread takes before its next BeginScene or Present (the texture semaphore):
// that would never end.

// Queues work (any thread). An empty function is ignored.
void d3d_queue_game_thread_work(std::function<void()> work);

// Runs the work queued so far, each item once (game thread). Work queued while
// it runs waits for the next call. Result: the number of items run.
int d3d_run_game_thread_work();

// The number of items waiting (any thread).
int d3d_game_thread_work_waiting();
