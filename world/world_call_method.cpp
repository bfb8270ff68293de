#include "world/world_call_method.h"

#include "resources/GameInstanceData.h"
#include "script/runtime/Instance.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_types.h"
#include "world/GameWorld.h"
#include "world/world_object.h"

int world_build_script_args(Thread* thread, int tag, va_list rest) {
    int count = 0;
    for (; tag != WORLD_ARG_END; tag = va_arg(rest, int)) {
        Value* value = nullptr;
        if (tag == WORLD_ARG_INT) {
            value = new Value(vm_types.intType);
            value->setInt(va_arg(rest, std::int32_t));
        } else if (tag == WORLD_ARG_FLOAT) {
            value = new Value(vm_types.floatType);
            value->setFloat(static_cast<float>(va_arg(rest, double)));
        } else if (tag == WORLD_ARG_OBJECT) {
            auto* object = va_arg(rest, Instance*);
            value = new Value(object != nullptr ? object->getClassName() : vm_types.nullType);
            value->setInstance(object);
        }
        if (value != nullptr) {
            // Pushed straight on: the same stack as a list handed to
            // Thread::pushArguments, without copying each value once more.
            thread->pushValue(value);
            ++count;
        }
    }
    auto* total = new Value(vm_types.intType);
    total->setInt(count);
    thread->pushValue(total);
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
    if (called == 0) {
        thread.run(0.0f);
    }
    // The result lies on the base frame once the call has completed; a
    // method that returns nothing (a native constructor) leaves none.
    if (called >= 0 && thread.frameCount() == 1 && thread.stackCount() > 0) {
        Value* value = thread.popValue();
        result = static_cast<int32_t>(value->getInt());
        delete value;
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
