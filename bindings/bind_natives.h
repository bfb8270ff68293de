#pragma once

class JavaMachine;

// The registrations of one script class each, in the order the class's
// natives are listed in its source.

// System: exit, log, gc, runFinalization, timeWarp, enableTurbo, disableTurbo,
// netHost, netJoin, netLeave.
void bind_system_natives(JavaMachine* machine);
// Thread: start, stop, sleep.
void bind_thread_natives(JavaMachine* machine);
// Object: wait, notify, notifyAll, disableGC, enableGC.
void bind_object_natives(JavaMachine* machine);
// String: finalize.
void bind_string_natives(JavaMachine* machine);
