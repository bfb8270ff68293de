/*
 * Runs a script method from native code and returns its 32-bit result. world_call_method wraps its
 * variable arguments for world_call_method_va, which checks the object, its type and the machine,
 * then has world_build_script_args fill the stack of a temporary thread. The arguments must be on
 * that stack before callMethod, and the result must be taken off before the thread is stopped.
 */
#include "world/world_call_method.h"

#include "resources/GameInstanceData.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Instance.h"
#include "script/runtime/Thread.h"
#include "script/runtime/ValueStack.h"
#include "script/runtime/vm_types.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

#include <bit>
#include <cstdint>

// The list INT 7, FLOAT 1.5, END leaves 7, 1.5 and then the count 2 on top.
int world_build_script_args(Thread* thread, int tag, va_list rest) {
    // Pushed straight on as plain values: the same stack as a list handed to
    // Thread::pushArguments, with no Value made for each.
    ValueStack* stack = thread->currentFrame()->valueStack();
    int count = 0;
    for (; tag != WORLD_ARG_END; tag = va_arg(rest, int)) {
        if (tag == WORLD_ARG_INT) {
            stack->pushInt(vm_types.intType, va_arg(rest, std::int32_t));
        } else if (tag == WORLD_ARG_FLOAT) {
            // A float passed through an ellipsis is promoted to double, so it has to be read as
            // one and narrowed again.
            auto number = static_cast<float>(va_arg(rest, double));
            stack->push(vm_types.floatType, std::bit_cast<std::uint32_t>(number));
        } else if (tag == WORLD_ARG_OBJECT) {
            auto* object = va_arg(rest, Instance*);
            stack->push(object != nullptr ? object->getClassName() : vm_types.nullType,
                        reinterpret_cast<std::uintptr_t>(object));
        } else {
            continue;
        }
        ++count;
    }
    stack->pushInt(vm_types.intType, count);
    return count;
}

int32_t world_call_method_va(GameInstanceData* data, const char* name, va_list arguments) {
    if (data == nullptr || data->scriptObject == nullptr) {
        return 0;
    }
    if (world_acquire_type(data) == nullptr) {
        return 0;
    }
    JavaMachine* machine = world_game.machine;
    if (machine == nullptr) {
        return 0;
    }
    Thread thread(machine, 10, VM_THREAD_TEMPORARY, "THRD-RUNVMI");
    world_build_script_args(&thread, va_arg(arguments, int), arguments);
    int32_t result = 0;
    int called = data->scriptObject->callMethod(&thread, name);
    // Only 0 leaves a call that still has to be run; other results skip straight to the check
    // below.
    if (called == 0) {
        thread.run(0.0f);
    }
    // The result lies on the base frame once the call has completed; a
    // method that returns nothing (a native constructor) leaves none.
    if (called >= 0 && thread.frameCount() == 1 && thread.stackCount() > 0) {
        ValueStack* stack = thread.currentFrame()->valueStack();
        result = stack->at(stack->count() - 1)->getInt();
        stack->drop(1);
    }
    thread.stop();
    return result;
}

int32_t world_call_method(GameInstanceData* data, const char* name, ...) {
    va_list arguments;
    va_start(arguments, name);
    int32_t result = world_call_method_va(data, name, arguments);
    va_end(arguments);
    return result;
}
