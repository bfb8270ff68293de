#pragma once

// The semaphore table: every lock of the system is a counting semaphore from
// this table of 64 slots. A semaphore is private to the process; the user value
// only labels its slot. The table is valid before any static constructor runs,
// so static objects may take slots. Every function may be called from any
// thread; a slot's memory is never freed, so closing a slot while other threads
// wait on it wakes them with a failure instead of pulling memory from under them.

constexpr int SYS_SEMAPHORE_SLOTS = 64;

// Frees every slot (waking any waiter) and marks the table ready (start-up).
void sys_semaphore_init();

// Takes the first free slot for a semaphore with the given initial and maximum
// counts (0 <= initial <= maximum, maximum >= 1). A user value other than 0
// labels the slot "Norl_Semaphore_<slot>_User_<user>". Result: the slot; -1
// when all 64 are taken; -2 when the counts are refused.
int sys_semaphore_create(int initialCount, int maximumCount, int user);

// Frees the slot; every thread waiting on it wakes and its wait answers -2.
// A free or unknown slot is ignored. Result 0.
int sys_semaphore_close(int slot);

// Waits without a time-out until the count is above 0, then takes one. Result 0;
// -1 for a free or unknown slot; -2 when the slot was closed during the wait.
int sys_semaphore_wait(int slot);

// Gives one count back. Result 0; -1 for a free or unknown slot; -2 when the
// count is already at its maximum (the count stays).
int sys_semaphore_release(int slot);

// Closes every slot still in use and clears the ready flag (shutdown).
void sys_semaphore_close_all();

// The slot's current count, or -1 for a free or unknown slot.
int sys_semaphore_count(int slot);

// The slot's label: "" for user 0 and for a free or unknown slot.
const char* sys_semaphore_name(int slot);
