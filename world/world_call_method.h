#pragma once

#include <cstdarg>
#include <cstdint>

class GameInstanceData;
class Thread;

// Tags of the argument list of a script call; each tag but the last is
// followed by its value: an int32_t, a double (passed on as a 32-bit float)
// or an Instance* (null is the null reference). Any other tag is skipped
// without a value.
enum WorldScriptArgument {
    WORLD_ARG_END = 0,
    WORLD_ARG_INT = 2,
    WORLD_ARG_FLOAT = 3,
    WORLD_ARG_OBJECT = 4,
};

// Calls the script method name of the game object whose data is given, on a
// temporary thread "THRD-RUNVMI" run to completion before the call returns,
// with the tagged arguments ended by WORLD_ARG_END. Result: the method's
// 32-bit result (a float's bits for a float method); 0 when the object has
// no script instance, its game type cannot be acquired or the world has no
// script machine. Nothing can end the call early: on a temporary thread
// Thread.sleep returns at once and Object.wait neither waits nor queues the
// thread, and the result is taken only from a call that ran to its end. Calls
// nest: the method may reach natives that call further script methods. Game
// thread only.
int32_t world_call_method(GameInstanceData* data, const char* name, ...);
// The same with the tagged list as one variable-argument list.
int32_t world_call_method_va(GameInstanceData* data, const char* name, va_list arguments);

// Turns the tagged list that starts with tag and goes on in rest into values
// on thread's stack, in list order, followed by their count (the calling
// convention of Thread::pushArguments). An object value is typed with its
// class's descriptor, a null one with the null reference type. Result: the
// count.
int world_build_script_args(Thread* thread, int tag, va_list rest);
