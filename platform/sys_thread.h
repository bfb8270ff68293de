#pragma once

// The thread table: the background threads of the system, 16 entries. A thread
// is a loop that calls its callback again and again until a stop is requested.
// Its operating-system thread is detached (no handle is kept) and runs at
// below-normal priority. The table is valid before any static constructor runs;
// every function may be called from any thread.
//
// An entry's thread never writes to the entry once the entry was destroyed,
// even when the thread destroys its own entry inside its callback: each entry
// has a generation that destroy advances, and the thread checks it.

constexpr int SYS_THREAD_ENTRIES = 16;

// Entry states.
enum SysThreadState {
    SYS_THREAD_FREE = 0,
    SYS_THREAD_CREATED = 1,
    SYS_THREAD_RUNNING = 2,
    SYS_THREAD_STOP_REQUESTED = 3,
    SYS_THREAD_ENDED = 4,
};

using SysThreadCallback = void (*)(void* user);

// Frees all 16 entries (start-up); threads still running stop at their next check.
void sys_thread_table_init();

// Takes the first free entry with its wake-up event (automatic reset, not
// signalled); its state becomes created. Result: the entry index, or -1 when all
// 16 entries are taken.
int sys_thread_create();

// Starts the created entry's thread, which calls callback(user) again and again
// while its state is running; it then marks the entry ended. Result 0; -1 for an
// entry that is not in the created state (free, unknown or already started);
// -2 when the system refuses a thread (the entry stays created).
int sys_thread_start(int index, SysThreadCallback callback, void* user);

// Asks the entry's thread to stop: it ends after its current callback returns.
// A stop requested before the thread got going is kept. Unknown or free entries
// are ignored.
void sys_thread_request_stop(int index);

// Waits at most milliseconds (a negative time counts as 0) for the entry's
// wake-up event. Result: 2 when it was signalled (the signal is consumed), 1 at
// the time-out, 0 when the wait failed (a free or unknown entry, or the entry
// was destroyed during the wait).
int sys_thread_wait(int index, int milliseconds);

// Signals the entry's wake-up event: one waiter, or the next wait, returns 2.
void sys_thread_wake(int index);

// Frees the entry (waking its waiters); does not wait for its thread, which stops
// at its next check without touching the entry again.
void sys_thread_destroy(int index);

// The entry's state (SysThreadState), or -1 for an unknown index.
int sys_thread_state(int index);
