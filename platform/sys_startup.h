#pragma once

// The library start-up and shutdown. The platform's tables (semaphores,
// threads, open files, folder searches, the asynchronous reader's requests)
// must be ready before any other code of the program runs, because static
// objects (the file layer's mutex, the main log) already use them. The
// start-up therefore runs before every static constructor of the program and
// the shutdown after every static destructor, on every exit path through the
// runtime's exit (a fatal error included). Both are installed by the file that
// defines them, which every executable links.

// Start-up, in this order: semaphore table, thread table, file back end,
// asynchronous reader (its thread is the only one before the game starts),
// file layer, clock, sound voice manager (it takes the listener), main log
// channel. Result 0.
int sys_library_startup();

// Shutdown, in this order: main log channel, file layer (cached files closed,
// listings freed), asynchronous reader (what was queued is served, then its
// thread ends; from the reader's own thread it returns at once), the file back
// end's lock, every semaphore left. A second call finds nothing left to do.
void sys_library_shutdown();
